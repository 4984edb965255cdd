/*
 * Provides a render-to-texture target on a framebuffer object. create makes an RGBA8 colour
 * texture and a 24-bit depth renderbuffer, and attaches both. begin redirects drawing into the
 * target and saves the viewport and scissor. end restores them and rebuilds the mipmaps, after
 * which bindAsTexture lets later drawing sample the result. Every method returns at once when
 * supported() is false.
 */
#include "platform/PBufferFBO.h"
#include <GL/glew.h>

namespace Rend {

bool PBufferFBO::supported()
{
    // These GLEW flags are filled in by glewInit, so they read false before it has run.
    return GLEW_ARB_framebuffer_object || GLEW_VERSION_3_0;
}

PBufferFBO::~PBufferFBO()
{
    if (created())
        destroy();
}

void PBufferFBO::create(int32_t requestedWidth, int32_t requestedHeight, int32_t flags)
{
    // The requested size is kept even when no buffer results, so the
    // texture naming this target writes back what it read.
    width = requestedWidth;
    height = requestedHeight;
    // Any nonzero flags value turns mipmapping on.
    mipmap = uint8_t(flags != 0);
    if (!supported())
        return;
    // Calling create again frees the previous names first, so recreating does not leak them.
    if (created())
        destroy();
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    // A non-positive size, or one beyond the renderbuffer limit, leaves no buffer, but the size
    // fields keep the request.
    if (requestedWidth <= 0 || requestedHeight <= 0 || requestedWidth > maxSize || requestedHeight > maxSize)
        return;

    // The caller's framebuffer and texture bindings are saved so that create leaves them as it
    // found them.
    GLint previousFramebuffer = 0, previousTexture = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);

    mipmapped_ = flags != 0;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    texture_ = texture;
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLint filter = mipmapped_ ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    if (GLEW_EXT_texture_filter_anisotropic) {
        GLfloat maxAnisotropy = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, maxAnisotropy);
    }
    // A null pointer allocates storage with undefined contents until the first drawing pass.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, requestedWidth, requestedHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Allocates every mip level now, so the texture is complete under the mipmap minifying filter.
    if (mipmapped_)
        glGenerateMipmap(GL_TEXTURE_2D);

    GLuint depth = 0;
    glGenRenderbuffers(1, &depth);
    depthBuffer_ = depth;
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, requestedWidth, requestedHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);

    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    framebuffer_ = framebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    // Completeness is read while this framebuffer is bound. An incomplete one is destroyed, so a
    // failed create keeps no names.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer));
    glBindTexture(GL_TEXTURE_2D, GLuint(previousTexture));
    if (!complete)
        destroy();
}

void PBufferFBO::destroy()
{
    if (!supported())
        return;
    // Ends a pass in progress first, so the viewport and scissor are restored before the names go.
    if (drawing_)
        end();
    if (framebuffer_) {
        GLuint name = framebuffer_;
        glDeleteFramebuffers(1, &name);
    }
    if (depthBuffer_) {
        GLuint name = depthBuffer_;
        glDeleteRenderbuffers(1, &name);
    }
    if (texture_) {
        GLuint name = texture_;
        glDeleteTextures(1, &name);
    }
    framebuffer_ = depthBuffer_ = texture_ = 0;
}

void PBufferFBO::begin()
{
    if (!supported() || !created())
        return;
    // A repeated begin without end saves nothing new, so end restores the state from before the
    // first begin.
    if (!drawing_) {
        glGetIntegerv(GL_VIEWPORT, savedViewport_);
        glGetIntegerv(GL_SCISSOR_BOX, savedScissor_);
        drawing_ = true;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glViewport(0, 0, width, height);
    glScissor(0, 0, width, height);
}

void PBufferFBO::end()
{
    // A target stays current while the window draws ("screen"), and the
    // renderer ends it again before the next switch: then there is nothing
    // to give back, and whatever framebuffer is bound now stays bound.
    if (!supported() || !created() || !drawing_)
        return;
    drawing_ = false;
    // Returns to the default framebuffer and back buffer, not to whatever framebuffer was bound
    // before begin.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    glViewport(savedViewport_[0], savedViewport_[1], savedViewport_[2], savedViewport_[3]);
    glScissor(savedScissor_[0], savedScissor_[1], savedScissor_[2], savedScissor_[3]);
    // Drawing writes only level 0, so the smaller levels are rebuilt after each pass, and the
    // caller's texture binding is put back.
    if (mipmapped_) {
        GLint previousTexture = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glGenerateMipmap(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, GLuint(previousTexture));
    }
}

void PBufferFBO::bindAsTexture()
{
    if (!supported() || !created())
        return;
    glBindTexture(GL_TEXTURE_2D, texture_);
    glEnable(GL_TEXTURE_2D);
}

void PBufferFBO::releaseAsTexture()
{
    if (!supported() || !created())
        return;
    // Only fixed-function texturing is switched off. The texture stays bound.
    glDisable(GL_TEXTURE_2D);
}

} // namespace Rend
