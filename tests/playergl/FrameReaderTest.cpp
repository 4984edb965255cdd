#include "GLTestContext.h"
#include "player/FrameReader.h"
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <vector>

using GLTestContext::kHeight;
using GLTestContext::kWidth;

namespace {
class FrameReaderTest : public GLTestContext::Fixture {};

// A frame unlike its neighbours: a clear colour and a scissored block
// whose place and colour follow the frame number.
void drawFrame(int frame)
{
    glClearColor(frame * 0.1f, 1.0f - frame * 0.1f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(frame * 5, frame * 3, 7, 9);
    glClearColor(1, frame * 0.125f, 0, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
}

std::vector<uint8_t> plainRead()
{
    std::vector<uint8_t> pixels(kWidth * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
} // namespace

// Frames read through the pixel buffers arrive late but complete, in
// order, and equal to what a plain read of the same frame gives.
TEST_F(FrameReaderTest, DeliversTheFramesAPlainReadGives)
{
    std::vector<std::vector<uint8_t>> expected, delivered;
    auto keep = [&delivered](const uint8_t* pixels, size_t bytes) { delivered.emplace_back(pixels, pixels + bytes); };
    {
        FrameReader reader(kWidth, kHeight, 3);
        EXPECT_TRUE(reader.pipelined()) << "a GL 2.1 context has pixel buffer objects";
        for (int frame = 0; frame < 8; ++frame) {
            drawFrame(frame);
            expected.push_back(plainRead());
            reader.read(keep);
            EXPECT_EQ(delivered.size(), static_cast<size_t>(frame >= 3 ? frame - 2 : 0)) << "frame " << frame;
        }
        reader.drain(keep);
        GLint bound = -1;
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &bound);
        EXPECT_EQ(bound, 0);
    }
    ASSERT_EQ(delivered.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(delivered[i] == expected[i]) << "frame " << i;
    EXPECT_NE(expected[0], expected[1]);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A frame may end with a render target still drawing: the read takes the
// window's frame, and the target's framebuffer is bound again afterwards,
// so what is drawn next still lands in the target.
TEST_F(FrameReaderTest, ReadsTheWindowWhileARenderTargetDraws)
{
    renderer().setClearColor(1, 0, 0, 1);
    renderer().clearBuffers(1);
    renderer().createRenderTarget("rt", kWidth, kHeight, 0);
    renderer().setRenderTarget("rt");
    const unsigned target = renderer().drawingFramebuffer();
    ASSERT_NE(target, 0u) << "framebuffer objects";
    renderer().setClearColor(0, 1, 0, 1);
    renderer().clearBuffers(3);

    std::vector<std::vector<uint8_t>> delivered;
    {
        FrameReader reader(kWidth, kHeight, 3);
        auto keep = [&delivered](const uint8_t* pixels, size_t bytes) { delivered.emplace_back(pixels, pixels + bytes); };
        reader.read(keep, target);
        reader.drain(keep);
    }
    ASSERT_EQ(delivered.size(), 1u);
    const size_t centre = (size_t(kHeight / 2) * kWidth + kWidth / 2) * 4;
    EXPECT_EQ(std::vector<uint8_t>(delivered[0].begin() + centre, delivered[0].begin() + centre + 4),
              (std::vector<uint8_t>{255, 0, 0, 255}))
        << "the window's red, not the target's green";

    GLint drawBound = 0, readBound = 0, readBuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBound);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBound);
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    EXPECT_EQ(drawBound, GLint(target));
    EXPECT_EQ(readBound, GLint(target));
    EXPECT_EQ(readBuffer, GL_COLOR_ATTACHMENT0);
    GLTestContext::drawViewportQuad();
    EXPECT_EQ(GLTestContext::readPixel(kWidth / 2, kHeight / 2).b, 255) << "the next draw lands in the target";
    renderer().setRenderTarget("screen");
    const GLTestContext::Pixel window = GLTestContext::readPixel(kWidth / 2, kHeight / 2);
    EXPECT_EQ(window.r, 255);
    EXPECT_EQ(window.b, 0) << "and not in the window";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
