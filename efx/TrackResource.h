#pragma once
#include "core/Resource.h"
#include "efx/Track.h"

namespace EFX {

// The package entry "track.efx" holding the effect tree. The resource owns
// the tree: reading another one, or dropping the resource, breaks the old
// tree's back references (Core::Node::releaseTree) so that it is freed.
class TrackResource : public Core::Resource {
public:
    TrackResource();
    ~TrackResource() override;

    void fields(Core::FieldVisitor& v) override;
    // Reads the body, then prepares the tree (createResourcesTree).
    void read(std::istream& in) override;

    Ref<Track> track;

private:
    void dropTrack();

    char effectMagic_[4] = {0, 0, 0, 0};
    uint8_t effectVersion_ = 0;
    uint8_t effectFlags_ = 0;
};

ZORVO_CREATOR(TrackResource);

} // namespace EFX
