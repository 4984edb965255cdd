#pragma once
#include "core/Resource.h"

namespace Rend {

// A font file; reading it rasterises the font at its "Height" property
// (12 when the property is missing) and adds it to the FontRegistry.
class FontResource : public Core::Resource {
public:
    FontResource();
    void read(std::istream& in) override;
};

// Program texts; reading one compiles the program, names it after the
// resource and registers it with the renderer.
class GLSLResource : public Core::Resource {
public:
    void read(std::istream& in) override;
};

class FragmentProgramResource : public Core::Resource {
public:
    void read(std::istream& in) override;
};

class VertexProgramResource : public Core::Resource {
public:
    void read(std::istream& in) override;
};

// "renderer.rend": after the resource body, the "REND" magic, version 16,
// flags 0, then the texture list and the shader list. The lists live in the
// TextureRegistry and ShaderRegistry: reading refills them, writing emits
// them. Written after the images, fonts and programs it refers to.
class RendResource : public Core::Resource {
public:
    static constexpr uint8_t kVersion = 16;

    RendResource();
    // Throws "unable to read rend resource", "unsupported rend resource
    // version" or "unsupported rend resource flags" before any list is read.
    void fields(Core::FieldVisitor& v) override;

    char magic[4] = {'R', 'E', 'N', 'D'};
    uint8_t version = kVersion;
    uint8_t flags = 0;
};

ZORVO_CREATOR(FontResource);
ZORVO_CREATOR(GLSLResource);
ZORVO_CREATOR(FragmentProgramResource);
ZORVO_CREATOR(VertexProgramResource);
ZORVO_CREATOR(RendResource);

} // namespace Rend
