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
