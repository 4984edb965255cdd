#include "GLTestContext.h"
#include "player/Player.h"
#include <GL/glew.h>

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
    ReadProgress().report(0.5f);
    Rend::currentRenderer = presenting;

    // x scales by 0.1, y by 2/15: the bar's rows 232..248 are pixel rows 31..32.
    EXPECT_TRUE(white(10, 32)) << "bar start";
    EXPECT_TRUE(white(29, 32)) << "bar just before x = 304";
    EXPECT_TRUE(black(33, 32)) << "past x = 304";
    EXPECT_TRUE(white(60, 32) || white(61, 32)) << "frame's right edge at x = 610";
    EXPECT_TRUE(black(40, 50)) << "black screen, no red clear left";
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites) << "depth writes on again";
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
