#pragma once
#include "core/Countable.h"
#include <cstdint>
#include <string>

namespace Rend {

// An off-screen drawing surface that can be used as a texture. The renderer
// creates and names them (Renderer::createRenderTarget) and switches
// drawing into them (Renderer::setRenderTarget).
class PBuffer : public Core::Countable {
public:
    ~PBuffer() override = default;

    // flags not 0 asks for mipmaps.
    virtual void create(int32_t width, int32_t height, int32_t flags) = 0;
    virtual void destroy() = 0;
    // Drawing goes into the buffer until end().
    virtual void begin() = 0;
    // Drawing returns to the window.
    virtual void end() = 0;
    virtual void bindAsTexture() = 0;
    virtual void releaseAsTexture() = 0;

    std::string name;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t mipmap = 0;
};

// A new, not yet created buffer of the platform's kind (null when the
// platform has none). Defined by the platform layer.
Ref<PBuffer> createPlatformPBuffer();

} // namespace Rend
