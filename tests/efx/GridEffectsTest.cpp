// The grid distortions: the diffusion warps, the distort jitter, the
// deformer's stamps and the flying blocks; what they draw of a picture, and
// counts from a show that are absent, negative or far too large.
#include "Tree.h"
#include "PostProcessFixture.h"
#include "core/Random.h"
#include "efx/GridEffects.h"
#include "rend/Renderer.h"
#include <GL/glew.h>
#include <cmath>
#include <limits>

using namespace PostProcess;
using Core::Vector2Value;
using Core::Vector4Value;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Point (3, 11) of a 16-cell mesh with scale (1.2, 0.8) under each warp.
TEST(DiffusionWarps, TexCoordsOfEachWarpType)
{
    const struct {
        int type;
        float u, v;
    } cases[] = {
        {0, 0.200000f, 0.733333f},   {1, 0.212000f, 0.741333f},   {2, 0.194000f, 0.735733f},
        {3, 0.238108f, 0.568235f},   {4, 0.039489f, 0.582673f},   {5, 0.164559f, 0.651609f},
        {6, 0.143503f, 0.674695f},   {7, 0.225936f, 0.730066f},   {8, -0.829774f, -0.270229f},
        {9, 0.824896f, 0.318393f},   {10, 0.137395f, 0.752415f},  {11, 0.200000f, 0.733333f},
        {-1, 0.200000f, 0.733333f},
    };
    for (const auto& c : cases) {
        const EFX::TexCoord t = EFX::diffusionTexCoord(c.type, 16, 3, 11, 1.2f, 0.8f);
        EXPECT_NEAR(t.u, c.u, 2e-5f) << "type " << c.type;
        EXPECT_NEAR(t.v, c.v, 2e-5f) << "type " << c.type;
    }
}

// A mesh of one cell divides by 1 instead of 0; the swirl of type 4, whose
// step would divide by 0 there, leaves the mesh as it is.
TEST(DiffusionWarps, MeshOfOneCellStaysFinite)
{
    for (int type = 0; type <= 10; ++type)
        for (int i = 0; i <= 1; ++i)
            for (int j = 0; j <= 1; ++j) {
                const EFX::TexCoord t = EFX::diffusionTexCoord(type, 1, i, j, 1, 1);
                EXPECT_TRUE(std::isfinite(t.u) && std::isfinite(t.v)) << type << " at " << i << ", " << j;
                if (type == 0 || type == 4) {
                    EXPECT_EQ(t.u, float(i));
                    EXPECT_EQ(t.v, float(j));
                }
            }
}

// Every frame starts afresh: the same time gives the same mesh, and the
// scale is the one at the frame's time.
TEST(DiffusionWarps, TheMeshIsRecomputedFromScratchEachFrame)
{
    Tree<EFX::DiffusionEffect> effect(new EFX::DiffusionEffect);
    setVariable(*effect, "Type", 1);
    setVariable(*effect, "Scale", Vector2Value(1.2f, 0.8f));
    effect->createResources();
    ASSERT_EQ(effect->texCoordGrid.size(), 17u * 17u);
    effect->warp(0);
    const std::vector<EFX::TexCoord> first = effect->texCoordGrid;
    effect->warp(3);
    effect->warp(3);
    const EFX::TexCoord& point = effect->texCoordGrid[3 * 17 + 11];
    EXPECT_NEAR(point.u, 0.212f, 1e-6f);
    EXPECT_NEAR(point.v, 0.741333f, 1e-6f);
    for (size_t k = 0; k < first.size(); ++k)
        ASSERT_TRUE(first[k].u == effect->texCoordGrid[k].u && first[k].v == effect->texCoordGrid[k].v) << k;
}

TEST(BlocksEffect, WithoutRandomnessEachTileFliesItsDistanceAwayFromThePosition)
{
    Tree<EFX::BlocksEffect> effect(new EFX::BlocksEffect);
    setVariable(*effect, "Rows", 4);
    setVariable(*effect, "Cols", 5);
    setVariable(*effect, "Randomness", 0.0f);
    setVariable(*effect, "Distance", 0.5f);
    setVariable(*effect, "Angle", 90.0f);
    effect->createResources();
    ASSERT_EQ(effect->blocks.size(), 20u);
    EXPECT_FLOAT_EQ(effect->halfWidth, 0.1f);
    EXPECT_FLOAT_EQ(effect->halfHeight, 0.125f);
    const float px = 0.3f, py = 0.6f;
    for (const EFX::Block& block : effect->blocks) {
        EXPECT_EQ(block.distance, 0.5f);
        EXPECT_GE(block.angle, 0.0f);
        EXPECT_LE(block.angle, 90.0f);
        for (float closure : {0.0f, 0.5f, 1.0f}) {
            const EFX::BlockPlace place = EFX::blockPlace(block, closure, px, py);
            const float away = std::hypot(block.x - px, block.y - py);
            // Straight out along the line from the position through the centre.
            EXPECT_NEAR(std::hypot(place.x - px, place.y - py), away + closure * 0.5f, 1e-5f);
            EXPECT_NEAR((place.x - block.x) * (block.y - py) - (place.y - block.y) * (block.x - px), 0, 1e-6f);
            EXPECT_FLOAT_EQ(place.degrees, closure * block.angle);
        }
    }
    // The tile centred on the position turns but stays.
    const EFX::Block& centre = effect->blocks[0];
    const EFX::BlockPlace still = EFX::blockPlace(centre, 1, centre.x, centre.y);
    EXPECT_EQ(still.x, centre.x);
    EXPECT_EQ(still.y, centre.y);
    EXPECT_EQ(still.degrees, centre.angle);
}

EFX::DeformerEffect* deformerOver(Ref<EFX::DeformerEffect>& effect, float start, float end)
{
    effect = Ref<EFX::DeformerEffect>(new EFX::DeformerEffect);
    effect->startTime = start;
    effect->endTime = end;
    return effect.get();
}

TEST(DeformerEffect, StampsFollowTheSegmentRateAndLiveUntilTheEndWithoutADuration)
{
    Tree<EFX::DeformerEffect> held;
    EFX::DeformerEffect& effect = *deformerOver(held, 3, 5);
    effect.createResources();
    effect.createResources(); // as when a show loads: no doubling
    ASSERT_EQ(effect.stamps.size(), 32u);
    for (size_t k = 0; k < 32; ++k) {
        const EFX::DeformerStamp& stamp = effect.stamps[k];
        EXPECT_NEAR(stamp.stampTime, 3 + float(k) / 16, 1e-5f);
        EXPECT_NEAR(stamp.stampTime + stamp.duration, 5, 1e-5f) << k;
        EXPECT_TRUE(stamp.liveAt(stamp.stampTime));
        EXPECT_TRUE(stamp.liveAt(5));
        for (const EFX::TexCoord& offset : stamp.offsets)
            ASSERT_TRUE(offset.u == 0 && offset.v == 0) << "operator 0 moves nothing";
    }
    setVariable(effect, "Duration", 0.5f);
    EXPECT_TRUE(effect.stamps[4].liveAt(effect.stamps[4].stampTime + 0.5f));
    EXPECT_FALSE(effect.stamps[4].liveAt(effect.stamps[4].stampTime + 0.51f));
    EFX::DeformerStamp negative;
    negative.duration = -0.1f;
    EXPECT_FALSE(negative.liveAt(0));
}

// One stamp pushing along the radius on an 8 x 8 mesh: the point at the
// brush's centre and the points on its rim stay, the point halfway moves
// by (dx, dy) x sin(1 - dist / R) x pressure while the stamp lives.
TEST(DeformerEffect, LiveStampsAreAddedOntoTheMesh)
{
    Tree<EFX::DeformerEffect> held;
    EFX::DeformerEffect& effect = *deformerOver(held, 0, 1);
    effect.texture = Ref<Rend::Texture>(new Rend::InternalTexture);
    setVariable(effect, "Rows", 8);
    setVariable(effect, "Cols", 8);
    setVariable(effect, "Segments", 1.0f);
    setVariable(effect, "Operator", 2);
    setVariable(effect, "Radius", 0.25f);
    setVariable(effect, "Pressure", 2.0f);
    setVariable(effect, "Duration", 0.5f);
    ASSERT_EQ(effect.stamps.size(), 1u);
    const auto point = [&](int r, int c) { return effect.texCoordGrid[size_t(r) * 9 + size_t(c)]; };

    effect.update(0.25f);
    EXPECT_FLOAT_EQ(point(4, 4).u, 0.5f);
    EXPECT_FLOAT_EQ(point(4, 6).u, 0.75f) << "on the rim";
    EXPECT_NEAR(point(4, 5).u, 0.625f - 0.125f * std::sin(0.5f) * 2, 1e-6f);
    EXPECT_FLOAT_EQ(point(4, 5).v, 0.5f);
    EXPECT_NEAR(point(3, 4).v, 0.375f + 0.125f * std::sin(0.5f) * 2, 1e-6f);

    effect.update(0.75f);
    EXPECT_FLOAT_EQ(point(4, 5).u, 0.625f) << "the stamp has ended";
}

// Counts that are missing, negative, NaN or far too large make no mesh or
// the largest one, and the effects still run and draw.
TEST(GridCounts, DegenerateCountsAreCapped)
{
    const int32_t counts[] = {0, -5, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                              1 << 20};
    for (int32_t count : counts) {
        SCOPED_TRACE(count);
        const int capped = count > 0 ? std::min(count, 512) : 0;
        Tree<EFX::DiffusionEffect> diffusion(new EFX::DiffusionEffect);
        setVariable(*diffusion, "Resolution", count);
        EXPECT_EQ(diffusion->resolution, capped);
        EXPECT_EQ(diffusion->texCoordGrid.size(), capped ? size_t(capped + 1) * size_t(capped + 1) : 0u);

        Tree<EFX::DistortEffect> distort(new EFX::DistortEffect);
        setVariable(*distort, "Rows", count);
        EXPECT_EQ(distort->rows, capped);
        EXPECT_EQ(distort->positions.size(), capped ? size_t(capped + 1) * 25 : 0u);

        Tree<EFX::BlocksEffect> blocks(new EFX::BlocksEffect);
        setVariable(*blocks, "Cols", count);
        EXPECT_EQ(blocks->blocks.size(), size_t(count > 0 ? std::min(count, 256) : 0) * 16);

        Tree<EFX::DeformerEffect> deformer(new EFX::DeformerEffect);
        deformer->endTime = 2;
        setVariable(*deformer, "Cols", count);
        EXPECT_EQ(deformer->cols, capped);
        EXPECT_EQ(deformer->texCoordGrid.size(), capped ? size_t(capped + 1) * 25 : 0u);
    }
}

TEST(GridCounts, DeformerStampCountIsCheckedAsAFloatAndCapped)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float start, end, segments;
        size_t stamps;
    } cases[] = {
        {0, 2, 16, 32},   {0, 2, 0, 0},       {0, 2, -16, 0},   {0, 2, kNaN, 0},     {0, kNaN, 16, 0},
        {2, 0, 16, 0},    {0, 0.01f, 16, 0},  {0, 2, inf, 4096}, {0, 1e30f, 1e30f, 4096},
    };
    for (const auto& c : cases) {
        Tree<EFX::DeformerEffect> held;
        EFX::DeformerEffect& effect = *deformerOver(held, c.start, c.end);
        setVariable(effect, "Radius", 0.01f);
        setVariable(effect, "Segments", c.segments);
        EXPECT_EQ(effect.stamps.size(), c.stamps) << c.start << ".." << c.end << " at " << c.segments;
    }
    // A mesh of 512 x 512 points leaves room for fewer whole-mesh stamps.
    Tree<EFX::DeformerEffect> held;
    EFX::DeformerEffect& big = *deformerOver(held, 0, 100);
    setVariable(big, "Radius", 0.01f);
    setVariable(big, "Rows", 511);
    setVariable(big, "Cols", 511);
    EXPECT_EQ(big.stamps.size(), size_t(EFX::DeformerEffect::kMaxOffsets / (512 * 512)));
}

// ---------------------------------------------------------------------------
// Drawing

// A picture of four quadrants: red on the left, green on the right, blue
// added in the upper half of the texture (t < 0.5), which the unit square
// (y down) shows at the top of the screen.
Texels quadrants()
{
    Texels texels = solid(4, 4, {0, 0, 0, 255});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            setTexel(texels, 4, x, y, {uint8_t(x < 2 ? 255 : 0), uint8_t(x < 2 ? 0 : 255), uint8_t(y < 2 ? 255 : 0), 255});
    return texels;
}

struct GridDrawing : Fixture {
    void SetUp() override
    {
        Fixture::SetUp();
        if (IsSkipped())
            return;
        addTexture("quadrants", 4, 4, quadrants());
    }

    // The picture at the quadrants' centres, upper left first.
    void expectIntactPicture(EFX::Effect& effect, float time)
    {
        GLTestContext::startFrame(renderer());
        effect.update(time);
        effect.draw(&renderer(), time);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        const struct {
            int x, y;
            RGBA colour;
        } spots[] = {{16, 48, {255, 0, 255, 0}}, {48, 48, {0, 255, 255, 0}}, {16, 16, {255, 0, 0, 0}},
                     {48, 16, {0, 255, 0, 0}}};
        for (const auto& spot : spots) {
            const GLTestContext::Pixel pixel = GLTestContext::readPixel(spot.x, spot.y);
            EXPECT_NEAR(pixel.r, spot.colour.r, 8) << spot.x << ", " << spot.y;
            EXPECT_NEAR(pixel.g, spot.colour.g, 8) << spot.x << ", " << spot.y;
            EXPECT_NEAR(pixel.b, spot.colour.b, 8) << spot.x << ", " << spot.y;
        }
    }
};

} // namespace

TEST_F(GridDrawing, EachEffectShowsTheIntactPictureWhenNothingMovesIt)
{
    Tree<EFX::DiffusionEffect> diffusion(new EFX::DiffusionEffect);
    setVariable(*diffusion, "Texture", std::string("quadrants"));
    {
        SCOPED_TRACE("diffusion of type 0");
        expectIntactPicture(*diffusion, 0);
    }

    Tree<EFX::DistortEffect> distort(new EFX::DistortEffect);
    setVariable(*distort, "Texture", std::string("quadrants"));
    setVariable(*distort, "Distort", 0.3f);
    distort->update(1); // jittered ...
    // A renewal, not a rebuild, puts the coordinates back.
    distort->getVariable("Distort")->setRebuildFlag(false);
    setVariable(*distort, "Distort", 0.0f);
    ASSERT_NE(distort->texCoords[1].u, distort->positions[1].u);
    distort->update(2); // ... and back on the grid
    EXPECT_EQ(distort->lastJitterTime, 2.0f);
    for (size_t k = 0; k < distort->texCoords.size(); ++k)
        ASSERT_TRUE(distort->texCoords[k].u == distort->positions[k].u &&
                    distort->texCoords[k].v == distort->positions[k].v) << k;
    {
        SCOPED_TRACE("distort 0");
        expectIntactPicture(*distort, 2);
    }

    Tree<EFX::DeformerEffect> deformer(new EFX::DeformerEffect);
    deformer->endTime = 1;
    setVariable(*deformer, "Texture", std::string("quadrants"));
    {
        SCOPED_TRACE("deformer of operator 0");
        expectIntactPicture(*deformer, 0.5f);
    }

    Tree<EFX::BlocksEffect> blocks(new EFX::BlocksEffect);
    setVariable(*blocks, "Texture", std::string("quadrants"));
    setVariable(*blocks, "Closure", 0.0f);
    setVariable(*blocks, "Outline", 0.0f);
    {
        SCOPED_TRACE("blocks at closure 0");
        expectIntactPicture(*blocks, 0);
    }
}

// Warped, jittered, deformed and scattered pictures differ from the
// intact one.
TEST_F(GridDrawing, MovingTheMeshMovesThePicture)
{
    auto drawn = [&](EFX::Effect& effect, float time) {
        GLTestContext::startFrame(renderer());
        effect.update(time);
        effect.draw(&renderer(), time);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return readScreen();
    };
    Tree<EFX::DiffusionEffect> diffusion(new EFX::DiffusionEffect);
    setVariable(*diffusion, "Texture", std::string("quadrants"));
    const Texels intact = drawn(*diffusion, 0);
    setVariable(*diffusion, "Type", 5);
    EXPECT_TRUE(drawn(*diffusion, 0) != intact) << "diffusion";

    Tree<EFX::BlocksEffect> blocks(new EFX::BlocksEffect);
    setVariable(*blocks, "Texture", std::string("quadrants"));
    setVariable(*blocks, "Closure", 1.0f);
    const Texels scattered = drawn(*blocks, 0);
    EXPECT_TRUE(scattered != intact) << "blocks";

    Tree<EFX::DeformerEffect> deformer(new EFX::DeformerEffect);
    deformer->endTime = 1;
    setVariable(*deformer, "Texture", std::string("quadrants"));
    setVariable(*deformer, "Operator", 1);
    setVariable(*deformer, "Radius", 0.4f);
    EXPECT_TRUE(drawn(*deformer, 0.5f) != intact) << "deformer";
}

TEST_F(GridDrawing, WithoutTheTextureNothingIsDrawn)
{
    Tree<EFX::Effect> effects[] = {Ref<EFX::Effect>(new EFX::DiffusionEffect), Ref<EFX::Effect>(new EFX::DistortEffect),
                                  Ref<EFX::Effect>(new EFX::DeformerEffect), Ref<EFX::Effect>(new EFX::BlocksEffect)};
    for (Ref<EFX::Effect>& effect : effects) {
        effect->endTime = 1;
        setVariable(*effect, "Texture", std::string("no such texture"));
        GLTestContext::startFrame(renderer());
        const Texels before = readScreen();
        effect->update(0.5f);
        effect->draw(&renderer(), 0.5f);
        EXPECT_TRUE(readScreen() == before);
    }
}
