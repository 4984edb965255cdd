#pragma once
#include <cstdint>

namespace Rend {

// The first GL error of a frame, kept for the player's error line. The GL
// holds an error until it is read, and reading it takes it: code that
// tests its own call by reading the error would otherwise take an error
// raised before it, which then never reaches the error line, and take it
// for its own. Such code moves what is pending here first (GLCallCheck
// does it), so that what it reads after its call is that call's alone.
class GLErrorLatch {
public:
    // Moves the errors pending in the GL here; the first one stays until
    // takeFirst, later ones are dropped as the GL would have dropped them.
    void latchPending();
    // The first error raised since the last latchPending, GL_NO_ERROR when
    // none was; nothing stays pending.
    uint32_t takeOwn();
    // The first error of the frame: the latched one, else the one pending
    // now. Empties the latch and the GL's error: the error line takes it
    // once a frame.
    uint32_t takeFirst();
    uint32_t latched() const { return latched_; }

private:
    uint32_t latched_ = 0; // GL_NO_ERROR
};

// Checks GL calls of the caller's own: made before them, it latches what
// is pending in the current renderer's latch; error() after them is
// theirs alone.
//
//     Rend::GLCallCheck check;
//     glBufferData(...);
//     if (check.error() == GL_OUT_OF_MEMORY) ...
class GLCallCheck {
public:
    GLCallCheck();
    GLCallCheck(const GLCallCheck&) = delete;
    GLCallCheck& operator=(const GLCallCheck&) = delete;
    uint32_t error() { return latch_->takeOwn(); }

private:
    // Without a renderer there is no error line to keep an error for.
    GLErrorLatch unreported_;
    GLErrorLatch* latch_;
};

} // namespace Rend
