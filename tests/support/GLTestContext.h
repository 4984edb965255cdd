#pragma once
// One hidden window with a compatibility-profile GL context, shared by all
// tests of a test program. Usage:
//
//   class MyGLTest : public GLTestContext::Fixture {};
//   TEST_F(MyGLTest, Something) { renderer().clearBuffers(7); ... }
//
// The fixture skips the test when no display is available (run the suite
// under xvfb-run), makes the shared context current, points
// Rend::currentRenderer at it and brings the GL back to the per-frame
// defaults (see Fixture::SetUp) before each test.
#include "rend/Renderer.h"
#include <gtest/gtest.h>
#include <string>

namespace GLTestContext {

constexpr int kWidth = 64;
constexpr int kHeight = 64;

// The shared renderer (kWidth x kHeight, hidden), created on first use;
// null when the window or context cannot be made (the reason is in error()).
Rend::Renderer* renderer();
const std::string& error();

// The colour-buffer pixel at (x, y) as RGBA bytes (bottom-left origin).
struct Pixel {
    unsigned char r, g, b, a;
};
Pixel readPixel(int x, int y);

// What the player does at the start of every frame: stateMask = 0x3fff,
// clear values (0,0,0,1)/1/0, full viewport, identity matrices,
// resetStates(), colour and stencil masks open, and the colour, depth and
// stencil buffers cleared.
void startFrame(Rend::Renderer& renderer);

// A white quad over the whole viewport (identity matrices), texture
// coordinate (0, 0) at the bottom left and (1, 1) at the top right.
void drawViewportQuad();

class Fixture : public ::testing::Test {
protected:
    // Skips without a context; otherwise startFrame() and no GL error
    // pending or latched.
    void SetUp() override;
    // Lets the renderer drop what the test made through it (programs,
    // render targets, lights, bound textures), as the player does when it
    // unloads a show, so that the next test finds none of it by name.
    void TearDown() override;
    Rend::Renderer& renderer() { return *renderer_; }

private:
    Rend::Renderer* renderer_ = nullptr;
};

} // namespace GLTestContext
