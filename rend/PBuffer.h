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
    // The GL framebuffer bound for drawing and reading between begin() and
    // end(); 0 at other times (the window's is bound then).
    virtual uint32_t drawingFramebuffer() const = 0;

    std::string name;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t mipmap = 0;
};

// The platform makes the buffers: once its GL context exists it installs a
// factory for buffers of its kind. Renderer code asks createPlatformPBuffer
// for a new, not yet created buffer, which is null while no factory is
// installed (no off-screen buffers on this platform).
using PBufferFactory = Ref<PBuffer> (*)();
void setPBufferFactory(PBufferFactory factory);
Ref<PBuffer> createPlatformPBuffer();

} // namespace Rend
