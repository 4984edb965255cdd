/*
 * Runs the blur effects on a GL test fixture. A box blur spreads a single lit texel further with
 * each doubling pass. Radial and spiral zoom blurs keep a centred square symmetric. A missing
 * source or a destination of the wrong kind draws nothing. Drawing modes that set no blending
 * inherit whatever the last blur or brush left. Each blur goes through one fixture helper: it sets
 * the effect's variables, creates resources, draws into the "target" texture and reads its texels
 * back for comparison.
 */
#include "PostProcessFixture.h"
#include "Tree.h"
#include "efx/BlurEffects.h"
#include "efx/ImageEffect.h"
#include "efx/SplineBrushEffect.h"
#include "rend/Registries.h"
#include "rend/Renderer.h"
#include <GL/glew.h>
#include <climits>
#include <algorithm>
#include <cstdlib>
#include <functional>

using namespace PostProcess;
using Core::Vector2Value;

namespace {

constexpr int kSize = GLTestContext::kWidth;
const RGBA kBlack = {0, 0, 0, 255};
const RGBA kWhite = {255, 255, 255, 255};

struct BlurEffects : Fixture {
    void SetUp() override
    {
        Fixture::SetUp();
        // When the fixture has skipped the test, no textures are made.
        if (IsSkipped())
            return;
        // "dot" is one white texel at (8, 8) on black. "square" is an 8 x 8 white block covering
        // 28..35 on both axes. "target" starts grey (9, 9, 9), so a blur that writes nothing
        // leaves it different from any black it might have drawn.
        Texels dot = solid(kSize, kSize, kBlack);
        setTexel(dot, kSize, 8, 8, kWhite);
        addTexture("dot", kSize, kSize, dot);
        Texels square = solid(kSize, kSize, kBlack);
        for (int y = 28; y < 36; ++y)
            for (int x = 28; x < 36; ++x)
                setTexel(square, kSize, x, y, kWhite);
        addTexture("square", kSize, kSize, square);
        target = addTexture("target", kSize, kSize, solid(kSize, kSize, {9, 9, 9, 255}));
    }

    // Blurs `source` into "target" and returns the target's texels.
    template <class BlurT>
    Texels blur(const std::string& source, int radius, float twist = 0.0f)
    {
        Tree<BlurT> effect(new BlurT);
        setVariable(*effect, "Source", source);
        setVariable(*effect, "Destination", std::string("target"));
        setVariable(*effect, "Radius", radius);
        // Twist, Center and Origin are set only on effects that have them, so one helper serves
        // box, radial and spiral blurs alike.
        if (effect->getVariable("Twist"))
            setVariable(*effect, "Twist", twist);
        if (effect->getVariable("Center")) {
            // Center and Origin coincide at the middle of the picture; the symmetry checks depend
            // on this.
            setVariable(*effect, "Center", Vector2Value(0.5f, 0.5f));
            setVariable(*effect, "Origin", Vector2Value(0.5f, 0.5f));
        }
        effect->createResources();
        effect->draw(&renderer(), 0.0f);
        // Checking the GL error after each draw makes the test fail at the blur that raised the
        // error.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return readTexture(*target, kSize, kSize);
    }

    Ref<Rend::InternalTexture> target;
};

int litTexels(const Texels& texels)
{
    int count = 0;
    // Texels are four bytes each, so stepping by 4 visits every red byte; a texel counts as lit
    // when its red is above zero.
    for (size_t i = 0; i < texels.size(); i += 4)
        count += texels[i] > 0 ? 1 : 0;
    return count;
}

// Largest red difference between the picture and itself turned half a turn
// (point) or mirrored left to right.
int asymmetry(const Texels& texels, bool halfTurn)
{
    int worst = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Pairs (x, y) with (kSize-1-x, y) for the mirror, or with (kSize-1-x, kSize-1-y) for
            // the half turn. For example, x = 0 pairs with the last column.
            const int other = texel(texels, kSize, kSize - 1 - x, halfTurn ? kSize - 1 - y : y).r;
            worst = std::max(worst, std::abs(int(texel(texels, kSize, x, y).r) - other));
        }
    return worst;
}

int largestDifference(const Texels& a, const Texels& b)
{
    int worst = 0;
    // Every byte is compared, alpha included, and b is read at every index of a, so b must be at
    // least as long as a.
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

} // namespace

TEST(BlurPasses, DistanceIsTheLargestPowerOfTwoNotAboveTheRadius)
{
    struct Case {
        int radius, distance, rounds;
    };
    // Each radius maps to the largest power of two not above it, and the number of passes is that
    // power's exponent plus one. Radius 12 gives 8 with passes 1, 2, 4, 8, so 4 rounds. Radius 16
    // gives 16 and 5 rounds. Zero and negative radii, INT_MIN included, give 0 and 0. INT_MAX
    // gives 1 << 30 and 31 rounds.
    const Case cases[] = {
        {INT_MIN, 0, 0}, {-3, 0, 0}, {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {12, 8, 4}, {15, 8, 4},
        {16, 16, 5}, {(1 << 24) - 1, 1 << 23, 24}, {INT_MAX, 1 << 30, 31},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EFX::blurDistance(c.radius), c.distance) << c.radius;
        EXPECT_EQ(EFX::blurRounds(c.radius), c.rounds) << c.radius;
    }
}

TEST_F(BlurEffects, BoxBlurSpreadsAPixelAsFarAsItsPassesReach)
{
    const Texels untouched = readTexture(*target, kSize, kSize);
    // With radius 0 or -5 no pass runs, so the target keeps the grey it started with.
    EXPECT_EQ(blur<EFX::BoxBlurEffect>("dot", 0), untouched);
    EXPECT_EQ(blur<EFX::BoxBlurEffect>("dot", -5), untouched);

    const Texels one = blur<EFX::BoxBlurEffect>("dot", 1);
    const Texels eight = blur<EFX::BoxBlurEffect>("dot", 8);
    const Texels sixteen = blur<EFX::BoxBlurEffect>("dot", 16);
    EXPECT_GT(litTexels(one), 1);
    EXPECT_LT(litTexels(one), litTexels(eight));
    EXPECT_LT(litTexels(eight), litTexels(sixteen));
    // 12 and 15 run the passes of 8 (1, 2, 4, 8) and nothing more.
    EXPECT_EQ(blur<EFX::BoxBlurEffect>("dot", 12), eight);
    EXPECT_EQ(blur<EFX::BoxBlurEffect>("dot", 15), eight);
}

TEST_F(BlurEffects, ZoomBlursAboutCoincidingCenterAndOriginStaySymmetric)
{
    const Texels radial = blur<EFX::RadialBlurEffect>("square", 8);
    // The square alone lights 64 texels.
    EXPECT_GT(litTexels(radial), 64); // grown beyond the 8 x 8 square
    // A tolerance of 2 allows for rounding in the sampled passes.
    EXPECT_LE(asymmetry(radial, false), 2);
    EXPECT_LE(asymmetry(radial, true), 2);

    // Without a twist the spiral is the same zoom; a twist turns it, which
    // keeps the half-turn symmetry of a centred square but not the mirror.
    EXPECT_LE(largestDifference(blur<EFX::SpiralBlurEffect>("square", 8), radial), 1);
    const Texels twisted = blur<EFX::SpiralBlurEffect>("square", 8, 30.0f);
    EXPECT_GT(largestDifference(twisted, radial), 20);
    EXPECT_LE(asymmetry(twisted, true), 2);
    EXPECT_GT(asymmetry(twisted, false), 20);
}

TEST_F(BlurEffects, MissingSourceOrNonInternalDestinationDrawsNothing)
{
    const Texels untouched = readTexture(*target, kSize, kSize);
    EXPECT_EQ(blur<EFX::BoxBlurEffect>("no such texture", 4), untouched);
    EXPECT_EQ(blur<EFX::RadialBlurEffect>("", 4), untouched);

    // A depth texture is registered under a name but is not an internal texture, so the effect
    // must refuse it as a destination. Texel (8, 8) of the screen, where the dot lies, must show
    // no red afterwards.
    Ref<Rend::DepthTexture> depth(new Rend::DepthTexture);
    depth->setName("depth");
    Rend::TextureRegistry::instance().add(depth);
    Tree<EFX::SpiralBlurEffect> effect(new EFX::SpiralBlurEffect);
    setVariable(*effect, "Source", std::string("dot"));
    setVariable(*effect, "Destination", std::string("depth"));
    effect->draw(&renderer(), 0.0f);
    EXPECT_EQ(texel(readScreen(), kSize, 8, 8).r, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A drawing mode that sets no blending of its own (23) blends with what was
// last left in the blending: the zoom blurs' (SRC_ALPHA, ONE_MINUS_SRC_ALPHA)
// after their passes, the spline brush's (ONE_MINUS_DST_ALPHA, DST_ALPHA),
// else the (ONE, ZERO) an earlier drawing mode ended with. Half-transparent
// white over the red the blur or brush leaves on the screen.
TEST_F(BlurEffects, ModesThatSetNoBlendingBlendWithWhatTheBlurOrBrushLeft)
{
    const RGBA red = {255, 0, 0, 255};
    addTexture("red", kSize, kSize, solid(kSize, kSize, red));
    // The lambda takes the base TextureBlurEffect tree, so radial and spiral blurs share one setup
    // through the raw pointer each case passes.
    auto zoom = [&](Tree<EFX::TextureBlurEffect> effect, int radius) {
        setVariable(*effect, "Source", std::string("red"));
        setVariable(*effect, "Destination", std::string("target"));
        setVariable(*effect, "Radius", radius);
        effect->createResources();
        effect->draw(&renderer(), 0.0f);
    };
    const struct {
        const char* name;
        std::function<void()> before;
        RGBA expected;
    } cases[] = {
        {"a drawing mode alone", [] {}, {255, 255, 255, 255}},
        {"radial blur", [&] { zoom(new EFX::RadialBlurEffect, 8); }, {255, 128, 128, 255}},
        {"spiral blur", [&] { zoom(new EFX::SpiralBlurEffect, 8); }, {255, 128, 128, 255}},
        {"radial blur without a pass", [&] { zoom(new EFX::RadialBlurEffect, 0); }, {255, 255, 255, 255}},
        {"spline brush",
         [&] {
             Tree<EFX::SplineBrushEffect> brush(new EFX::SplineBrushEffect);
             setVariable(*brush, "Texture", std::string("red"));
             setVariable(*brush, "Brush", std::string("red"));
             setVariable(*brush, "Dissolve", 0.0f); // the picture covers the screen, opaque
             brush->createResources();
             brush->draw(&renderer(), 0.0f);
         },
         red},
    };
    // The effect covers 640 x 480 in plain white at the given alpha, so only the blending decides
    // the colour of the pixel read back.
    auto image = [](int mode, float alpha) {
        Tree<EFX::ImageEffect> effect(new EFX::ImageEffect);
        setVariable(*effect, "DrawMode", mode);
        setVariable(*effect, "Width", 640);
        setVariable(*effect, "Height", 480);
        setVariable(*effect, "Color", Core::Vector4Value(1, 1, 1, alpha));
        effect->createResources();
        return effect;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GLTestContext::startFrame(renderer());
        fillScreen(solid(kSize, kSize, red));
        // Drawing mode 14 runs first in every case, so each case starts from the blending a
        // drawing mode ends with, whatever the previous case left.
        image(14, 1.0f)->draw(&renderer(), 0.0f); // (ZERO, ONE): leaves the red, ends a drawing mode
        c.before();
        image(23, 0.5f)->draw(&renderer(), 0.0f);
        const RGBA got = texel(readScreen(), kSize, 20, 20);
        // Red must match exactly; green and blue get 1 of slack because 127.5 may round either
        // way.
        EXPECT_EQ(got.r, c.expected.r);
        EXPECT_NEAR(got.g, c.expected.g, 1);
        EXPECT_NEAR(got.b, c.expected.b, 1);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}
