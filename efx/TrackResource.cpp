/*
 * Reads and writes the effect tree behind a header of a four-byte tag, a version byte and a flags
 * byte. Reading checks the header and releases any held tree before the new one is read into
 * track, and read then creates the tree's resources.
 */
#include "efx/TrackResource.h"
#include <cstring>
#include <stdexcept>

namespace EFX {

TrackResource::TrackResource()
{
    writeOrder_ = 100000;
    setName("track.efx");
}

TrackResource::~TrackResource()
{
    dropTrack();
}

void TrackResource::dropTrack()
{
    if (track)
        track->releaseTree();
    track.reset();
}

void TrackResource::fields(Core::FieldVisitor& v)
{
    // When writing, the header is set to the only values reading accepts.
    if (!v.reading()) {
        setName("track.efx");
        std::memcpy(effectMagic_, "EFX ", 4);
        effectVersion_ = 0x10;
        effectFlags_ = 0;
    }
    Core::Resource::fields(v);
    // The name is set again after reading so that it does not depend on what was stored.
    if (v.reading())
        setName("track.efx");

    v.tag("effectMagic", effectMagic_);
    v.u8("effectVersion", effectVersion_);
    v.u8("effectFlags", effectFlags_);
    if (v.reading()) {
        if (std::memcmp(effectMagic_, "EFX ", 4) != 0)
            throw std::runtime_error("unable to read effect resource");
        if (effectVersion_ != 0x10)
            throw std::runtime_error("unsupported effect resource version");
        if (effectFlags_ != 0)
            throw std::runtime_error("unsupporte effect resource flags");
        // The old tree is released only once the header passes, so a rejected read leaves track as
        // it was.
        dropTrack();
    }
    Core::objectField(v, "track", track);
}

void TrackResource::read(std::istream& in)
{
    Core::Resource::read(in);
    if (track)
        track->createResourcesTree();
}

} // namespace EFX
