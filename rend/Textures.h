#pragma once
#include "core/CreatorRegistry.h"
#include "img/Image.h"
#include "rend/PBuffer.h"
#include "rend/Texture.h"
#include <string>

namespace Rend {

// GL constant of an image pixel format, used as the upload's pixel format.
uint32_t glPixelFormat(int32_t format);
// GL internal format of an image pixel format. Single red, green or blue
// channels and the BGR orders are stored as RGB and RGBA: the GL accepts no
// internal format of those names.
uint32_t glInternalFormat(int32_t format);

// A texture made from an image of the ImageRegistry (1D, 2D, 3D or cube
// map), found by the image's name or alias when read.
class TextureImage : public Texture {
public:
    ~TextureImage() override;
    void fields(Core::FieldVisitor& v) override;
    void read(std::istream& in) override;

    bool hasName(const std::string& name) const override;
    void bind() override;
    void unbind() override;
    // Throws "3D textures are not supported" or "Cubemap textures are not
    // supported" when the GL lacks them.
    void createGL() override;
    void deleteGL() override;
    std::string name() const override;

    const Ref<Img::Image>& image() const { return image_; }
    void setImage(const Ref<Img::Image>& image) { image_ = image; }

private:
    bool hasValidGL() const;

    Ref<Img::Image> image_;
    // The stored image name, kept so that a body read without images
    // (tools) writes back what it read.
    std::string imageName_;
};

// An empty 2D texture that effects fill by copying from the frame buffer.
class InternalTexture : public Texture {
public:
    InternalTexture() { target = 0x0DE1; /* GL_TEXTURE_2D */ }
    ~InternalTexture() override;
    // The size and format are taken only while no GL texture exists.
    void fields(Core::FieldVisitor& v) override;

    bool hasName(const std::string& name) const override { return name == name_; }
    void bind() override;
    void unbind() override;
    void createGL() override;
    void deleteGL() override;
    std::string name() const override { return name_; }

    // Copies a rectangle of the current read buffer into the texture.
    void copyFromFramebuffer(int xOffset, int yOffset, int x, int y, int width, int height);

    void setName(const std::string& name) { name_ = name; }
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = Img::kRGBA;

private:
    std::string name_;
};

// An empty 2D depth-component texture for shadow comparison. Always linear
// and clamped: the filter is not used.
class DepthTexture : public Texture {
public:
    DepthTexture() { target = 0x0DE1; /* GL_TEXTURE_2D */ }
    ~DepthTexture() override;
    void fields(Core::FieldVisitor& v) override;

    bool hasName(const std::string& name) const override { return name == name_; }
    void bind() override;
    void unbind() override;
    void createGL() override;
    void deleteGL() override;
    std::string name() const override { return name_; }

    void setName(const std::string& name) { name_ = name; }
    int32_t width = 0;
    int32_t height = 0;

private:
    std::string name_;
};

// Exposes a named render target of the renderer as a texture. Reading it
// creates the render target (the GL context must be current). Binding
// flips texture coordinates vertically (t becomes 1 - t) on the unit.
class PBufferTexture : public Texture {
public:
    PBufferTexture() { target = 0x0DE1; /* GL_TEXTURE_2D */ }
    void fields(Core::FieldVisitor& v) override;
    void read(std::istream& in) override;

    bool hasName(const std::string& name) const override;
    void bind() override;
    void unbind() override;
    void createGL() override {}
    void deleteGL() override {}
    std::string name() const override;

    virtual void setPBuffer(const Ref<PBuffer>& pbuffer) { pbuffer_ = pbuffer; }
    const Ref<PBuffer>& pbuffer() const { return pbuffer_; }

private:
    Ref<PBuffer> pbuffer_;
    // As stored; written back when there is no buffer (bodies read by tools).
    std::string targetName_;
    int32_t targetWidth_ = 0;
    int32_t targetHeight_ = 0;
    uint8_t targetMipmap_ = 0;
};

ZORVO_CREATOR(TextureImage);
ZORVO_CREATOR(InternalTexture);
ZORVO_CREATOR(DepthTexture);
ZORVO_CREATOR(PBufferTexture);

} // namespace Rend
