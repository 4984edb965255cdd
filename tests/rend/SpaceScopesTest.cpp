// The scopes for drawing in space, the depth comparison and the perspective
// projection, put back what they found, not the GL's defaults: the case
// starts from an unusual depth function, projection and matrix mode.
#include "GLState.h"
#include "GLTestContext.h"
#include "rend/GLScopes.h"
#include <GL/glew.h>
#include <cmath>

using namespace Rend;

namespace {

struct SpaceScopes : GLTestContext::Fixture {
    void TearDown() override
    {
        GLTestContext::Fixture::TearDown();
        if (!GLTestContext::renderer())
            return;
        glDepthFunc(GL_LESS);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
    }
};

} // namespace

TEST_F(SpaceScopes, EachPutsBackExactlyWhatItFound)
{
    glDepthFunc(GL_GREATER);
    glMatrixMode(GL_PROJECTION);
    glTranslatef(0.25f, 0, 0);
    glMatrixMode(GL_TEXTURE);
    const GLState::Snapshot before = GLState::read();
    {
        DepthFunctionScope depth(GL_LEQUAL);
        GLint function = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &function);
        EXPECT_EQ(function, GL_LEQUAL);
    }
    {
        PerspectiveScope space(45, 4.0 / 3.0, 0.1, 110);
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
        GLfloat projection[16] = {};
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        // gluPerspective: f / aspect, f, (far + near) / (near - far).
        const double f = 1 / std::tan(22.5 * 3.14159265358979 / 180);
        EXPECT_NEAR(projection[0], f * 0.75, 1e-5);
        EXPECT_NEAR(projection[5], f, 1e-5);
        EXPECT_NEAR(projection[10], 110.1 / -109.9, 1e-5);
        glTranslatef(1, 2, 3);
    }
    EXPECT_EQ(GLState::differences(before, GLState::read()), "");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glMatrixMode(GL_MODELVIEW);
}
