/*
 * Decides whether a loader takes a file name by splitting the colon-separated extension list and
 * comparing each piece with the text after the last dot; a name with no dot never matches.
 */
#include "img/ImageLoader.h"

namespace Img {

bool ImageLoader::canLoad(const std::string& fileName) const
{
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos)
        return false;
    const std::string extension = fileName.substr(dot + 1);
    size_t start = 0;
    while (start <= extensions_.size()) {
        size_t end = extensions_.find(':', start);
        if (end == std::string::npos)
            end = extensions_.size();
        if (extensions_.compare(start, end - start, extension) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace Img
