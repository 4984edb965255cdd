#pragma once
#include "core/Resource.h"
#include "efx/Track.h"

namespace EFX {

// The package entry "track.efx" holding the effect tree.
class TrackResource : public Core::Resource {
public:
    TrackResource();

    void fields(Core::FieldVisitor& v) override;
    // Reads the body, then prepares the tree (createResourcesTree).
    void read(std::istream& in) override;

    Ref<Track> track;

private:
    char effectMagic_[4] = {0, 0, 0, 0};
    uint8_t effectVersion_ = 0;
    uint8_t effectFlags_ = 0;
};

ZORVO_CREATOR(TrackResource);

} // namespace EFX
