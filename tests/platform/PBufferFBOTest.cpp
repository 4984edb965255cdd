/*
 * Checks PBufferFBO, a render target with a framebuffer and a texture, inside the fixture's GL
 * context. begin binds the framebuffer and sizes the viewport and scissor to the target; end
 * restores the window binding, draw buffer, viewport and scissor that were in force before, and
 * the mipmap test expects levels to be built then. Sizes that cannot be created leave the object
 * inert. The last test drives targets by name through the renderer, with integers and textureBytes
 * reading GL state and texels back.
 */
#include "GLTestContext.h"
#include "platform/PBufferFBO.h"
#include <GL/glew.h>
#include <vector>

using namespace Rend;

namespace {

struct RenderTargets : GLTestContext::Fixture {};

// count must cover everything the query writes, e.g. 4 for GL_VIEWPORT, or glGetIntegerv writes
// past the end of the vector.
std::vector<int> integers(GLenum name, int count)
{
    std::vector<int> values(size_t(count), 0);
    glGetIntegerv(name, values.data());
    return values;
}

// The buffer's texture, level `level`, as RGBA bytes.
std::vector<unsigned char> textureBytes(const PBufferFBO& buffer, int level = 0)
{
    glBindTexture(GL_TEXTURE_2D, buffer.texture());
    GLint width = 0, height = 0;
    // The level's size is queried rather than assumed, so mipmap levels come back at their own
    // size, and a level that reports no size gives an empty vector without any read.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
    std::vector<unsigned char> bytes(size_t(width) * size_t(height) * 4);
    // Tight byte packing, so rows of any width fill exactly the size of the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!bytes.empty())
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return bytes;
}

} // namespace

TEST_F(RenderTargets, DrawingBetweenBeginAndEndLandsInTheTexture)
{
    ASSERT_TRUE(PBufferFBO::supported());
    Ref<PBufferFBO> buffer(new PBufferFBO);
    buffer->create(32, 16, 0);
    ASSERT_TRUE(buffer->created());
    EXPECT_EQ(buffer->width, 32);
    EXPECT_EQ(buffer->height, 16);
    // Odd window viewport and scissor values, so a restore after end can be told apart from a
    // reset.
    glViewport(2, 3, 40, 50);
    glScissor(1, 1, 10, 10);

    buffer->begin();
    EXPECT_EQ(integers(GL_FRAMEBUFFER_BINDING, 1)[0], int(buffer->framebuffer()));
    EXPECT_EQ(integers(GL_VIEWPORT, 4), (std::vector<int>{0, 0, 32, 16}));
    EXPECT_EQ(integers(GL_SCISSOR_BOX, 4), (std::vector<int>{0, 0, 32, 16}));
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The left half red, depth-tested against the cleared depth buffer.
    glEnable(GL_DEPTH_TEST);
    glColor4f(1, 0, 0, 1);
    glBegin(GL_QUADS);
    // In clip space x from -1 to 0 covers the left half of the target.
    glVertex3f(-1, -1, 0.5f); glVertex3f(0, -1, 0.5f); glVertex3f(0, 1, 0.5f); glVertex3f(-1, 1, 0.5f);
    glEnd();
    glDisable(GL_DEPTH_TEST);
    buffer->end();

    EXPECT_EQ(integers(GL_FRAMEBUFFER_BINDING, 1)[0], 0);
    EXPECT_EQ(integers(GL_DRAW_BUFFER, 1)[0], GL_BACK);
    EXPECT_EQ(integers(GL_VIEWPORT, 4), (std::vector<int>{2, 3, 40, 50}));
    EXPECT_EQ(integers(GL_SCISSOR_BOX, 4), (std::vector<int>{1, 1, 10, 10}));
    // The window was not drawn on.
    EXPECT_EQ(GLTestContext::readPixel(5, 5).r, 0);
    EXPECT_EQ(GLTestContext::readPixel(5, 5).b, 0);

    std::vector<unsigned char> texels = textureBytes(*buffer);
    ASSERT_EQ(texels.size(), 32u * 16u * 4u);
    // Row 8, column 4 lies in the red half: (8 * 32 + 4) * 4 = 1040 bytes in; column 28 lies in
    // the cleared blue half. Bytes 0 and 2 of a texel are red and blue.
    const size_t left = (8 * 32 + 4) * 4, right = (8 * 32 + 28) * 4;
    EXPECT_EQ(texels[left], 255);
    EXPECT_EQ(texels[left + 2], 0);
    EXPECT_EQ(texels[right], 0);
    EXPECT_EQ(texels[right + 2], 255);

    // bindAsTexture binds the texture and enables 2D texturing; releaseAsTexture disables it
    // again.
    buffer->bindAsTexture();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(integers(GL_TEXTURE_BINDING_2D, 1)[0], int(buffer->texture()));
    buffer->releaseAsTexture();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    buffer->destroy();
    EXPECT_FALSE(buffer->created());
    // destroy deletes the GL texture, so its name no longer denotes a texture.
    EXPECT_FALSE(glIsTexture(buffer->texture()));
}

TEST_F(RenderTargets, MipmapsAreBuiltWhenDrawingEnds)
{
    Ref<PBufferFBO> buffer(new PBufferFBO);
    buffer->create(16, 16, 1);
    ASSERT_TRUE(buffer->created());
    buffer->begin();
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    buffer->end();
    // 16 by 16 gives levels of 16, 8, 4, 2 and 1; level 4 is a single four-byte texel whose green
    // byte shows that the cleared colour reached the smallest level.
    std::vector<unsigned char> smallest = textureBytes(*buffer, 4);
    ASSERT_EQ(smallest.size(), 4u);
    EXPECT_EQ(smallest[1], 255);
}

TEST_F(RenderTargets, UnusableSizesLeaveTheBufferUncreatedAndInert)
{
    // Zero, negative and 2^20 widths are expected to fail create; begin, bindAsTexture and end
    // must then leave the viewport, the framebuffer binding and texturing untouched.
    for (int size : {0, -4, 1 << 20}) {
        Ref<PBufferFBO> buffer(new PBufferFBO);
        buffer->create(size, 8, 0);
        EXPECT_FALSE(buffer->created()) << size;
        EXPECT_EQ(buffer->width, size); // kept, so it is written back as read
        glViewport(1, 2, 3, 4);
        buffer->begin();
        buffer->bindAsTexture();
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        buffer->end();
        EXPECT_EQ(integers(GL_VIEWPORT, 4), (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(integers(GL_FRAMEBUFFER_BINDING, 1)[0], 0);
    }
}

TEST_F(RenderTargets, RendererSwitchesBetweenTargetsAndTheWindow)
{
    // createRenderTarget returns the PBuffer interface; the casts check that the framebuffer kind
    // was made.
    Ref<PBuffer> first = renderer().createRenderTarget("first", 8, 8, 0);
    Ref<PBuffer> second = renderer().createRenderTarget("second", 4, 4, 0);
    auto* firstFBO = dynamic_cast<PBufferFBO*>(first.get());
    auto* secondFBO = dynamic_cast<PBufferFBO*>(second.get());
    ASSERT_TRUE(firstFBO && secondFBO);
    EXPECT_EQ(first->name, "first");

    renderer().setRenderTarget("first");
    EXPECT_EQ(integers(GL_FRAMEBUFFER_BINDING, 1)[0], int(firstFBO->framebuffer()));
    renderer().setRenderTarget("second");
    EXPECT_EQ(integers(GL_FRAMEBUFFER_BINDING, 1)[0], int(secondFBO->framebuffer()));
    // Switching straight from first to second binds second and sizes the viewport to its 4 by 4.
    EXPECT_EQ(integers(GL_VIEWPORT, 4), (std::vector<int>{0, 0, 4, 4}));
    const std::vector<int> window{0, 0, GLTestContext::kWidth, GLTestContext::kHeight};
    // "screen" binds the window's framebuffer 0 and restores the window viewport.
    renderer().setRenderTarget("screen");
    EXPECT_EQ(integers(GL_FRAMEBUFFER_BINDING, 1)[0], 0);
    EXPECT_EQ(integers(GL_VIEWPORT, 4), window);
    // "screen" ends the target but keeps it current, so a name that matches
    // none ends and begins it again: what is drawn next lands in it, not in
    // the window.
    EXPECT_EQ(renderer().currentRenderTarget(), second.get());
    renderer().setRenderTarget("no such target");
    EXPECT_EQ(integers(GL_FRAMEBUFFER_BINDING, 1)[0], int(secondFBO->framebuffer()));
    EXPECT_EQ(integers(GL_VIEWPORT, 4), (std::vector<int>{0, 0, 4, 4}));
    renderer().clearBuffers(3);
    GLTestContext::drawViewportQuad();
    renderer().setRenderTarget("screen");
    EXPECT_EQ(textureBytes(*secondFBO)[0], 255) << "the quad is in the target";
    EXPECT_EQ(GLTestContext::readPixel(32, 32).r, 0) << "and not in the window";

    // Ending the current target while it does not draw gives nothing back:
    // whatever draws now goes on drawing.
    renderer().setRenderTarget("screen");
    EXPECT_EQ(integers(GL_FRAMEBUFFER_BINDING, 1)[0], 0);
    EXPECT_EQ(integers(GL_VIEWPORT, 4), window);
    // second is not drawing, so its end changes nothing: first stays bound with its 8 by 8
    // viewport.
    first->begin();
    second->end();
    EXPECT_EQ(integers(GL_FRAMEBUFFER_BINDING, 1)[0], int(firstFBO->framebuffer()));
    EXPECT_EQ(integers(GL_VIEWPORT, 4), (std::vector<int>{0, 0, 8, 8}));
    first->end();
    // first's end restores the window viewport that was in force when it began.
    EXPECT_EQ(integers(GL_VIEWPORT, 4), window);

    // Unloading ends the target drawing now and destroys every target.
    renderer().setRenderTarget("first");
    renderer().releaseShowObjects();
    EXPECT_EQ(renderer().currentRenderTarget(), nullptr);
    EXPECT_EQ(integers(GL_FRAMEBUFFER_BINDING, 1)[0], 0);
    EXPECT_EQ(integers(GL_VIEWPORT, 4), window);
    EXPECT_FALSE(firstFBO->created());
    EXPECT_FALSE(secondFBO->created());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
