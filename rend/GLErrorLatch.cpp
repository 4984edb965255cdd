#include "rend/GLErrorLatch.h"
#include "rend/Renderer.h"
#include <GL/glew.h>

namespace Rend {

namespace {
// A GL keeps at most one error of each kind; a lost context may report
// one at every read, so reading stops after a few.
constexpr int kMostPendingErrors = 16;
} // namespace

void GLErrorLatch::latchPending()
{
    for (int i = 0; i < kMostPendingErrors; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            return;
        if (latched_ == GL_NO_ERROR)
            latched_ = error;
    }
}

uint32_t GLErrorLatch::takeOwn()
{
    const GLenum own = glGetError();
    for (int i = 1; own != GL_NO_ERROR && i < kMostPendingErrors; ++i)
        if (glGetError() == GL_NO_ERROR)
            break;
    return own;
}

uint32_t GLErrorLatch::takeFirst()
{
    latchPending();
    const uint32_t first = latched_;
    latched_ = GL_NO_ERROR;
    return first;
}

GLCallCheck::GLCallCheck() : latch_(currentRenderer ? &currentRenderer->glErrors() : &unreported_)
{
    latch_->latchPending();
}

} // namespace Rend
