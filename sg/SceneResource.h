#pragma once
#include "core/CreatorRegistry.h"
#include "core/Resource.h"
#include <cstdint>

namespace SG {

// "scenes.sg": every scene of the show. Its body after the resource's own
// is the magic "SCEN", version 16, flags 0 and the scene list, which
// reading puts into the SceneRegistry (replacing what was there) and
// writing takes from it. Written after the meshes its models name.
class SceneResource : public Core::Resource {
public:
    static constexpr uint8_t kVersion = 16;

    SceneResource();
    // Throws "unable to read scene resource", "unsupported scene resource
    // version" or "unsupported scene resource flags" for a damaged header.
    void fields(Core::FieldVisitor& v) override;

    char magic[4] = {0, 0, 0, 0};
    uint8_t version = 0;
    uint8_t flags = 0;
};

ZORVO_CREATOR(SceneResource);

} // namespace SG
