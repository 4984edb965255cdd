// The scopes over line width, depth comparison, client arrays and the
// perspective space put back what they found, not the GL's defaults; every
// case starts from unusual state.
#include "GLState.h"
#include "GLTestContext.h"
#include "rend/GeometryScopes.h"
#include <GL/glew.h>
#include <cmath>
#include <limits>

using namespace Rend;

namespace {

// Resets line width, depth function and projection, which these tests change; it does nothing when
// there is no renderer.
struct GeometryScopes : GLTestContext::Fixture {
    void TearDown() override
    {
        if (!GLTestContext::renderer())
            return;
        glLineWidth(1);
        glDepthFunc(GL_LESS);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
    }
};

float lineWidth()
{
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    return width;
}

} // namespace

TEST_F(GeometryScopes, LineWidthReachesTheGLOnlyAboveZero)
{
    const struct {
        float width, inside;
    } cases[] = {{5, 5}, {0.5f, 0.5f}, {0, 3}, {-1, 3}, {std::numeric_limits<float>::quiet_NaN(), 3}};
    for (const auto& c : cases) {
        glLineWidth(3);
        {
            LineWidthScope scope(c.width);
            EXPECT_EQ(lineWidth(), c.inside) << c.width;
        }
        EXPECT_EQ(lineWidth(), 3.0f) << c.width;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.width;
    }
}

TEST_F(GeometryScopes, EachPutsBackExactlyWhatItFound)
{
    // Starts from an unusual depth function, a translated projection and GL_TEXTURE as the matrix
    // mode, all of which the scopes must put back.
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
        // fovy 45 degrees, aspect 4/3, near 0.1 and far 110; inside the scope the matrix mode is
        // modelview.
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
        // Moves the modelview matrix inside the scope; the snapshot after it shows that this
        // change is undone.
        glTranslatef(1, 2, 3);
    }
    EXPECT_EQ(GLState::differences(before, GLState::read()), "");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Leaves GL_TEXTURE mode, which this test selected.
    glMatrixMode(GL_MODELVIEW);
}

// Inside, pointers are addresses in client memory; outside, the caller's
// arrays, their pointers and buffer are as they were.
TEST_F(GeometryScopes, ClientArraysComeBackAsTheyWere)
{
    // The vertex pointer is set with no buffer bound, and only afterwards is a buffer bound and
    // client unit 1 selected, so the saved pointer is a client-memory address.
    const float callerVertices[12] = {};
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexPointer(3, GL_FLOAT, 0, callerVertices);
    glEnableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glClientActiveTexture(GL_TEXTURE1);

    const float ours[8] = {};
    {
        // Inside the scope, buffer 0 and client unit 0 are in force.
        ClientArraysScope arrays;
        GLint bound = -1, clientUnit = 0;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
        glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &clientUnit);
        EXPECT_EQ(bound, 0);
        EXPECT_EQ(clientUnit, GL_TEXTURE0);
        glVertexPointer(2, GL_FLOAT, 0, ours);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    GLint bound = 0, clientUnit = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &clientUnit);
    EXPECT_EQ(GLuint(bound), buffer);
    EXPECT_EQ(clientUnit, GL_TEXTURE1);
    // The vertex array is still enabled, the colour array and unit 0's texture-coordinate array
    // are off again, and the pointer is callerVertices once more.
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    glClientActiveTexture(GL_TEXTURE0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    GLvoid* pointer = nullptr;
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, static_cast<const void*>(callerVertices));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Unbinds and deletes the buffer and disables the array so later tests start clean.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDeleteBuffers(1, &buffer);
}
