#pragma once
#include "core/Streamable.h"
#include <cstdint>
#include <string>

namespace Rend {

// A named, serialisable wrapper around one GL texture object. The concrete
// kinds (image, internal, depth and render-target textures) create their GL
// object lazily, on the first bind. The renderer's texture units select the
// unit first and then call bind/unbind.
class Texture : public Core::Streamable {
public:
    static constexpr const char* kTypeName = "Rend::Texture";

    // Body: the filter index; every kind appends its own fields after it.
    void fields(Core::FieldVisitor& v) override { v.i32("filter", filter); }

    virtual bool hasName(const std::string& name) const = 0;
    // Makes the texture current on the active unit and enables its target.
    virtual void bind() = 0;
    // Disables the target on the active unit.
    virtual void unbind() = 0;
    virtual void createGL() = 0;
    virtual void deleteGL() = 0;
    virtual std::string name() const = 0;

    uint32_t glName = 0;  // 0 while no GL texture exists
    uint32_t target = 0;  // GL_TEXTURE_1D/2D/3D/CUBE_MAP once known
    // Renderer::setTextureFilter index; values above 1 also ask for mipmaps.
    int32_t filter = 1;
};

} // namespace Rend
