/*
 * Tests the render-target effect, which redirects drawing to a named target and clears chosen
 * buffers, and the copy-texture effect, which copies a window rectangle into a named texture. The
 * RenderTargets fixture creates an off-screen target through the renderer and registers a texture
 * over it, and builds target effects from a target name and clear mask with their resources
 * already created. All drawing goes through one renderer in sequence, so a switch to a target must
 * come before the drawing meant for it and a switch back to "screen" after it.
 */
#include "PostProcessFixture.h"
#include "Tree.h"
#include "efx/CopyTextureEffect.h"
#include "efx/ImageEffect.h"
#include "efx/RenderTargetEffect.h"
#include "platform/PBufferFBO.h"
#include "rend/Registries.h"
#include "rend/Renderer.h"
#include <GL/glew.h>

using namespace PostProcess;
using Core::Vector2Value;
using Core::Vector4Value;

namespace {

// The window's width, used for both sides of the square picture in the copy test.
constexpr int kSize = GLTestContext::kWidth;

struct RenderTargets : Fixture {
    Ref<Rend::PBufferTexture> addRenderTarget(const std::string& name, int size)
    {
        Ref<Rend::PBuffer> buffer = renderer().createRenderTarget(name, size, size, 0);
        Ref<Rend::PBufferTexture> texture(new Rend::PBufferTexture);
        // The texture wraps the target's buffer; registering it lets the target's name resolve to
        // this texture, as the first test checks.
        texture->setPBuffer(buffer);
        Rend::TextureRegistry::instance().add(texture);
        return texture;
    }

    Tree<EFX::RenderTargetEffect> targetEffect(const std::string& target, int clearMask)
    {
        Tree<EFX::RenderTargetEffect> effect(new EFX::RenderTargetEffect);
        setVariable(*effect, "RenderTarget", target);
        setVariable(*effect, "ClearMask", clearMask);
        // Created after both variables are set, so the effect resolves the target from the name
        // given here.
        effect->createResources();
        return effect;
    }
};

} // namespace

TEST_F(RenderTargets, OffScreenTargetReceivesTheDrawingAndServesAsTexture)
{
    // The off-screen path is tested only with framebuffer objects; without them the test is
    // skipped.
    if (!Rend::PBufferFBO::supported())
        GTEST_SKIP() << "no framebuffer objects";
    Ref<Rend::PBufferTexture> texture = addRenderTarget("offscreen", 32);
    // Mask 1 clears the target's colour buffer to the Color set below, so the target starts blue.
    Tree<EFX::RenderTargetEffect> offscreen = targetEffect("offscreen", 1);
    setVariable(*offscreen, "Color", Vector4Value(0, 0, 1, 1));
    Tree<EFX::ImageEffect> image(new EFX::ImageEffect); // white, the middle half of the frame

    // Order matters: switch to the target, draw the image into it, then switch back to the screen.
    offscreen->draw(&renderer(), 0.0f);
    image->draw(&renderer(), 0.0f);
    targetEffect("screen", 0)->draw(&renderer(), 0.0f);

    // The window saw none of it; clear mask 0 only switched back.
    EXPECT_EQ(GLTestContext::readPixel(2, 2).b, 0);
    // The window stays black both at the corner and in the middle, where the image would have
    // landed.
    EXPECT_EQ(GLTestContext::readPixel(32, 32).r, 0);
    // The framebuffer object behind the target holds the drawn texels, and its colour texture is
    // read directly.
    auto* buffer = dynamic_cast<Rend::PBufferFBO*>(texture->pbuffer().get());
    ASSERT_TRUE(buffer && buffer->created());
    const Texels inside = readTexture(buffer->texture(), 32, 32);
    // Texel 1, 1 lies outside the image's middle half and keeps the blue clear colour; 16, 16 lies
    // inside and is white.
    EXPECT_EQ(texel(inside, 32, 1, 1).b, 255);
    EXPECT_EQ(texel(inside, 32, 1, 1).r, 0);
    EXPECT_EQ(texel(inside, 32, 16, 16).r, 255);

    // Drawn full-frame through the texture registry under the target's name.
    Tree<EFX::ImageEffect> show(new EFX::ImageEffect);
    setVariable(*show, "Texture", std::string("offscreen"));
    // Width and height equal to the 640 x 480 frame make the image cover the whole window rather
    // than its middle half.
    setVariable(*show, "Width", 640);
    setVariable(*show, "Height", 480);
    show->createResources();
    // createResources resolves the name through the registry to the very texture registered above.
    ASSERT_EQ(show->texture.get(), texture.get());
    show->draw(&renderer(), 0.0f);
    // The window now shows the target's content: the blue border at the corner and the white
    // centre.
    EXPECT_EQ(GLTestContext::readPixel(2, 2).b, 255);
    EXPECT_EQ(GLTestContext::readPixel(32, 32).r, 255);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderTargets, ClearMaskChoosesTheBuffersAndClearValues)
{
    // Mask 3 takes the colour bit and the depth bit; the test expects all four clear values below
    // to be adopted.
    Tree<EFX::RenderTargetEffect> clear = targetEffect("screen", 3);
    setVariable(*clear, "Color", Vector4Value(0, 1, 0, 1));
    setVariable(*clear, "Depth", 0.25f);
    setVariable(*clear, "Stencil", 5);
    setVariable(*clear, "Accum", Vector4Value(0.5f, 0, 0, 1));
    renderer().setClearDepth(1);
    // The depth buffer is first cleared to 1, so reading 0.25 afterwards shows the effect's clear
    // reached it.
    renderer().clearBuffers(2);
    clear->draw(&renderer(), 0.0f);
    EXPECT_EQ(GLTestContext::readPixel(10, 10).g, 255);
    float depth = 0;
    glReadPixels(10, 10, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_NEAR(depth, 0.25f, 1e-3f);
    // Stencil and accum are checked through the renderer's stored clear values, not by reading
    // those buffers.
    EXPECT_EQ(renderer().clearStencil(), 5);
    EXPECT_EQ(renderer().clearAccum()[0], 0.5f);

    // Mask 0: the clear values are left alone and nothing is cleared.
    Tree<EFX::RenderTargetEffect> none = targetEffect("screen", 0);
    setVariable(*none, "Color", Vector4Value(1, 0, 0, 1));
    none->draw(&renderer(), 0.0f);
    // The clear colour keeps the earlier green's red of 0 rather than the new 1, and the window
    // has no red.
    EXPECT_EQ(renderer().clearColor()[0], 0.0f);
    EXPECT_EQ(GLTestContext::readPixel(10, 10).r, 0);
    // targetName reports the name the effect was given.
    EXPECT_EQ(none->targetName(), "screen");
}

TEST_F(RenderTargets, CopyTextureTakesTheRectangleCentredOnThePosition)
{
    // A window whose every pixel is different: red = 4x, green = 4y.
    Texels picture(kSize * kSize * 4);
    // With kSize 64 the largest value is 4 * 63 = 252, which fits in a byte, so every pixel's red
    // and green pair is distinct.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            setTexel(picture, kSize, x, y, {uint8_t(4 * x), uint8_t(4 * y), 0, 255});
    fillScreen(picture);
    // Green at y 7 is 28, confirming the readback is bottom row first like Texels.
    ASSERT_EQ(texel(readScreen(), kSize, 5, 7).g, 28);

    // Starts transparent black, so any texel left unwritten fails the comparisons.
    Ref<Rend::InternalTexture> copy = addTexture("copy", 16, 16, solid(16, 16, {0, 0, 0, 0}));
    struct Case {
        Vector2Value position; // 640 x 480 frame, y down
        int left, bottom;      // window pixels, y up
    };
    // The 640 x 480 frame maps onto the 64 x 64 window with y flipped. Position 320, 240 maps to
    // pixel 32, 32 and the 16 x 16 rectangle centred there starts at 24, 24; 160, 120 maps to 16,
    // 64 - 16 = 48, giving left 8 and bottom 40.
    const Case cases[] = {
        {{320, 240}, 24, 24}, // the centre of the 64 x 64 viewport
        {{160, 120}, 8, 40},  // a quarter in from the top left
    };
    for (const Case& c : cases) {
        Tree<EFX::CopyTextureEffect> effect(new EFX::CopyTextureEffect);
        setVariable(*effect, "Destination", std::string("copy"));
        setVariable(*effect, "Position", c.position);
        effect->draw(&renderer(), 0.0f);
        const Texels copied = readTexture(*copy, 16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Each copied texel must carry its source pixel's coordinates: red 4 * (left + x),
                // green 4 * (bottom + y).
                ASSERT_EQ(texel(copied, 16, x, y).r, 4 * (c.left + x)) << c.left << ": " << x << "," << y;
                ASSERT_EQ(texel(copied, 16, x, y).g, 4 * (c.bottom + y)) << c.bottom << ": " << x << "," << y;
            }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
