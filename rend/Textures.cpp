/*
 * Implements the concrete texture kinds, each creating its GL object lazily. bind() calls
 * createGL() when glName does not name a texture the GL knows; createGL() generates and binds a
 * name, sets the filter through the current renderer, allocates or uploads storage, and then
 * disables the target again, so that only bind() leaves it enabled. fields() visits the base
 * filter first and then the kind's own fields, and read() afterwards turns stored names into an
 * image or a render target. TextureImage, InternalTexture and DepthTexture delete their GL name in
 * their destructors; PBufferTexture creates none of its own.
 */
#include "rend/Textures.h"
#include "img/ImageRegistry.h"
#include "rend/Renderer.h"
#include "rend/TextureScopes.h"
#include <GL/glew.h>
#include <GL/glu.h>
#include <stdexcept>

namespace Rend {

uint32_t glPixelFormat(int32_t format)
{
    // The table is indexed by the Img format value up to kBGRA; any value outside 0..kBGRA gives
    // GL_RGBA.
    static const GLenum formats[] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA, GL_LUMINANCE, GL_INTENSITY,
                                     GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA, GL_BGR, GL_BGRA};
    if (format < 0 || format > Img::kBGRA)
        return GL_RGBA;
    return formats[format];
}

uint32_t glInternalFormat(int32_t format)
{
    switch (format) {
    // For example, kRed uploads its pixels as GL_RED but is stored with the internal format
    // GL_RGB.
    case Img::kRed: case Img::kGreen: case Img::kBlue: case Img::kBGR:
        return GL_RGB;
    case Img::kBGRA:
        return GL_RGBA;
    default:
        return glPixelFormat(format);
    }
}

namespace {

void setFilter(GLenum target, int filter)
{
    // With no current renderer, the new texture keeps the GL's default filter parameters.
    if (currentRenderer)
        currentRenderer->setTextureFilter(target, filter);
}

void deleteTexture(uint32_t& glName)
{
    // The name is zeroed after the delete, so a second call and the destructors' glName != 0
    // checks do nothing.
    if (glName != 0) {
        GLuint name = glName;
        glDeleteTextures(1, &name);
        glName = 0;
    }
}

bool isTexture(uint32_t glName)
{
    // A nonzero name that the GL does not know as a texture counts as missing, so bind() creates a
    // new one.
    return glName != 0 && glIsTexture(glName) == GL_TRUE;
}

// Generates a texture, binds it and enables its target for the upload.
GLuint startUpload(GLenum target, int filter)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(target, name);
    glEnable(target);
    setFilter(target, filter);
    return name;
}

void upload2D(GLenum target, const Img::Image2D& image, int32_t format, int filter)
{
    const GLenum pixelFormat = glPixelFormat(format);
    const GLint internalFormat = GLint(glInternalFormat(format));
    // An image without pixels still gets a GL name, but no storage is allocated.
    if (!image.pixels())
        return;
    // Filter 0 or 1 uploads a single level; 2 and above build the full mipmap chain from the
    // image.
    if (filter < 2)
        glTexImage2D(target, 0, internalFormat, image.width(), image.height(), 0, pixelFormat,
                     GL_UNSIGNED_BYTE, image.pixels());
    else
        gluBuild2DMipmaps(target, internalFormat, image.width(), image.height(), pixelFormat,
                          GL_UNSIGNED_BYTE, image.pixels());
}

} // namespace

// --- TextureImage ---

TextureImage::~TextureImage()
{
    if (glName != 0)
        deleteGL();
}

void TextureImage::fields(Core::FieldVisitor& v)
{
    Texture::fields(v);
    // Writing takes the name of the current image; reading keeps the stored name, which read()
    // resolves afterwards.
    if (!v.reading() && image_)
        imageName_ = image_->name();
    v.string("image", imageName_);
}

void TextureImage::read(std::istream& in)
{
    Texture::read(in);
    // A name that no image answers to keeps what the texture had.
    Ref<Img::Image> found = Img::ImageRegistry::instance().findImage(imageName_);
    if (found)
        image_ = found;
}

bool TextureImage::hasName(const std::string& name) const
{
    // The name matches the image's name or its alias; with no image, no name matches.
    return image_ && (name == image_->name() || name == image_->alias());
}

std::string TextureImage::name() const
{
    return image_ ? image_->name() : std::string();
}

bool TextureImage::hasValidGL() const
{
    return isTexture(glName);
}

void TextureImage::bind()
{
    if (!image_)
        return;
    // glName stays 0 when the image is none of the four kinds handled in createGL(), and bind()
    // then enables nothing.
    if (!hasValidGL())
        createGL();
    if (glName != 0) {
        glEnable(target);
        glBindTexture(target, glName);
    }
}

void TextureImage::unbind()
{
    if (image_ && glName != 0)
        glDisable(target);
}

void TextureImage::createGL()
{
    if (!image_ || hasValidGL())
        return;
    const int32_t format = image_->format();

    // The image's runtime kind chooses the target and the upload path; an image of any other kind
    // gets no GL texture at all.
    if (auto* line = dynamic_cast<Img::Image1D*>(image_.get())) {
        target = GL_TEXTURE_1D;
        glName = startUpload(GL_TEXTURE_1D, filter);
        if (line->pixels()) {
            const GLint internalFormat = GLint(glInternalFormat(format));
            if (filter < 2)
                glTexImage1D(GL_TEXTURE_1D, 0, internalFormat, line->width(), 0, glPixelFormat(format),
                             GL_UNSIGNED_BYTE, line->pixels());
            else
                gluBuild1DMipmaps(GL_TEXTURE_1D, internalFormat, line->width(), glPixelFormat(format),
                                  GL_UNSIGNED_BYTE, line->pixels());
        }
        glDisable(GL_TEXTURE_1D);
    } else if (auto* picture = dynamic_cast<Img::Image2D*>(image_.get())) {
        target = GL_TEXTURE_2D;
        glName = startUpload(GL_TEXTURE_2D, filter);
        upload2D(GL_TEXTURE_2D, *picture, format, filter);
        glDisable(GL_TEXTURE_2D);
    } else if (auto* volume = dynamic_cast<Img::Image3D*>(image_.get())) {
        // The check comes before startUpload, so an unsupported volume throws without generating a
        // texture name.
        if (!GLEW_EXT_texture3D && !GLEW_VERSION_1_2)
            throw std::runtime_error("3D textures are not supported");
        target = GL_TEXTURE_3D;
        glName = startUpload(GL_TEXTURE_3D, filter);
        if (volume->pixels()) {
            // No mipmaps for volumes, whatever the filter.
            const GLenum internalFormat = glInternalFormat(format);
            if (GLEW_VERSION_1_2)
                glTexImage3D(GL_TEXTURE_3D, 0, GLint(internalFormat), volume->width(), volume->height(),
                             volume->depth(), 0, glPixelFormat(format), GL_UNSIGNED_BYTE, volume->pixels());
            else
                glTexImage3DEXT(GL_TEXTURE_3D, 0, internalFormat, volume->width(), volume->height(),
                                volume->depth(), 0, glPixelFormat(format), GL_UNSIGNED_BYTE, volume->pixels());
        }
        glDisable(GL_TEXTURE_3D);
    } else if (auto* cube = dynamic_cast<Img::ImageCubeMap*>(image_.get())) {
        if (!GLEW_EXT_texture_cube_map && !GLEW_ARB_texture_cube_map)
            throw std::runtime_error("Cubemap textures are not supported");
        target = GL_TEXTURE_CUBE_MAP;
        glName = startUpload(GL_TEXTURE_CUBE_MAP, filter);
        // Face indices 0 to 5 follow the GL's order of cube faces starting at +X; a missing face
        // is skipped and that face gets no storage.
        for (int face = 0; face < 6; ++face)
            if (cube->face(face))
                upload2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, *cube->face(face), format, filter);
        glDisable(GL_TEXTURE_CUBE_MAP);
    }
}

void TextureImage::deleteGL()
{
    deleteTexture(glName);
}

// --- InternalTexture ---

InternalTexture::~InternalTexture()
{
    if (glName != 0)
        deleteGL();
}

void InternalTexture::fields(Core::FieldVisitor& v)
{
    Texture::fields(v);
    v.string("name", name_);
    // A texture that already exists keeps its size and format.
    int32_t storedWidth = width, storedHeight = height, storedFormat = format;
    v.i32("width", storedWidth);
    v.i32("height", storedHeight);
    v.i32("format", storedFormat);
    // For example, reading a width of 512 into a texture already created at 256 keeps 256, because
    // the GL storage was allocated at the old size.
    if (v.reading() && glName == 0) {
        width = storedWidth;
        height = storedHeight;
        format = storedFormat;
    }
}

void InternalTexture::bind()
{
    if (!isTexture(glName))
        createGL();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, glName);
}

void InternalTexture::unbind()
{
    if (glName != 0)
        glDisable(GL_TEXTURE_2D);
}

// Unlike the other kinds, this generates a new name unconditionally; bind() and
// copyFromFramebuffer() call it only when isTexture() fails.
void InternalTexture::createGL()
{
    glName = startUpload(GL_TEXTURE_2D, filter);
    // With filter above 1, the lower mipmap levels are regenerated whenever level 0 changes; the
    // nullptr upload allocates width by height of storage without content.
    if (filter > 1)
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(glInternalFormat(format)), width, height, 0, glPixelFormat(format),
                 GL_UNSIGNED_BYTE, nullptr);
    glDisable(GL_TEXTURE_2D);
}

void InternalTexture::deleteGL()
{
    deleteTexture(glName);
}

void InternalTexture::copyFromFramebuffer(int xOffset, int yOffset, int x, int y, int copyWidth, int copyHeight)
{
    // The copy binds this texture only to fill it: the active unit keeps
    // what it had bound and enabled.
    TextureBindingScope unitState;
    if (!isTexture(glName))
        createGL();
    glBindTexture(GL_TEXTURE_2D, glName);
    glEnable(GL_TEXTURE_2D);
    // Mipmap generation is turned on again before each copy, so the lower levels follow the copied
    // level 0.
    if (filter > 1)
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    // The copied rectangle must fit inside the texture: xOffset plus the copy width must be at
    // most width, and likewise for height.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, xOffset, yOffset, x, y, copyWidth, copyHeight);
    glDisable(GL_TEXTURE_2D);
}

// --- DepthTexture ---

DepthTexture::~DepthTexture()
{
    if (glName != 0)
        deleteGL();
}

void DepthTexture::fields(Core::FieldVisitor& v)
{
    Texture::fields(v);
    v.string("name", name_);
    int32_t storedWidth = width, storedHeight = height;
    v.i32("width", storedWidth);
    v.i32("height", storedHeight);
    // As with InternalTexture, a stored size is ignored once a GL texture exists.
    if (v.reading() && glName == 0) {
        width = storedWidth;
        height = storedHeight;
    }
}

void DepthTexture::bind()
{
    if (!isTexture(glName))
        createGL();
    glBindTexture(GL_TEXTURE_2D, glName);
    glEnable(GL_TEXTURE_2D);
    // The comparison settings are applied on every bind, so sampling returns the depth-comparison
    // result repeated as intensity.
    glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_INTENSITY);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
}

void DepthTexture::unbind()
{
    // The target is disabled even when no GL texture was ever created.
    glDisable(GL_TEXTURE_2D);
}

void DepthTexture::createGL()
{
    if (isTexture(glName))
        return;
    GLuint name = 0;
    glGenTextures(1, &name);
    glName = name;
    glBindTexture(GL_TEXTURE_2D, name);
    glEnable(GL_TEXTURE_2D);
    // The storage has width by height depth components and is allocated without data.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE,
                 nullptr);
    // Linear filtering and clamping are fixed here, which is why the filter field plays no part
    // for this kind.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glDisable(GL_TEXTURE_2D);
}

void DepthTexture::deleteGL()
{
    deleteTexture(glName);
}

// --- PBufferTexture ---

void PBufferTexture::fields(Core::FieldVisitor& v)
{
    Texture::fields(v);
    // Writing with a buffer takes that buffer's values; without one, the values last read are
    // written back unchanged.
    if (!v.reading() && pbuffer_) {
        targetName_ = pbuffer_->name;
        targetWidth_ = pbuffer_->width;
        targetHeight_ = pbuffer_->height;
        targetMipmap_ = pbuffer_->mipmap;
    }
    v.string("renderTarget", targetName_);
    v.i32("width", targetWidth_);
    v.i32("height", targetHeight_);
    v.u8("mipmap", targetMipmap_);
}

void PBufferTexture::read(std::istream& in)
{
    Texture::read(in);
    // An empty name or the absence of a current renderer leaves the buffer unset, and bind() and
    // unbind() then do nothing.
    if (!targetName_.empty() && currentRenderer)
        setPBuffer(currentRenderer->createRenderTarget(targetName_, targetWidth_, targetHeight_, targetMipmap_));
}

bool PBufferTexture::hasName(const std::string& name) const
{
    return pbuffer_ && name == pbuffer_->name;
}

std::string PBufferTexture::name() const
{
    return pbuffer_ ? pbuffer_->name : std::string();
}

void PBufferTexture::bind()
{
    if (!pbuffer_)
        return;
    pbuffer_->bindAsTexture();
    GLint matrixMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    // The matrix is translate times scale, so a coordinate is scaled first and then moved: for
    // example, t = 0.25 becomes -0.25 and then 0.75, that is 1 - t. The caller's matrix mode is
    // restored afterwards.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glTranslatef(0.0f, 1.0f, 0.0f);
    glScalef(1.0f, -1.0f, 1.0f);
    glMatrixMode(GLenum(matrixMode));
}

void PBufferTexture::unbind()
{
    if (!pbuffer_)
        return;
    pbuffer_->releaseAsTexture();
    GLint matrixMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glMatrixMode(GL_TEXTURE);
    // Unbinding loads the identity into the active unit's texture matrix, whatever that matrix
    // held before bind().
    glLoadIdentity();
    glMatrixMode(GLenum(matrixMode));
}

} // namespace Rend
