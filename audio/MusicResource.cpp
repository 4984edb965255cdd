/*
 * Picks the music resource out of a package by its name.
 */
#include "audio/MusicResource.h"

namespace Audio {

bool isMusicName(const std::string& name)
{
    return name.find(".mp3") != std::string::npos || name.find(".ogg") != std::string::npos;
}

Ref<Core::Resource> findMusic(const std::vector<Core::QXCFormat::Entry>& resources)
{
    Ref<Core::Resource> chosen;
    // Each match overwrites chosen, so the last one wins; entries without a resource are skipped.
    for (const Core::QXCFormat::Entry& entry : resources)
        if (entry.resource && isMusicName(entry.resource->name()))
            chosen = entry.resource;
    return chosen;
}

} // namespace Audio
