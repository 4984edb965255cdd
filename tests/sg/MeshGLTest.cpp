/*
 * Draws a single 32 x 16 quad mesh under a projection that maps one unit to one pixel, then checks
 * by reading pixels where it landed. It also checks whether buffer objects were made, the GL error
 * state, and the client array state after drawing. The fixture sets the projection before each
 * test and restores identity matrices and a white colour after it, skipping both when no context
 * is available. The cases compare static meshes, which upload buffers at their first draw, with
 * deformable ones drawn from client memory, and also cover faces drawn under a blending shader.
 */
#include "GLTestContext.h"
#include "rend/States.h"
#include "sg/MeshGeometry.h"
#include <GL/glew.h>
#include <gtest/gtest.h>

using GLTestContext::readPixel;
using SG::Mesh;

namespace {

// Window pixels are units: the projection maps (0, 0)-(64, 64) onto the
// 64 x 64 window.
class MeshGL : public GLTestContext::Fixture {
protected:
    void SetUp() override
    {
        GLTestContext::Fixture::SetUp();
        if (IsSkipped())
            return;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, GLTestContext::kWidth, 0, GLTestContext::kHeight, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override
    {
        GLTestContext::Fixture::TearDown();
        if (IsSkipped())
            return;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glColor4f(1, 1, 1, 1);
    }
};

// A quad from (16, 8) to (48, 24).
Ref<Mesh> quad(uint16_t flags)
{
    // The grid is centred on the origin, so shifting by (32, 16) turns x -16..16 into 16..48 and y
    // -8..8 into 8..24.
    Ref<Mesh> mesh = SG::meshFromGeometry(SG::makeGrid(1, 1, 32, 16), "quad");
    for (SG::MeshVertex& vertex : mesh->vertices())
        vertex.position += {32, 16, 0};
    mesh->setFlags(flags);
    return mesh;
}

// Requires exact full red, so blended or partly covered pixels fail.
bool isRed(int x, int y)
{
    const GLTestContext::Pixel p = readPixel(x, y);
    return p.r == 255 && p.g == 0 && p.b == 0;
}

bool isBlack(int x, int y)
{
    const GLTestContext::Pixel p = readPixel(x, y);
    return p.r == 0 && p.g == 0 && p.b == 0;
}

// Right and top are exclusive. The three inside pixels must be red, and the pixel just past each
// edge must be black.
void expectQuadAt(int left, int bottom, int right, int top, const std::string& what)
{
    EXPECT_TRUE(isRed(left, bottom)) << what;
    EXPECT_TRUE(isRed(right - 1, top - 1)) << what;
    EXPECT_TRUE(isRed((left + right) / 2, (bottom + top) / 2)) << what;
    EXPECT_TRUE(isBlack(left - 1, bottom)) << what;
    EXPECT_TRUE(isBlack(right, top - 1)) << what;
    EXPECT_TRUE(isBlack(left, bottom - 1)) << what;
    EXPECT_TRUE(isBlack(right - 1, top)) << what;
}

GLint integer(GLenum name)
{
    // Starts at -1, so a query that writes nothing cannot be mistaken for 0.
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

} // namespace

TEST_F(MeshGL, AQuadLandsOnItsPixelsFromBuffersAndFromClientMemory)
{
    struct Case {
        const char* what;
        uint16_t flags;
        bool buffers;
    };
    const Case cases[] = {
        {"deformable", Mesh::kNormals | Mesh::kTexCoords | Mesh::kDeformable, false},
        {"static", Mesh::kNormals | Mesh::kTexCoords | Mesh::kStatic, true},
        {"bare positions", Mesh::kStatic, true},
    };
    for (const Case& c : cases) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Ref<Mesh> mesh = quad(c.flags);
        glColor3f(1, 0, 0);
        mesh->draw(renderer());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.what;
        expectQuadAt(16, 8, 48, 24, c.what);
        // Checks both a non-zero name and that GL still knows the buffer: static meshes have
        // buffers, deformable ones none.
        EXPECT_EQ(mesh->vertexBuffer() != 0 && glIsBuffer(mesh->vertexBuffer()), c.buffers) << c.what;
        EXPECT_EQ(mesh->indexBuffer() != 0 && glIsBuffer(mesh->indexBuffer()), c.buffers) << c.what;
        // Releasing after each case means every case uploads again from scratch.
        mesh->releaseBuffers();
    }
}

// A static mesh tests its buffer upload at its first draw: an error raised
// before it is not the upload's and stays the frame's first.
TEST_F(MeshGL, FirstDrawKeepsAnEarlierErrorForTheErrorLine)
{
    Ref<Mesh> mesh = quad(Mesh::kStatic);
    glColor3f(1, 0, 0);
    glEnable(0xFFFF); // GL_INVALID_ENUM
    mesh->draw(renderer());
    // The error taken first must be the earlier one, not swallowed or replaced by the upload
    // check.
    EXPECT_EQ(renderer().glErrors().takeFirst(), GLenum(GL_INVALID_ENUM));
    EXPECT_TRUE(mesh->vertexBuffer() != 0 && glIsBuffer(mesh->vertexBuffer()));
    EXPECT_TRUE(mesh->indexBuffer() != 0 && glIsBuffer(mesh->indexBuffer()));
    expectQuadAt(16, 8, 48, 24, "static");
    mesh->releaseBuffers();
}

TEST_F(MeshGL, OnlyDeformableMeshesShowVerticesMovedAfterTheFirstDraw)
{
    for (bool deformable : {false, true}) {
        Ref<Mesh> mesh = quad(Mesh::kNormals | (deformable ? Mesh::kDeformable : Mesh::kStatic));
        glColor3f(1, 0, 0);
        // The first draw uploads a static mesh's buffers; the vertices are then moved 32 up, to y
        // 40..56.
        mesh->draw(renderer());
        for (SG::MeshVertex& vertex : mesh->vertices())
            vertex.position += {0, 32, 0};
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        mesh->draw(renderer());
        if (deformable)
            expectQuadAt(16, 40, 48, 56, "moved");
        else
            expectQuadAt(16, 8, 48, 24, "the buffers keep the first shape");

        // Made dynamic, a static mesh drops its buffers and follows its vertices.
        mesh->makeDynamic();
        // Making the mesh dynamic leaves it with no vertex buffer, so the next draw reads the
        // moved vertices.
        EXPECT_EQ(mesh->vertexBuffer(), 0u);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        mesh->draw(renderer());
        expectQuadAt(16, 40, 48, 56, "dynamic");
    }
}

TEST_F(MeshGL, DrawingLeavesTheClientArrayStateAsItWas)
{
    // Sets up caller state that drawing must leave alone: a bound array buffer, an enabled normal
    // array pointing into it, and texture unit 1 as the client-active unit.
    GLuint unrelated = 0;
    glGenBuffers(1, &unrelated);
    glBindBuffer(GL_ARRAY_BUFFER, unrelated);
    // 64 bytes of undefined contents, so a mesh that read its pointers from this buffer would not
    // draw the quad correctly.
    glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);
    glNormalPointer(GL_FLOAT, 0, nullptr);
    glEnableClientState(GL_NORMAL_ARRAY);
    glClientActiveTexture(GL_TEXTURE1);

    for (uint16_t form : {Mesh::kStatic, Mesh::kDeformable}) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Ref<Mesh> mesh = quad(Mesh::kNormals | Mesh::kTexCoords | form);
        glColor3f(1, 0, 0);
        mesh->draw(renderer());
        // Client-memory pointers are not read from the caller's buffer.
        expectQuadAt(16, 8, 48, 24, form == Mesh::kStatic ? "static" : "deformable");
        // No element buffer is left bound, and the vertex array and unit 0's texture-coordinate
        // array are disabled again.
        EXPECT_EQ(integer(GL_ARRAY_BUFFER_BINDING), GLint(unrelated));
        EXPECT_EQ(integer(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
        EXPECT_EQ(integer(GL_CLIENT_ACTIVE_TEXTURE), GLint(GL_TEXTURE1));
        EXPECT_TRUE(glIsEnabled(GL_NORMAL_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        glClientActiveTexture(GL_TEXTURE0);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
        glClientActiveTexture(GL_TEXTURE1);
        mesh->releaseBuffers();
    }
    // Undoes this test's own setup so later tests see the default client state.
    glClientActiveTexture(GL_TEXTURE0);
    glDisableClientState(GL_NORMAL_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &unrelated);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(MeshGL, EachPartDrawsUnderItsShaderWhichIsRestoredAfterwards)
{
    Ref<Rend::BlendState> additive(new Rend::BlendState);
    additive->enabled = true;
    // Adding source and destination at full weight: 0.5 red over a 0.5 green background reads as
    // about (128, 128).
    additive->srcRGB = 1; // GL_ONE
    additive->dstRGB = 1;
    Ref<Rend::Shader> glow(new Rend::Shader("glow"));
    glow->add(additive);

    Ref<Mesh> mesh = quad(Mesh::kStatic);
    for (SG::MeshFace& face : mesh->faces())
        face.shader = glow;
    // Building parts from faces with a blending shader marks the mesh as blended.
    mesh->buildParts();
    EXPECT_TRUE(mesh->flags() & Mesh::kBlended);

    glClearColor(0, 0.5f, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(0.5f, 0, 0);
    mesh->draw(renderer());
    const GLTestContext::Pixel p = readPixel(32, 16);
    EXPECT_NEAR(p.r, 128, 1);
    EXPECT_NEAR(p.g, 128, 1); // the background shows through: blended
    // Blending is switched off after the draw, so the shader's state did not outlive its part.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    glClearColor(0, 0, 0, 1);
    mesh->releaseBuffers();
}
