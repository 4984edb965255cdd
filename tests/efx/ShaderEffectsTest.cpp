/*
 * Tests the shader-driven post-process effects against the GPU programs in examples/programs. Each
 * test builds textures, registers one or both variants of a program, draws an effect into the
 * window or a destination texture, and checks chosen texels. Effects find their program by file
 * name, and withEachProgram runs one check against the GLSL variant and then the ARB one. The
 * window is kSize square and most textures match it, so texel x, y lines up with pixel x, y, both
 * bottom row first. near() allows 2 either way for rounding in the programs' arithmetic.
 */
#include "PostProcessFixture.h"
#include "Tree.h"
#include "efx/SeparableFilterEffects.h"
#include "efx/ShaderEffects.h"
#include "rend/GLSLProgram.h"
#include "rend/Renderer.h"
#include <GL/glew.h>
#include <cmath>
#include <set>
#include <typeinfo>

using namespace PostProcess;
using Core::Vector2Value;
using Core::Vector4Value;

namespace {

constexpr int kSize = GLTestContext::kWidth; // the window, and so one texel per pixel

struct ShaderEffects : Fixture {
    // Draws the effect once after preparing it and returns the window.
    Texels drawOnce(EFX::Effect& effect)
    {
        // Resources are created after all variables are set, so the effect resolves textures and
        // programs from their final names.
        effect.createResources();
        effect.draw(&renderer(), 0.0f);
        // Every test that draws through here also checks the draw raised no GL error, including
        // draws with missing inputs.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return readScreen();
    }

    // Runs `check` once with the GLSL program and once with its ARB
    // fallback, each registered alone.
    template <class Check>
    void withEachProgram(const std::string& base, Check check)
    {
        // GLSL first, then the ARB fallback, each name built from base.
        for (const std::string& file : {base + ".glsl", base + ".fp"}) {
            SCOPED_TRACE(file);
            Ref<Rend::Program> program = addProgram(file);
            check();
            // Renaming the program away from its file name stops lookups by that name from finding
            // it, so the ARB pass cannot pick up the GLSL program.
            program->name = "\x01retired";
            renderer().setClearColor(0, 0, 0, 1);
            // The window is cleared to opaque black between passes so the second program's output
            // is judged alone.
            renderer().clearBuffers(1);
        }
    }
};

// Red rises with x and green with y, four steps per texel.
Texels gradient(int size)
{
    // Blue is fixed at 128 and alpha at 255; for size 64, red and green run from 0 to 252 in steps
    // of 4.
    Texels texels = solid(size, size, {0, 0, 0, 255});
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            setTexel(texels, size, x, y, {uint8_t(x * 4), uint8_t(y * 4), 128, 255});
    return texels;
}

// Example: near(62, 64) and near(66, 64) hold, near(67, 64) does not.
int near(uint8_t value, int expected) { return std::abs(int(value) - expected) <= 2; }

} // namespace

TEST_F(ShaderEffects, ProgramFilesCompileAndTakeTheirParameters)
{
    struct Case {
        const char* file;
        std::set<std::string> samplers, uniforms;
    };
    // Only GLSL files are listed because only they are cast to GLSLProgram for their parameter
    // lists; the sets must match exactly, with nothing extra or missing.
    const Case cases[] = {
        {"blur.glsl", {"Texture0"}, {"factor", "scale"}},
        {"glow.glsl", {"Texture0"}, {"factor", "color", "scale"}},
        {"displacement.glsl", {"DisplacementMap", "Texture"}, {"TexelSize", "DisplacementScale", "Color"}},
        {"tonemapping.glsl", {"Texture"}, {"Color"}},
        {"pixelate.glsl", {"Texture"}, {"Color", "PixelateSize"}},
        {"posterize.glsl", {"Texture"}, {"Color", "PosterizeLevel"}},
        {"filter-sharpen.glsl", {"Texture"}, {"Color", "TexelSize"}},
        {"filter-edges.glsl", {"Texture"}, {"Color", "TexelSize"}},
        {"filter-emboss.glsl", {"Texture"}, {"Color", "TexelSize"}},
        {"blend-multiply.glsl", {"Texture0", "Texture1"}, {"Color"}},
        {"blend-screen.glsl", {"Texture0", "Texture1"}, {"Color"}},
        {"blend-overlay.glsl", {"Texture0", "Texture1"}, {"Color"}},
        {"blend-difference.glsl", {"Texture0", "Texture1"}, {"Color"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Ref<Rend::Program> program = addProgram(c.file);
        // The static_cast is valid because addProgram makes a GLSLProgram for every name ending in
        // .glsl.
        auto* glsl = static_cast<Rend::GLSLProgram*>(program.get());
        // A nonzero handle is taken as a successfully built program.
        ASSERT_NE(glsl->handle, 0u);
        std::set<std::string> samplers, uniforms;
        for (const auto& entry : glsl->samplers())
            samplers.insert(entry.name);
        for (const auto& entry : glsl->uniforms())
            if (entry.name.compare(0, 3, "gl_") != 0) // the GL's own state
                uniforms.insert(entry.name);
        EXPECT_EQ(samplers, c.samplers);
        EXPECT_EQ(uniforms, c.uniforms);
    }
    // The ARB variants have no parameter lists to compare, so only their handles are checked.
    for (const char* file : {"blur.fp", "glow.fp", "displacement.fp", "tonemapping.fp", "pixelate.fp", "posterize.fp"}) {
        SCOPED_TRACE(file);
        EXPECT_NE(addProgram(file)->handle, 0u);
    }
}

TEST_F(ShaderEffects, PosterizeToTwoLevelsLeavesTwoValuesPerChannel)
{
    addTexture("picture", kSize, kSize, gradient(kSize));
    withEachProgram("posterize", [&] {
        Tree<EFX::PosterizeEffect> effect(new EFX::PosterizeEffect);
        setVariable(*effect, "Texture", std::string("picture"));
        // With two levels every channel must land on 0 or 255.
        setVariable(*effect, "PosterizeLevel", 2.0f);
        const Texels screen = drawOnce(*effect);
        std::set<int> reds, greens;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                reds.insert(texel(screen, kSize, x, y).r);
                greens.insert(texel(screen, kSize, x, y).g);
            }
        EXPECT_EQ(reds, (std::set<int>{0, 255}));
        EXPECT_EQ(greens, (std::set<int>{0, 255}));
        // At x 10 red is 40, low in the range, and goes to 0; at x 50 red is 200 and goes to 255.
        EXPECT_EQ(texel(screen, kSize, 10, 50).r, 0);
        EXPECT_EQ(texel(screen, kSize, 50, 10).r, 255);
    });
}

TEST_F(ShaderEffects, PixelateGivesEachCellOneColour)
{
    addTexture("picture", kSize, kSize, gradient(kSize));
    withEachProgram("pixelate", [&] {
        Tree<EFX::PixelateEffect> effect(new EFX::PixelateEffect);
        setVariable(*effect, "Texture", std::string("picture"));
        setVariable(*effect, "PixelateSize", 4.0f); // 4 x 4 cells of 16 pixels
        const Texels screen = drawOnce(*effect);
        std::set<int> cellReds;
        for (int cell = 0; cell < 4; ++cell) {
            // Cell n on the diagonal spans pixels n * 16 to n * 16 + 15 on both axes, and every
            // pixel there must match the cell's corner.
            const RGBA first = texel(screen, kSize, cell * 16, cell * 16);
            cellReds.insert(first.r);
            for (int y = cell * 16; y < cell * 16 + 16; ++y)
                for (int x = cell * 16; x < cell * 16 + 16; ++x) {
                    ASSERT_EQ(texel(screen, kSize, x, y).r, first.r) << x << "," << y;
                    ASSERT_EQ(texel(screen, kSize, x, y).g, first.g) << x << "," << y;
                }
        }
        // Four different reds show the diagonal cells sample different parts of the gradient.
        EXPECT_EQ(cellReds.size(), 4u);
    });
}

TEST_F(ShaderEffects, TonemappingCurveAndOrientation)
{
    // Bottom half mid grey, top half black. The quad is laid out with y down:
    // the fixed-function (ARB) path shows the picture upside down, our GLSL
    // program reads t upside down to show it upright.
    Texels texels = solid(kSize, kSize, {0, 0, 0, 255});
    for (int y = 0; y < kSize / 2; ++y)
        for (int x = 0; x < kSize; ++x)
            setTexel(texels, kSize, x, y, {128, 128, 128, 255});
    addTexture("picture", kSize, kSize, texels);
    // Expected value of 1 - exp(-2v) for v = 128/255: exp(-1.004) is about 0.366, so 255 * 0.634
    // rounds to 162.
    const int expected = int(std::lround(255.0 * (1.0 - std::exp(-2.0 * 128.0 / 255.0))));
    // Rows 4 and 60 lie well inside the bottom and top halves; the GLSL program shows grey at the
    // bottom, the ARB path at the top.
    const struct { const char* file; int greyRow, blackRow; } cases[] = {
        {"tonemapping.glsl", 4, 60},
        {"tonemapping.fp", 60, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Ref<Rend::Program> program = addProgram(c.file);
        Tree<EFX::TonemappingEffect> effect(new EFX::TonemappingEffect);
        setVariable(*effect, "Texture", std::string("picture"));
        const Texels screen = drawOnce(*effect);
        EXPECT_TRUE(near(texel(screen, kSize, 20, c.greyRow).r, expected)) << int(texel(screen, kSize, 20, c.greyRow).r);
        EXPECT_EQ(texel(screen, kSize, 20, c.blackRow).r, 0);
        // The same renaming as in withEachProgram, so the ARB case cannot find the GLSL program.
        program->name = "\x01retired";
        renderer().setClearColor(0, 0, 0, 1);
        renderer().clearBuffers(1);
    }
}

TEST_F(ShaderEffects, DisplacementMovesTexelsByTheMap)
{
    Texels picture = solid(kSize, kSize, {0, 0, 0, 255});
    // A single white column at x 20 on black.
    for (int y = 0; y < kSize; ++y)
        setTexel(picture, kSize, 20, y, {255, 255, 255, 255});
    addTexture("picture", kSize, kSize, picture);
    // Full red: one whole "Displacement Scale" to the right; green 128: none.
    addTexture("map", kSize, kSize, solid(kSize, kSize, {255, 128, 0, 255}));
    withEachProgram("displacement", [&] {
        Tree<EFX::DisplacementEffect> effect(new EFX::DisplacementEffect);
        setVariable(*effect, "Displacement Map", std::string("map"));
        setVariable(*effect, "Texture", std::string("picture"));
        // A scale of 8 along x with full red makes each pixel sample 8 texels to its right: pixel
        // 12 reads the white column at 20, and pixel 20 reads black at 28.
        setVariable(*effect, "Displacement Scale", Vector2Value(8, 0));
        // Width and Height are given as the picture's size in texels.
        setVariable(*effect, "Width", float(kSize));
        setVariable(*effect, "Height", float(kSize));
        const Texels screen = drawOnce(*effect);
        EXPECT_EQ(texel(screen, kSize, 12, 30).r, 255);
        EXPECT_EQ(texel(screen, kSize, 20, 30).r, 0);
    });
}

TEST_F(ShaderEffects, FilterRunsTheNamedGLSLProgramOnly)
{
    Texels picture = solid(kSize, kSize, {0, 0, 0, 255});
    for (int y = 0; y < kSize; ++y)
        for (int x = kSize / 2; x < kSize; ++x)
            setTexel(picture, kSize, x, y, {255, 255, 255, 255});
    addTexture("picture", kSize, kSize, picture);
    addProgram("filter-edges.glsl");
    // Both kinds are registered so the second half can show the ARB one is passed over.
    addProgram("posterize.fp");

    Tree<EFX::FilterEffect> effect(new EFX::FilterEffect);
    setVariable(*effect, "Texture", std::string("picture"));
    setVariable(*effect, "Filter", std::string("filter-edges.glsl"));
    setVariable(*effect, "Width", float(kSize));
    setVariable(*effect, "Height", float(kSize));
    Texels screen = drawOnce(*effect);
    // The edge filter gives 0 on flat black and flat white; only the boundary column at x 32
    // lights up.
    EXPECT_EQ(texel(screen, kSize, 10, 30).r, 0);
    EXPECT_EQ(texel(screen, kSize, 50, 30).r, 0);
    EXPECT_EQ(texel(screen, kSize, kSize / 2, 30).r, 255);

    // An ARB program is never looked up for a filter.
    renderer().clearBuffers(1);
    Tree<EFX::FilterEffect> arb(new EFX::FilterEffect);
    setVariable(*arb, "Texture", std::string("picture"));
    setVariable(*arb, "Filter", std::string("posterize.fp"));
    screen = drawOnce(*arb);
    // Pixel 50 lies in the white half, so staying black shows posterize.fp was not run as the
    // filter.
    EXPECT_EQ(texel(screen, kSize, 50, 30).r, 0);
}

TEST_F(ShaderEffects, BlendReadsBaseFromTexture0AndDecalFromTexture1)
{
    addTexture("dark", kSize, kSize, solid(kSize, kSize, {64, 64, 64, 255}));
    addTexture("white", kSize, kSize, solid(kSize, kSize, {255, 255, 255, 255}));
    addProgram("blend-overlay.glsl");
    Tree<EFX::BlendEffect> effect(new EFX::BlendEffect);
    setVariable(*effect, "Base", std::string("dark"));
    setVariable(*effect, "Decal", std::string("white"));
    setVariable(*effect, "Blender", std::string("blend-overlay.glsl"));
    setVariable(*effect, "Color", Vector4Value(1, 0.5f, 1, 1));
    // A dark base multiplies: 2 x 64 x 255 / 255; a light one would screen to white.
    const Texels screen = drawOnce(*effect);
    // Red is 2 * 64 * 255 / 255 = 128 times Color's red of 1, and green is 128 times Color's green
    // of 0.5, which is 64, so Color scales the blended result per channel.
    EXPECT_TRUE(near(texel(screen, kSize, 30, 30).r, 128)) << int(texel(screen, kSize, 30, 30).r);
    EXPECT_TRUE(near(texel(screen, kSize, 30, 30).g, 64)) << int(texel(screen, kSize, 30, 30).g);
}

TEST_F(ShaderEffects, BlurSpreadsOnePixelByTheBinomialWeights)
{
    constexpr int size = 32;
    Texels dot = solid(size, size, {0, 0, 0, 255});
    // One white texel at 10, 12 on black; the destination starts at 9 so any untouched texel
    // shows.
    setTexel(dot, size, 10, 12, {255, 255, 255, 255});
    addTexture("dot", size, size, dot);
    Ref<Rend::InternalTexture> blurred = addTexture("blurred", size, size, solid(size, size, {9, 9, 9, 255}));
    withEachProgram("blur", [&] {
        Tree<EFX::BlurEffect> effect(new EFX::BlurEffect);
        setVariable(*effect, "Source", std::string("dot"));
        setVariable(*effect, "Destination", std::string("blurred"));
        drawOnce(*effect);
        const Texels result = readTexture(*blurred, size, size);
        // Weights of 1/4, 1/2, 1/4 on each axis give the centre 255 / 4, about 64, the four direct
        // neighbours 255 / 8, about 32, and a diagonal 255 / 16, about 16.
        EXPECT_TRUE(near(texel(result, size, 10, 12).r, 64)) << int(texel(result, size, 10, 12).r);
        for (auto [x, y] : {std::pair{9, 12}, {11, 12}, {10, 11}, {10, 13}})
            EXPECT_TRUE(near(texel(result, size, x, y).r, 32)) << x << "," << y;
        EXPECT_TRUE(near(texel(result, size, 11, 13).r, 16));
        // Texels two away lie outside the three-tap kernel and read 0, which also shows the 9 fill
        // was overwritten.
        EXPECT_EQ(texel(result, size, 12, 12).r, 0);
        EXPECT_EQ(texel(result, size, 10, 14).r, 0);
    });
}

TEST_F(ShaderEffects, GLSLIsPreferredAndNoProgramDrawsNothing)
{
    constexpr int size = 16;
    addTexture("source", size, size, solid(size, size, {255, 255, 255, 255}));
    Ref<Rend::InternalTexture> target = addTexture("target", size, size, solid(size, size, {9, 9, 9, 255}));

    Tree<EFX::BlurEffect> none(new EFX::BlurEffect);
    setVariable(*none, "Source", std::string("source"));
    setVariable(*none, "Destination", std::string("target"));
    // With no program registered the effect finds none and leaves the destination and the window
    // untouched.
    const Texels screen = drawOnce(*none);
    EXPECT_FALSE(none->program.found());
    EXPECT_EQ(texel(readTexture(*target, size, size), size, 5, 5).r, 9);
    EXPECT_EQ(texel(screen, kSize, 5, 5).r, 0);

    addProgram("blur.fp");
    // Registered ARB first, so the choice of GLSL does not come from GLSL having been registered
    // first.
    addProgram("blur.glsl");
    Tree<EFX::BlurEffect> both(new EFX::BlurEffect);
    setVariable(*both, "Source", std::string("source"));
    setVariable(*both, "Destination", std::string("target"));
    setVariable(*both, "Factor", 0.5f);
    drawOnce(*both);
    EXPECT_TRUE(both->program.isGLSL());
    // A uniform white is unchanged by the blur weights, so only the factor darkens it, to about
    // 255 * 0.25 = 64.
    EXPECT_TRUE(near(texel(readTexture(*target, size, size), size, 5, 5).r, 64));
}

TEST_F(ShaderEffects, GlowRunsItsFirstPassWithMultiplyAndColour)
{
    constexpr int size = 16;
    addTexture("grey", size, size, solid(size, size, {128, 128, 128, 255}));
    Ref<Rend::InternalTexture> target = addTexture("glow", size, size, solid(size, size, {0, 0, 0, 255}));
    withEachProgram("glow", [&] {
        Tree<EFX::GlowEffect> effect(new EFX::GlowEffect);
        setVariable(*effect, "Source", std::string("grey"));
        setVariable(*effect, "Destination", std::string("glow"));
        setVariable(*effect, "Multiply", 2.0f);
        setVariable(*effect, "Color", Vector4Value(0.25f, 0.25f, 0.25f, 0));
        setVariable(*effect, "Factor", 0.5f);
        drawOnce(*effect);
        // Horizontal: 2 x 128 - 64 = 192; vertical: 192 x 0.5, no threshold.
        const RGBA centre = texel(readTexture(*target, size, size), size, 8, 8);
        EXPECT_TRUE(near(centre.r, 96)) << int(centre.r);
    });
}

// Every iteration a show asks for runs, far past what a blur needs: 100 in
// one draw are 50 and 50 more from the result. A factor below 1 darkens the
// grey by about 1% a pass, so a draw that stopped short would show it.
TEST_F(ShaderEffects, EveryIterationRuns)
{
    constexpr int size = 16;
    addTexture("grey", size, size, solid(size, size, {255, 255, 255, 255}));
    Ref<Rend::InternalTexture> target = addTexture("target", size, size, solid(size, size, {0, 0, 0, 255}));
    addProgram("blur.glsl");
    auto blur = [&](const char* source, int iterations) {
        Tree<EFX::BlurEffect> effect(new EFX::BlurEffect);
        setVariable(*effect, "Source", std::string(source));
        setVariable(*effect, "Destination", std::string("target"));
        setVariable(*effect, "Factor", 0.99f);
        setVariable(*effect, "Iterations", iterations);
        drawOnce(*effect);
        return readTexture(*target, size, size);
    };
    // 100 iterations in one draw give the reference result.
    const Texels hundred = blur("grey", 100);
    // 64 iterations must differ, so a count beyond 64 is not cut short.
    EXPECT_NE(hundred, blur("grey", 64));
    blur("grey", 50);
    // 50 iterations into target, then 50 more from target into itself, must equal 100 in one draw.
    EXPECT_EQ(blur("target", 50), hundred);
}

TEST_F(ShaderEffects, TwoPassModeDrawsTheQuadTwiceThroughTheProgram)
{
    // The test fails outright if the blend min/max and subtract extensions are absent.
    ASSERT_TRUE(GLEW_EXT_blend_minmax && GLEW_EXT_blend_subtract);
    addTexture("grey", kSize, kSize, solid(kSize, kSize, {64, 64, 64, 255}));
    addProgram("tonemapping.glsl");
    // The window is pre-filled with mid grey as the destination colour.
    renderer().setClearColor(0.5f, 0.5f, 0.5f, 1);
    renderer().clearBuffers(1);
    Tree<EFX::TonemappingEffect> effect(new EFX::TonemappingEffect);
    setVariable(*effect, "Texture", std::string("grey"));
    setVariable(*effect, "DrawMode", 6); // screen
    const Texels screen = drawOnce(*effect);
    // dst (1 - src) then + src, with src the program's output both times.
    const double source = 1.0 - std::exp(-2.0 * 64.0 / 255.0);
    const double destination = 128.0 / 255.0;
    // source = 1 - exp(-2 * 64/255), about 0.395, and destination about 0.502, so 0.502 * 0.605 +
    // 0.395 is about 0.699, which gives 178.
    const int expected = int(std::lround(255.0 * (destination * (1.0 - source) + source)));
    EXPECT_TRUE(near(texel(screen, kSize, 30, 30).r, expected)) << int(texel(screen, kSize, 30, 30).r) << " vs "
                                                                << expected;
}

TEST_F(ShaderEffects, MissingTexturesOrProgramsDrawNothing)
{
    addTexture("picture", kSize, kSize, solid(kSize, kSize, {255, 255, 255, 255}));
    for (const char* file : {"displacement.glsl", "tonemapping.glsl", "pixelate.glsl", "posterize.glsl",
                             "filter-sharpen.glsl", "blend-screen.glsl"})
        addProgram(file);
    // Each effect lacks one texture (or its program) and must leave the
    // black window alone without a GL error.
    Tree<EFX::DisplacementEffect> displacement(new EFX::DisplacementEffect);
    setVariable(*displacement, "Texture", std::string("picture"));
    Tree<EFX::TonemappingEffect> tonemapping(new EFX::TonemappingEffect);
    Tree<EFX::PixelateEffect> pixelate(new EFX::PixelateEffect);
    setVariable(*pixelate, "Texture", std::string("unknown"));
    Tree<EFX::FilterEffect> filter(new EFX::FilterEffect);
    setVariable(*filter, "Texture", std::string("picture"));
    setVariable(*filter, "Filter", std::string("no-such-filter.glsl"));
    // Blend has a base and a blender but no decal.
    Tree<EFX::BlendEffect> blend(new EFX::BlendEffect);
    setVariable(*blend, "Base", std::string("picture"));
    setVariable(*blend, "Blender", std::string("blend-screen.glsl"));
    // No blur program is registered, so the blur has its textures but no program.
    Tree<EFX::BlurEffect> blur(new EFX::BlurEffect);
    setVariable(*blur, "Source", std::string("picture"));
    setVariable(*blur, "Destination", std::string("picture"));
    Tree<EFX::GlowEffect> glow(new EFX::GlowEffect);
    // The glow program is registered before drawOnce creates resources, but the effect has no
    // destination.
    addProgram("glow.glsl");
    setVariable(*glow, "Source", std::string("picture"));

    // Each effect is drawn once in turn on the black window; drawOnce also checks for a GL error.
    for (EFX::Effect* effect : std::initializer_list<EFX::Effect*>{
             displacement.get(), tonemapping.get(), pixelate.get(), filter.get(), blend.get(), blur.get(), glow.get()}) {
        const Texels screen = drawOnce(*effect);
        // typeid names the class of the effect that drew into the window.
        EXPECT_EQ(texel(screen, kSize, 30, 30).r, 0) << typeid(*effect).name();
    }
}
