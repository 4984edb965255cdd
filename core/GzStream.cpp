/*
 * Implements a read-only gzip input stream: on underflow the buffer decompresses up to 64 KiB into
 * its get area, and the stream marks itself failed when the file cannot be opened.
 */
#include "core/GzStream.h"

namespace Core {

bool gzfilebuf::open(const char* name)
{
    close();
    file_ = gzopen(name, "rb");
    // An empty get area sends the first read through underflow.
    setg(buffer_, buffer_, buffer_);
    return file_ != nullptr;
}

void gzfilebuf::close()
{
    if (file_) {
        gzclose(file_);
        file_ = nullptr;
    }
}

gzfilebuf::int_type gzfilebuf::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (!file_)
        return traits_type::eof();
    const int count = gzread(file_, buffer_, sizeof(buffer_));
    if (count <= 0)
        return traits_type::eof(); // end of data, or a corrupt stream: both end the read
    setg(buffer_, buffer_, buffer_ + count);
    return traits_type::to_int_type(*gptr());
}

gzifstream::gzifstream(const char* name) : std::istream(nullptr)
{
    init(&buffer_);
    if (!buffer_.open(name))
        setstate(std::ios::failbit);
}

} // namespace Core
