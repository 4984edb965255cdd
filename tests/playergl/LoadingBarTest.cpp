#include "GLState.h"
#include "GLTestContext.h"
#include "ShowFiles.h"
#include "player/Player.h"
#include "rend/Font.h"
#include <GL/glew.h>
#include <algorithm>

using GLTestContext::readPixel;

namespace {
class LoadingBar : public GLTestContext::Fixture {};

bool white(int x, int y)
{
    const auto p = readPixel(x, y);
    return p.r > 200 && p.g > 200 && p.b > 200;
}
bool black(int x, int y)
{
    const auto p = readPixel(x, y);
    return p.r < 30 && p.g < 30 && p.b < 30;
}
} // namespace

TEST_F(LoadingBar, HalfwayBarEndsAt304)
{
    // Without a current renderer the screen is drawn but not presented, so
    // the back buffer can be read. 640 x 480 maps onto 64 x 64 pixels.
    Rend::Renderer* presenting = Rend::currentRenderer;
    Rend::currentRenderer = nullptr;
    const GLState::Snapshot before = GLState::read();
    ReadProgress().report(0.5f);
    EXPECT_EQ(GLState::differences(before, GLState::read()), "") << "the loading bar leaves the state as it found it";
    Rend::currentRenderer = presenting;
    GLfloat clearColor[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    EXPECT_EQ(clearColor[0], 0.0f) << "the clear colour the renderer set, not the bar's red";

    // x scales by 0.1, y by 2/15: the bar's rows 232..248 are pixel rows 31..32.
    EXPECT_TRUE(white(10, 32)) << "bar start";
    EXPECT_TRUE(white(29, 32)) << "bar just before x = 304";
    EXPECT_TRUE(black(33, 32)) << "past x = 304";
    EXPECT_TRUE(white(60, 32) || white(61, 32)) << "frame's right edge at x = 610";
    EXPECT_TRUE(black(40, 50)) << "black screen, no red clear left";
}

TEST_F(LoadingBar, PendingGLErrorIsPrintedAtTheTopLeftWithAFont)
{
    if (!ShowFiles::haveFont())
        GTEST_SKIP() << "no DejaVu font";
    Ref<Rend::Font> font(new Rend::Font);
    font->load(*ShowFiles::fontResource("sans.ttf", 48), 48);
    // The brightest red of the top-left corner, where the text goes.
    auto brightestInTopLeft = [] {
        int brightest = 0;
        for (int y = 40; y < 64; ++y)
            for (int x = 0; x < 40; ++x)
                brightest = std::max(brightest, int(readPixel(x, y).r));
        return brightest;
    };

    const GLState::Snapshot before = GLState::read();
    glLineWidth(-1.0f); // GL_INVALID_VALUE
    drawGLError(*font, renderer().glErrors());
    EXPECT_EQ(GLState::differences(before, GLState::read()), "") << "the error text leaves the state as it found it";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "the error was read, and none was added";
    EXPECT_GT(brightestInTopLeft(), 30) << "text drawn";
    EXPECT_LT(brightestInTopLeft(), 100) << "in white at a quarter opacity";

    renderer().clearBuffers(1);
    drawGLError(*font, renderer().glErrors());
    EXPECT_EQ(brightestInTopLeft(), 0) << "no error, no text";

    // An error latched by a call that checked its own is the frame's first,
    // printed although the GL has none pending any more.
    glLineWidth(-1.0f);
    renderer().glErrors().latchPending();
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    drawGLError(*font, renderer().glErrors());
    EXPECT_GT(brightestInTopLeft(), 30) << "latched error printed";
    EXPECT_EQ(renderer().glErrors().latched(), GLenum(GL_NO_ERROR)) << "and taken";
}

TEST_F(LoadingBar, GLErrorTexts)
{
    const struct { unsigned error; const char* text; } cases[] = {
        {GL_NO_ERROR, ""}, {GL_INVALID_ENUM, "GL_INVALID_ENUM "}, {GL_INVALID_VALUE, "GL_INVALID_VALUE "},
        {GL_INVALID_OPERATION, "GL_INVALID_OPERATION "}, {GL_STACK_OVERFLOW, "GL_STACK_OVERFLOW "},
        {GL_STACK_UNDERFLOW, "GL_STACK_UNDERFLOW "}, {GL_OUT_OF_MEMORY, "GL_OUT_OF_MEMORY "},
        {0x1234, "(Unknown Error Detected) "},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(glErrorText(c.error), c.text);
}
