// The frame's first GL error, kept apart from the errors of calls that
// check their own.
#include "GLTestContext.h"
#include "rend/GLErrorLatch.h"
#include <GL/glew.h>
#include <gtest/gtest.h>

namespace {
class GLErrorLatchTest : public GLTestContext::Fixture {};
} // namespace

TEST_F(GLErrorLatchTest, ACheckedCallSeesItsOwnErrorAndTheFirstOneStaysTheFrames)
{
    Rend::GLErrorLatch& errors = renderer().glErrors();
    glEnable(0xFFFF); // GL_INVALID_ENUM, the frame's first
    {
        Rend::GLCallCheck check;
        EXPECT_EQ(check.error(), GLenum(GL_NO_ERROR)) << "the earlier error is not the call's";
        glLineWidth(-1.0f);
        EXPECT_EQ(check.error(), GLenum(GL_INVALID_VALUE));
    }
    EXPECT_EQ(errors.latched(), GLenum(GL_INVALID_ENUM));
    glMatrixMode(0xFFFF); // pending now, but later than the latched one
    EXPECT_EQ(errors.takeFirst(), GLenum(GL_INVALID_ENUM));
    EXPECT_EQ(errors.takeFirst(), GLenum(GL_NO_ERROR)) << "taking it empties latch and GL";
    glLineWidth(-1.0f);
    EXPECT_EQ(errors.takeFirst(), GLenum(GL_INVALID_VALUE)) << "with nothing latched, the pending one";
}
