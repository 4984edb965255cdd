#include "player/FrameReader.h"
#include <GL/glew.h>
#include <algorithm>
#include <stdexcept>

namespace {

// Rows tightly packed, from the window's back buffer, which is what the
// window shows once swapped. A render target may still be drawing at the
// end of a frame: its framebuffer is bound for reading too, so the window's
// is bound for the read and the target's again afterwards. The read buffer
// belongs to the framebuffer, so the target's stays as it was.
void readBackBuffer(int width, int height, void* destination, unsigned drawingFramebuffer)
{
    if (drawingFramebuffer != 0)
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, destination);
    if (drawingFramebuffer != 0)
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawingFramebuffer);
}

} // namespace

FrameReader::FrameReader(int width, int height, int depth)
    : width_(width), height_(height), bytes_(static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
{
    if (!GLEW_VERSION_2_1) {
        direct_.resize(bytes_);
        return;
    }
    buffers_.resize(static_cast<size_t>(std::max(depth, 1)));
    glGenBuffers(static_cast<GLsizei>(buffers_.size()), buffers_.data());
    for (unsigned buffer : buffers_) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes_), nullptr, GL_STREAM_READ);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

FrameReader::~FrameReader()
{
    if (!buffers_.empty())
        glDeleteBuffers(static_cast<GLsizei>(buffers_.size()), buffers_.data());
}

void FrameReader::read(const Deliver& deliver, unsigned drawingFramebuffer)
{
    if (buffers_.empty()) {
        readBackBuffer(width_, height_, direct_.data(), drawingFramebuffer);
        deliver(direct_.data(), bytes_);
        return;
    }
    if (inFlight_ == buffers_.size())
        deliverOldest(deliver);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[next_]);
    readBackBuffer(width_, height_, nullptr, drawingFramebuffer); // into the bound buffer, from offset 0
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    next_ = (next_ + 1) % buffers_.size();
    ++inFlight_;
}

void FrameReader::drain(const Deliver& deliver)
{
    while (inFlight_ > 0)
        deliverOldest(deliver);
}

void FrameReader::deliverOldest(const Deliver& deliver)
{
    const size_t oldest = (next_ + buffers_.size() - inFlight_) % buffers_.size();
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[oldest]);
    const void* pixels = glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY);
    if (!pixels) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        throw std::runtime_error("unable to read a captured frame back from the GL");
    }
    --inFlight_;
    try {
        deliver(static_cast<const uint8_t*>(pixels), bytes_);
    } catch (...) {
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        throw;
    }
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}
