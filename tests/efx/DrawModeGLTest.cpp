/*
 * Checks how an ImageEffect and a TextEffect draw into the GL window. Each drawing mode blends a
 * half-transparent source colour over a cleared destination, and the result must match the formula
 * in blended. Afterwards blending must be back to the frame's disabled (SRC_ALPHA,
 * ONE_MINUS_SRC_ALPHA) setting. Other tests cover the default rectangle, turning about position
 * plus pivot, texture lookup on a name change, text centring, and modes that read destination
 * alpha. The fixture empties the texture and font registries before and after each test, so one
 * test's lookups cannot find another's objects.
 */
#include "GLTestContext.h"
#include "ShowFiles.h"
#include "Tree.h"
#include "efx/ImageEffect.h"
#include "efx/TextEffect.h"
#include "rend/Font.h"
#include "rend/Registries.h"
#include "rend/RendResources.h"
#include "rend/Textures.h"
#include <GL/glew.h>
#include <algorithm>
#include <cmath>

using GLTestContext::readPixel;

namespace {

// An RGB colour without alpha: the source takes kSrcAlpha and the cleared destination takes 1,
// except in the destination-alpha test.
struct Colour {
    float r, g, b;
};

// Source and destination differ in every channel, so a mode that drops or mixes up a term shows in
// at least one channel.
const Colour kDst{0.5f, 0.25f, 0.75f};
const Colour kSrc{0.8f, 0.4f, 0.2f};
// Fourth component of the image's Color; e.g. mode 0 on red gives 0.8 * 0.5 + 0.5 * 0.5 = 0.65.
const float kSrcAlpha = 0.5f;

// What a mode makes of source s over destination d in one channel. The
// destination is cleared opaque, so destination alpha is 1.
float blended(int mode, float s, float d)
{
    const float a = kSrcAlpha;
    switch (mode) {
    case 0: return s * a + d * (1 - a);
    case 1: return s + d * (1 - a);
    case 2: return d;                    // s * (1 - dst alpha) + d
    case 3: return s;                    // s * dst alpha
    case 4: return d * a;
    case 5: return s * d + d * (1 - a);
    case 6: return s + d * (1 - s);      // screen, in two passes
    case 7: return std::min(s, d);
    case 8: return std::max(s, d);
    case 9: return s * a + d;
    // Subtractive: green gives 0.25 - 0.4 * 0.5 = 0.05, still above zero.
    case 10: return d - s * a;
    case 11: return s * (1 - d) + d * (1 - s);
    case 14: return d;
    case 23: return s;                   // after endDrawMode: ONE, ZERO
    // Can go negative, e.g. blue 0.2 - 0.75 = -0.55; the caller clamps it to 0, as the 8-bit
    // framebuffer would.
    case 25: return s - d;
    // Modes without a formula here give -1; the tests only draw modes that have one.
    default: return -1;
    }
}

// Builds an image in the given mode, sized to the 640 x 480 show space so that the sampled pixel
// (32, 32) lies inside it. Its colour is kSrc with alpha kSrcAlpha. Resources are made before
// returning, so the caller can draw at once.
Tree<EFX::ImageEffect> fullScreenImage(int mode)
{
    Tree<EFX::ImageEffect> image(new EFX::ImageEffect);
    ShowFiles::set<Core::IntegerVariable>(*image, "DrawMode", mode);
    ShowFiles::set<Core::IntegerVariable>(*image, "Width", 640);
    ShowFiles::set<Core::IntegerVariable>(*image, "Height", 480);
    ShowFiles::set<Core::Vector4Variable>(*image, "Color", Core::Vector4Value(kSrc.r, kSrc.g, kSrc.b, kSrcAlpha));
    image->createResources();
    return image;
}

class EffectsGL : public GLTestContext::Fixture {
protected:
    // A skipped fixture has no GL context, so setup stops there; otherwise classes are registered
    // and both registries start empty.
    void SetUp() override
    {
        GLTestContext::Fixture::SetUp();
        if (IsSkipped())
            return;
        ShowFiles::registerClasses();
        Rend::TextureRegistry::destroyInstance();
        Rend::FontRegistry::destroyInstance();
    }
    void TearDown() override
    {
        GLTestContext::Fixture::TearDown();
        // Leave no texture or font behind for the next test's lookups.
        Rend::TextureRegistry::destroyInstance();
        Rend::FontRegistry::destroyInstance();
    }
    // Alpha 1 makes destination alpha 1, which the formulas in blended assume.
    void clearTo(const Colour& c)
    {
        glClearColor(c.r, c.g, c.b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Maps a point in the 640 x 480 show space to a window pixel, flipping y. In a 64-pixel-high
    // window, y = 240 gives row 64 - 1 - 32 = 31. Red above 200 counts as lit, so it needs a black
    // background.
    bool covered(float x, float y) // overlay point lit white over black
    {
        const int px = static_cast<int>(x * GLTestContext::kWidth / 640);
        const int py = static_cast<int>(GLTestContext::kHeight - 1 - y * GLTestContext::kHeight / 480);
        return readPixel(px, py).r > 200;
    }
};

} // namespace

TEST_F(EffectsGL, DrawingModesBlendAsTheirTableSays)
{
    // Mode 23 sets no blending of its own, so it comes after another mode, here 25, and inherits
    // (ONE, ZERO), writing the source as its entry says.
    for (int mode : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 25, 23}) {
        SCOPED_TRACE(mode);
        clearTo(kDst);
        // The temporary image is drawn at time 0 and destroyed at the end of the statement.
        fullScreenImage(mode)->draw(&renderer(), 0);
        const auto pixel = readPixel(32, 32);
        const float got[3] = {pixel.r / 255.0f, pixel.g / 255.0f, pixel.b / 255.0f};
        const float src[3] = {kSrc.r, kSrc.g, kSrc.b}, dst[3] = {kDst.r, kDst.g, kDst.b};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], std::clamp(blended(mode, src[c], dst[c]), 0.0f, 1.0f), 2.5f / 255) << "channel " << c;

        // Whatever the mode set while drawing, the blend state afterwards must be the frame's:
        // disabled, with source and destination factors back as they were.
        GLint source = 0, destination = 0;
        glGetIntegerv(GL_BLEND_SRC, &source);
        glGetIntegerv(GL_BLEND_DST, &destination);
        EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "blending ends as the frame had it";
        EXPECT_EQ(source, GL_SRC_ALPHA);
        EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
    }
}

TEST_F(EffectsGL, ModesThatSetNoBlendingInheritWhatTheLastDrawingModeEndedWith)
{
    auto drawnChannel = [&](int mode) {
        clearTo(kDst);
        fullScreenImage(mode)->draw(&renderer(), 0);
        return readPixel(32, 32).r / 255.0f;
    };
    // 0.8 * 0.5 + 0.5 * 0.5 = 0.65 for red.
    const float frameBlending = blended(0, kSrc.r, kDst.r); // the frame's (SRC_ALPHA, ONE_MINUS_SRC_ALPHA)
    // The source red, 0.8, written unblended.
    const float overwrite = blended(23, kSrc.r, kDst.r);
    EXPECT_NEAR(drawnChannel(23), frameBlending, 2.5f / 255) << "first drawing mode of the frame";
    // Drawn only to leave a drawing mode's end state (ONE, ZERO) behind.
    drawnChannel(9);
    EXPECT_NEAR(drawnChannel(23), overwrite, 2.5f / 255) << "after a drawing mode: (ONE, ZERO)";
    EXPECT_NEAR(drawnChannel(23), overwrite, 2.5f / 255) << "and after itself";
    renderer().resetStates();
    EXPECT_NEAR(drawnChannel(23), frameBlending, 2.5f / 255) << "a state reset sets blending anew";
}

// The checked points bound the rectangle between x 150 and 490 and y 110 and 370, consistent with
// 320 x 240 centred on (320, 240).
TEST_F(EffectsGL, DefaultImageIsAWhiteRectangleInTheMiddle)
{
    clearTo({0, 0, 0});
    Tree<EFX::ImageEffect> image(new EFX::ImageEffect);
    image->createResources();
    image->draw(&renderer(), 0);
    EXPECT_TRUE(covered(320, 240));
    EXPECT_TRUE(covered(170, 130));
    EXPECT_TRUE(covered(470, 350));
    EXPECT_FALSE(covered(150, 240));
    EXPECT_FALSE(covered(490, 240));
    EXPECT_FALSE(covered(320, 110));
    EXPECT_FALSE(covered(320, 370));
}

TEST_F(EffectsGL, ImageTurnsAboutPositionPlusPivot)
{
    // Pivot offset, a point that must be lit after a 90-degree turn, and one that must stay dark.
    struct Case { float pivotX, pivotY; float inX, inY, outX, outY; };
    const Case cases[] = {
        {0, 0, 320, 390, 180, 240},     // about its centre: now 240 wide, 320 tall
        {160, 120, 600, 200, 300, 240}, // about its bottom-right corner
    };
    for (const Case& c : cases) {
        clearTo({0, 0, 0});
        Tree<EFX::ImageEffect> image(new EFX::ImageEffect);
        ShowFiles::set<Core::FloatVariable>(*image, "Angle", 90.0f);
        ShowFiles::set<Core::Vector2Variable>(*image, "PivotPoint", Core::Vector2Value(c.pivotX, c.pivotY));
        image->createResources();
        image->draw(&renderer(), 0);
        EXPECT_TRUE(covered(c.inX, c.inY)) << c.pivotX;
        EXPECT_FALSE(covered(c.outX, c.outY)) << c.pivotX;
    }
}

TEST_F(EffectsGL, TextureNameChangeLooksTheTextureUpAtOnce)
{
    // Registered under the name the effect will look up before any lookup happens.
    Ref<Rend::InternalTexture> texture(new Rend::InternalTexture);
    texture->setName("copy");
    Rend::TextureRegistry::instance().add(texture);
    Tree<EFX::ImageEffect> image(new EFX::ImageEffect);
    image->createResources();
    // Before a Texture name is set, the effect holds no texture.
    EXPECT_FALSE(image->texture);
    ShowFiles::set<Core::StringVariable>(*image, "Texture", std::string("copy"));
    EXPECT_EQ(image->texture.get(), texture.get());
    ShowFiles::set<Core::StringVariable>(*image, "Texture", std::string("unknown"));
    EXPECT_EQ(image->texture.get(), texture.get()) << "an unknown name keeps the old texture";
}

TEST_F(EffectsGL, TextIsCentredOnItsPosition)
{
    if (!ShowFiles::haveFont())
        GTEST_SKIP() << "no DejaVu font";
    // Loaded at 48 units, so the box used in the comment below is 48 tall: 240 - 24 is its top.
    Ref<Core::Resource> fontFile = ShowFiles::fontResource("sans.ttf", 48);
    Ref<Rend::Font> font(new Rend::Font);
    font->load(*fontFile, 48);
    font->name = "sans.ttf";
    Rend::FontRegistry::instance().add(font);

    Tree<EFX::TextEffect> text(new EFX::TextEffect);
    ShowFiles::set<Core::StringVariable>(*text, "Font", std::string("sans.ttf"));
    ShowFiles::set<Core::StringVariable>(*text, "Text", std::string("HH"));
    // Setting the Font variable looks the font up immediately, before any draw.
    EXPECT_EQ(text->font.get(), font.get());
    clearTo({0, 0, 0});
    text->draw(&renderer(), 0);

    // Bounding box of bright pixels in the 64 x 64 readback; if nothing is lit, maxX stays -1 and
    // the assert below fails.
    int minX = 64, maxX = -1, minY = 64, maxY = -1;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (readPixel(x, y).r > 128) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0) << "no text drawn";
    // The horizontal centre of the box lies within 3 pixels of column 32, the window's middle.
    EXPECT_NEAR((minX + maxX) / 2.0, 32, 3);
    // Vertically the box is centred, but glyphs stand on their baseline at
    // the box's top (y = 240 - 24): capitals 35 units tall centre near 198.
    EXPECT_NEAR((minY + maxY) / 2.0, 64 - 198 * 64 / 480.0, 2);

    // Same text with no Font set, to check that a fontless effect draws nothing.
    Tree<EFX::TextEffect> fontless(new EFX::TextEffect);
    ShowFiles::set<Core::StringVariable>(*fontless, "Text", std::string("HH"));
    clearTo({0, 0, 0});
    fontless->draw(&renderer(), 0);
    EXPECT_EQ(readPixel(32, 32).r, 0) << "no font, nothing drawn";
}

// The window keeps the alpha written into it: the modes that read the
// destination alpha see a quarter here, not a constant 1.
TEST_F(EffectsGL, ModesReadTheDestinationAlphaTheWindowKeeps)
{
    // Without at least 8 alpha bits the 0.25 clear alpha would not survive, so the test fails
    // rather than compare rounded values.
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    ASSERT_GE(alphaBits, 8);
    // Green only: s = 0.4, d = 0.25. For example, mode 3 gives 0.4 * 0.25 = 0.1, and mode 2 gives
    // 0.4 * 0.75 + 0.25 = 0.55.
    const float dstAlpha = 0.25f, s = kSrc.g, d = kDst.g, a = kSrcAlpha;
    const struct {
        int mode;
        float green;
    } cases[] = {
        {2, s * (1 - dstAlpha) + d},        // dst_over
        {3, s * dstAlpha},                  // src_in
        {15, s * (1 - dstAlpha)},
        {17, s * dstAlpha + d * (1 - a)},
        {18, s * (1 - dstAlpha) + d * a},
    };
    for (const auto& c : cases) {
        // Clears with alpha 0.25 instead of clearTo's opaque 1.
        glClearColor(kDst.r, kDst.g, kDst.b, dstAlpha);
        glClear(GL_COLOR_BUFFER_BIT);
        fullScreenImage(c.mode)->draw(&renderer(), 0);
        EXPECT_NEAR(readPixel(32, 32).g / 255.0f, c.green, 2.5f / 255) << "mode " << c.mode;
    }
}
