#pragma once
#include "rend/PBuffer.h"

namespace Rend {

// An off-screen buffer built from a framebuffer object: an RGBA colour
// texture of 8 bits a channel (destination alpha included, as the window
// has it) and a 24-bit depth renderbuffer, in the window's own context (so
// textures and display lists are shared by nature). Drawing between
// begin() and end() lands in the texture; the viewport and scissor box are
// the buffer's size meanwhile, as a separate surface would have them.
// Without framebuffer objects every operation does nothing.
class PBufferFBO : public PBuffer {
public:
    ~PBufferFBO() override;

    void create(int32_t width, int32_t height, int32_t flags) override;
    void destroy() override;
    void begin() override;
    void end() override;
    void bindAsTexture() override;
    void releaseAsTexture() override;
    uint32_t drawingFramebuffer() const override { return drawing_ ? framebuffer_ : 0; }

    bool created() const { return framebuffer_ != 0; }
    uint32_t texture() const { return texture_; }
    uint32_t framebuffer() const { return framebuffer_; }

    // Whether the current GL offers framebuffer objects.
    static bool supported();
    // The factory the platform installs for the renderer (setPBufferFactory).
    static Ref<PBuffer> make() { return Ref<PBuffer>(new PBufferFBO); }

private:
    uint32_t framebuffer_ = 0;
    uint32_t texture_ = 0;
    uint32_t depthBuffer_ = 0;
    bool mipmapped_ = false;
    // Drawing is inside the buffer; the window's viewport and scissor box
    // wait here for end().
    bool drawing_ = false;
    int32_t savedViewport_[4] = {0, 0, 0, 0};
    int32_t savedScissor_[4] = {0, 0, 0, 0};
};

} // namespace Rend
