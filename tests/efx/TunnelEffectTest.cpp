// The tunnel: the tube it builds, how the update reshapes it, and what its
// drawing shows and leaves behind.
#include "Tree.h"
#include "PostProcessFixture.h"
#include "efx/TunnelEffect.h"
#include "rend/Registries.h"
#include "rend/Renderer.h"
#include <GL/glew.h>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

// Counts every allocation of the program, so that a test can show that a
// stretch of code makes none.
namespace {
std::atomic<long> allocationCount{0};
} // namespace

// Out of line, so that the compiler does not pair inlined frees with the
// standard operator new and warn.
__attribute__((noinline)) void* operator new(std::size_t size)
{
    ++allocationCount;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
// The nothrow form too (std::stable_sort's scratch buffer uses it): left to
// the runtime, it would pair a foreign allocation with the free below.
__attribute__((noinline)) void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    ++allocationCount;
    return std::malloc(size ? size : 1);
}
__attribute__((noinline)) void operator delete(void* memory) noexcept { std::free(memory); }
__attribute__((noinline)) void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

using namespace PostProcess;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double kTwoPi = 6.283185307179586;

// A tunnel with a texture to find, built with `rows` x `cols` vertices.
Tree<EFX::TunnelEffect> tunnel(int rows, int cols, const std::string& textureName = "tube")
{
    Tree<EFX::TunnelEffect> effect(new EFX::TunnelEffect);
    setVariable(*effect, "Rows", rows);
    setVariable(*effect, "Cols", cols);
    setVariable(*effect, "Texture", textureName);
    effect->createResources();
    return effect;
}

// The textures only need to be found: the tests without GL register one
// that never reaches the GL.
struct TunnelGeometry : testing::Test {
    void SetUp() override
    {
        Rend::TextureRegistry::instance().clear();
        Ref<Rend::InternalTexture> texture(new Rend::InternalTexture);
        texture->setName("tube");
        Rend::TextureRegistry::instance().add(texture);
    }
    void TearDown() override { Rend::TextureRegistry::instance().clear(); }
};

} // namespace

TEST_F(TunnelGeometry, QuadsJoinNeighbouringRingsAndCloseEachRing)
{
    auto effect = tunnel(3, 4);
    const std::vector<uint32_t> expected = {
        0, 4, 5, 1, 1, 5, 6, 2, 2, 6, 7, 3, 3, 7, 4, 0,   // ring 0 to 1; the last quad joins column 3 to 0
        4, 8, 9, 5, 5, 9, 10, 6, 6, 10, 11, 7, 7, 11, 8, 4, // ring 1 to 2
    };
    EXPECT_EQ(effect->tubeIndices, expected);
}

TEST_F(TunnelGeometry, RingsStepAlongTheLengthAndFadeWithDistance)
{
    auto effect = tunnel(64, 8);
    ASSERT_EQ(effect->tubeVertices.size(), 64u * 8u);
    const struct {
        int ring, column;
    } cases[] = {{0, 0}, {0, 3}, {1, 0}, {32, 5}, {63, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "ring " << c.ring << ", column " << c.column);
        const EFX::TunnelVertex& v = effect->tubeVertices[size_t(c.ring * 8 + c.column)];
        const double angle = kTwoPi * c.column / 8;
        EXPECT_NEAR(v.x, 10 * std::cos(angle), 1e-5);
        EXPECT_NEAR(v.y, 10 * std::sin(angle), 1e-5);
        EXPECT_NEAR(v.z, 100.0 * c.ring / 64, 1e-4);
        EXPECT_EQ(v.ny, 1.0f);
        EXPECT_NEAR(v.u, c.column / 8.0, 1e-6);
        EXPECT_NEAR(v.v, c.ring / 64.0 + 0.5, 1e-6);
        EXPECT_NEAR(v.a, 1 - c.ring / 64.0, 1e-6);
    }
    EXPECT_NEAR(effect->tubeVertices.back().z, 100.0 * 63 / 64, 1e-4);
}

// Counts are built as asked up to their bounds; without a ring or a
// column there is no tube.
TEST_F(TunnelGeometry, RowAndColumnCountsAreBounded)
{
    const size_t kRings = EFX::kMaxTunnelRings, kColumns = EFX::kMaxTunnelColumns;
    const struct {
        int rows, cols;
        size_t vertices, indices;
    } cases[] = {
        {3, 4, 12, 32},
        {1, 4, 4, 0},
        {0, 4, 0, 0},
        {-3, 4, 0, 0},
        {4, 0, 0, 0},
        {INT_MIN, INT_MIN, 0, 0},
        {1 << 30, 2, kRings * 2, 2 * (kRings - 1) * 4},
        {2, INT_MAX, 2 * kColumns, kColumns * 4},
    };
    for (const auto& c : cases) {
        auto effect = tunnel(c.rows, c.cols);
        EXPECT_EQ(effect->tubeVertices.size(), c.vertices) << c.rows << " x " << c.cols;
        EXPECT_EQ(effect->tubeIndices.size(), c.indices) << c.rows << " x " << c.cols;
        effect->update(1.5f);
    }
}

TEST_F(TunnelGeometry, MakingResourcesAgainRebuildsTheSameTube)
{
    auto effect = tunnel(6, 5);
    effect->createResources();
    EXPECT_EQ(effect->tubeVertices.size(), 30u);
    EXPECT_EQ(effect->tubeIndices.size(), 5u * 5u * 4u);
    effect->destroyResources();
    EXPECT_TRUE(effect->tubeVertices.empty());
    EXPECT_TRUE(effect->tubeIndices.empty());
}

TEST_F(TunnelGeometry, WithoutItsTextureThereIsNoTubeToUpdate)
{
    auto effect = tunnel(4, 4, "no such texture");
    EXPECT_TRUE(effect->tubeVertices.empty());
    EXPECT_TRUE(effect->tubeIndices.empty());
    effect->update(1);
    EXPECT_TRUE(effect->tubeVertices.empty());
}

// Without waves the tube is a cylinder of radius 10, turned as a whole by
// 2 pi cos^2(t / 8) and twisted by 4 pi over its length, with its normals
// along the axis.
TEST_F(TunnelGeometry, WithoutWavesTheTubeIsATwistedCylinder)
{
    const int rows = 16, cols = 8;
    auto effect = tunnel(rows, cols);
    setVariable(*effect, "Linear Amplitude", 0.0f);
    setVariable(*effect, "Circular Amplitude", 0.0f);
    setVariable(*effect, "Speed", 2.0f);
    for (float t : {0.0f, 1.0f, 6.2831855f, 20.0f}) {
        SCOPED_TRACE(t);
        effect->update(t);
        // "Param 3" (0.5) x "Speed" turns every column by 2 pi x 1.
        const double whole = kTwoPi * std::pow(std::cos(t * 0.125), 2) + kTwoPi * 0.5 * 2;
        for (int j = 0; j < rows; ++j) {
            for (int i = 0; i < cols; ++i) {
                const EFX::TunnelVertex& v = effect->tubeVertices[size_t(j * cols + i)];
                const double angle = whole + 2 * kTwoPi * j / rows + kTwoPi * i / cols;
                ASSERT_NEAR(v.x, 10 * std::cos(angle), 1e-3) << j << ", " << i;
                ASSERT_NEAR(v.y, 10 * std::sin(angle), 1e-3) << j << ", " << i;
                ASSERT_NEAR(v.nx, 0, 1e-6);
                ASSERT_NEAR(v.ny, 0, 1e-6);
                ASSERT_NEAR(v.nz, 1, 1e-6);
            }
        }
    }
}

TEST_F(TunnelGeometry, UpdateStoresTheParametersAndMovesTheTextureCoordinates)
{
    auto effect = tunnel(4, 4);
    setVariable(*effect, "Speed", 3.0f);
    setVariable(*effect, "Param 5", 0.25f);
    setVariable(*effect, "Param 6", -0.5f);
    effect->update(2);
    const float expected[6] = {0.3f, 1.2f, 1.5f, 1.8f, 0.25f, -0.5f};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(effect->tunnelParams[i], expected[i], 1e-6f) << i;
    const EFX::TunnelVertex& v = effect->tubeVertices[size_t(2 * 4 + 1)];
    EXPECT_NEAR(v.u, 0.25f + 0.25f, 1e-6f);
    EXPECT_NEAR(v.v, 0.5f + 0.5f - 0.5f, 1e-6f);
}

// At "Speed" 0 (and wherever the circular wave's centre falls on a vertex)
// the circular wave has no direction; its part of the normal is zero.
TEST_F(TunnelGeometry, NoVertexTurnsNaN)
{
    const struct {
        float speed, param3, param4;
    } cases[] = {{0, 0.5f, 0.6f}, {1, 0, 0}, {1, 0.5f, 0.6f}};
    for (const auto& c : cases) {
        auto effect = tunnel(8, 8);
        setVariable(*effect, "Speed", c.speed);
        setVariable(*effect, "Param 3", c.param3);
        setVariable(*effect, "Param 4", c.param4);
        for (float t : {0.0f, 1.3f}) {
            effect->update(t);
            for (const EFX::TunnelVertex& v : effect->tubeVertices) {
                const float fields[] = {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v};
                for (float field : fields)
                    ASSERT_TRUE(std::isfinite(field)) << "speed " << c.speed << " at " << t;
            }
        }
    }
}

TEST_F(TunnelGeometry, UpdateAllocatesNothing)
{
    auto effect = tunnel(64, 64);
    effect->update(0.5f);
    const long before = allocationCount.load();
    for (int frame = 0; frame < 10; ++frame)
        effect->update(1.0f + 0.02f * float(frame));
    EXPECT_EQ(allocationCount.load() - before, 0);
}

namespace {

constexpr int kSize = GLTestContext::kWidth;

// The tube's texture: red in its lower half (t below 0.5), green in its
// upper half, clamped, with nearest filtering.
struct TunnelDrawing : Fixture {
    void SetUp() override
    {
        Fixture::SetUp();
        if (IsSkipped())
            return;
        Texels halves = solid(2, 2, {255, 0, 0, 255});
        setTexel(halves, 2, 0, 1, {0, 255, 0, 255});
        setTexel(halves, 2, 1, 1, {0, 255, 0, 255});
        texture = addTexture("tube", 2, 2, halves);
        glBindTexture(GL_TEXTURE_2D, texture->glName);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    // Pixels drawn as mostly red and mostly green.
    struct Colours {
        int red = 0, green = 0;
    };
    Colours drawAt(EFX::TunnelEffect& effect, float time)
    {
        effect.update(time);
        effect.draw(&renderer(), time);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        Colours seen;
        const Texels screen = readScreen();
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const RGBA p = texel(screen, kSize, x, y);
                seen.red += p.r > 60 && p.g < 20;
                seen.green += p.g > 60 && p.r < 20;
            }
        }
        return seen;
    }

    GLint wrapT()
    {
        GLint wrap = 0;
        glBindTexture(GL_TEXTURE_2D, texture->glName);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap);
        glBindTexture(GL_TEXTURE_2D, 0);
        return wrap;
    }

    Ref<Rend::InternalTexture> texture;
};

} // namespace

// The texture's t runs from 0.5 at the first ring to nearly 1.5 at the
// last: repeated, the far half of the tube shows the texture's red lower
// half again. The texture's own wrap comes back afterwards.
TEST_F(TunnelDrawing, TheTextureRepeatsAlongTheTubeForTheDraw)
{
    auto effect = tunnel(64, 64);
    setVariable(*effect, "DrawMode", 0);
    const Colours seen = drawAt(*effect, 0.7f);
    EXPECT_GT(seen.green, 100);
    EXPECT_GT(seen.red, 20);
    EXPECT_EQ(wrapT(), GL_CLAMP_TO_EDGE);
}

TEST_F(TunnelDrawing, AFarPlaneAtOrBeforeTheNearPlaneDrawsNothing)
{
    const struct {
        float length;
        bool drawn;
    } cases[] = {{100, true}, {30, true}, {0.05f, false}, {0, false}, {-10, false}, {kNaN, false}};
    for (const auto& c : cases) {
        auto effect = tunnel(16, 16);
        setVariable(*effect, "Length", c.length);
        GLTestContext::startFrame(renderer());
        const Colours seen = drawAt(*effect, 0.7f);
        EXPECT_EQ(seen.red + seen.green > 0, c.drawn) << "Length " << c.length;
    }
}

// The depth buffer holds the nearest depth: what tests depth draws nothing.
// The caller's depth test is off; drawing mode 9 keeps it so.
TEST_F(TunnelDrawing, OnlyTheAdditiveModeDrawsWithoutDepthTest)
{
    const struct {
        int mode;
        bool drawn;
    } cases[] = {{1, false}, {0, false}, {9, true}};
    for (const auto& c : cases) {
        auto effect = tunnel(32, 32);
        setVariable(*effect, "DrawMode", c.mode);
        GLTestContext::startFrame(renderer());
        glClearDepth(0);
        glClear(GL_DEPTH_BUFFER_BIT);
        glClearDepth(1);
        glDisable(GL_DEPTH_TEST);
        const Colours seen = drawAt(*effect, 0.7f);
        EXPECT_EQ(seen.red + seen.green > 0, c.drawn) << "mode " << c.mode;
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST)) << "mode " << c.mode;
    }
}

TEST_F(TunnelDrawing, TheViewLooksDownTheTubeUnlessTurnedAround)
{
    const struct {
        float rotation;
        bool drawn;
    } cases[] = {{0, true}, {180, false}};
    for (const auto& c : cases) {
        auto effect = tunnel(32, 32);
        setVariable(*effect, "Rotation", c.rotation);
        GLTestContext::startFrame(renderer());
        const Colours seen = drawAt(*effect, 0.7f);
        EXPECT_EQ(seen.red + seen.green > 0, c.drawn) << "rotation " << c.rotation;
    }
}
