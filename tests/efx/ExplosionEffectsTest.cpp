// The explosions: particles made from the picture's pixels whatever their
// format, shards cut by planes, the counts they make, and the intact
// picture at "Explode" 0 in real pixels.
#include "Tree.h"
#include "PostProcessFixture.h"
#include "core/Random.h"
#include "efx/ExplosionEffects.h"
#include "img/Image.h"
#include "rend/Registries.h"
#include "rend/Textures.h"
#include <GL/glew.h>
#include <cmath>
#include <functional>

using namespace EFX;
using namespace PostProcess;
using Core::Vector2Value;
using Core::Vector4Value;

namespace {

// ---------------------------------------------------------------------------
// Particles

struct Rgba {
    // Expected channels, each from 0 to 1.
    float r, g, b, a;
};

void expectColor(const float* color, const Rgba& expected)
{
    // Each channel may differ from the expected value by at most 1e-6.
    EXPECT_NEAR(color[0], expected.r, 1e-6);
    EXPECT_NEAR(color[1], expected.g, 1e-6);
    EXPECT_NEAR(color[2], expected.b, 1e-6);
    EXPECT_NEAR(color[3], expected.a, 1e-6);
}

// An image texture of `image`, filed under the image's name.
Ref<Rend::TextureImage> imageTexture(const Ref<Img::Image2D>& image)
{
    Ref<Rend::TextureImage> texture(new Rend::TextureImage);
    texture->setImage(image);
    // Registered under the image's name, the texture can be found by an effect's "Texture"
    // variable.
    Rend::TextureRegistry::instance().add(texture);
    return texture;
}

Ref<Img::Image2D> image(const std::string& name, int width, int height, int32_t format)
{
    // Names the image so imageTexture can file its texture under that name.
    Ref<Img::Image2D> made(new Img::Image2D(width, height, format));
    made->setName(name);
    return made;
}

TEST(BitmapExplosion, TwoByTwoPictureGivesFourParticlesRowByRow)
{
    // Seed 5 fixes the draws makeParticles takes, so the test can replay them below.
    Core::seedRandom(5);
    Tree<BitmapExplosionEffect> effect(new BitmapExplosionEffect);
    // One particle per pixel with x varying first; rest positions step by 0.5 from -0.5 at depth
    // -5, each with size 1.
    effect->makeParticles(*image("2x2", 2, 2, Img::kRGBA));
    const Math::Vector3 expected[] = {{-0.5f, -0.5f, -5}, {0, -0.5f, -5}, {-0.5f, 0, -5}, {0, 0, -5}};
    ASSERT_EQ(effect->particleCount(), 4u);
    // Reseeding with the same value replays makeParticles' draws, two per particle in particle
    // order, so each direction can be recomputed.
    Core::seedRandom(5);
    for (size_t i = 0; i < 4; ++i) {
        const ExplosionParticle& particle = effect->particle(i);
        EXPECT_EQ(particle.rest, expected[i]) << i;
        EXPECT_EQ(particle.size, 1.0f);
        // Outwards from the picture's centre, sideways by two draws.
        const float jitterX = 0.3f * (2 * Core::rand01() - 1);
        const float jitterY = 0.3f * (2 * Core::rand01() - 1);
        // The flight is the unit vector from the origin to the rest point, jittered in x and y
        // only.
        const Math::Vector3 flight = expected[i].normalised() + Math::Vector3(jitterX, jitterY, 0);
        EXPECT_EQ(particle.direction, flight) << i;
    }
}

// Whatever the picture's format, a particle has the colour the GL shows
// for its pixel.
TEST(BitmapExplosion, ParticleColoursFollowThePictureFormat)
{
    struct Case {
        int32_t format;
        uint32_t pixel;
        Rgba color;
    } cases[] = {
        {Img::kRGBA, 0x336699CC, {0.2f, 0.4f, 0.6f, 0.8f}},
        {Img::kRGB, 0x336699, {0.2f, 0.4f, 0.6f, 1}},
        {Img::kBGR, 0x336699, {0.6f, 0.4f, 0.2f, 1}},
        {Img::kBGRA, 0x336699CC, {0.6f, 0.4f, 0.2f, 0.8f}},
        {Img::kLuminance, 0x66, {0.4f, 0.4f, 0.4f, 1}},
        {Img::kLuminanceAlpha, 0x66CC, {0.4f, 0.4f, 0.4f, 0.8f}},
        {Img::kIntensity, 0x66, {0.4f, 0.4f, 0.4f, 0.4f}},
        {Img::kAlpha, 0x66, {1, 1, 1, 0.4f}},
        {Img::kRed, 0x66, {0.4f, 0, 0, 1}},
        {Img::kGreen, 0x66, {0, 0.4f, 0, 1}},
        {Img::kBlue, 0x66, {0, 0, 0.4f, 1}},
    };
    // Each case makes a one-pixel picture in one format; channels the format lacks come out as the
    // table shows: luminance fills red, green and blue, intensity fills alpha too, alpha alone
    // leaves white, and a single colour channel leaves the others at zero with full alpha.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Ref<Img::Image2D> picture = image("pixel", 1, 1, c.format);
        picture->setPixel(0, 0, c.pixel);
        Tree<BitmapExplosionEffect> effect(new BitmapExplosionEffect);
        effect->makeParticles(*picture);
        ASSERT_EQ(effect->particleCount(), 1u);
        expectColor(effect->particle(0).color, c.color);
    }
}

TEST(BitmapExplosion, SpritesFaceTheViewAroundTheirFlightPosition)
{
    Core::seedRandom(9);
    Tree<BitmapExplosionEffect> effect(new BitmapExplosionEffect);
    effect->makeParticles(*image("2x2", 2, 2, Img::kRGBA));
    SpriteFrame frame;
    // The frame scales rest x by 2 and y by 0.5, keeps z, then moves the centre along the
    // direction by explode 1.5.
    frame.scaleX = 2;
    frame.scaleY = 0.5f;
    frame.explode = 1.5f;
    frame.right = {0, 1, 0};
    frame.up = {-1, 0, 0};
    // Right and up here are not the x and y axes, so corners must be built from them; the call
    // covers all four particles.
    effect->prepareSprites(frame, 0, 4);
    // Each sprite gives four corners of three floats, 12 floats per particle.
    ASSERT_EQ(effect->spriteCorners().size(), 4u * 12);
    for (size_t i = 0; i < 4; ++i) {
        const ExplosionParticle& particle = effect->particle(i);
        const Math::Vector3 centre = Math::Vector3(particle.rest.x * 2, particle.rest.y * 0.5f, particle.rest.z) +
                                     particle.direction * 1.5f;
        // Corners sit one particle size along right and up from the centre, ordered -r+u, -r-u,
        // +r-u, +r+u.
        const Math::Vector3 r = frame.right * particle.size, u = frame.up * particle.size;
        const Math::Vector3 corners[4] = {centre - r + u, centre - r - u, centre + r - u, centre + r + u};
        for (int k = 0; k < 4; ++k) {
            const float* corner = &effect->spriteCorners()[i * 12 + size_t(k) * 3];
            EXPECT_EQ(Math::Vector3(corner[0], corner[1], corner[2]), corners[k]) << i << " corner " << k;
        }
    }
}

// A show loads its resources twice; a picture too big to explode, or a
// texture that is no picture, makes no particles.
TEST(BitmapExplosion, ParticleCounts)
{
    // Each case loads twice, as a show does, and must end with one load's count: 16 x 8 pixels
    // give 128 particles, while a picture over the bound or a texture with no image gives none.
    struct Case {
        const char* name;
        int width, height;
        bool imageTexture;
        size_t particles;
    } cases[] = {
        {"16 x 8 picture", 16, 8, true, 128},
        {"over the bound", 4097, 4096, true, 0},
        {"not an image texture", 4, 4, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the registry makes each case find only its own "picture".
        Rend::TextureRegistry::instance().clear();
        if (c.imageTexture) {
            imageTexture(image("picture", c.width, c.height, Img::kLuminance));
        } else {
            // An internal texture under the same name holds no image to take pixels from.
            Ref<Rend::InternalTexture> internal(new Rend::InternalTexture);
            internal->setName("picture");
            Rend::TextureRegistry::instance().add(internal);
        }
        Tree<BitmapExplosionEffect> effect(new BitmapExplosionEffect);
        setVariable(*effect, "Texture", std::string("picture"));
        effect->createResources();
        effect->createResources();
        EXPECT_EQ(effect->particleCount(), c.particles);
        // Unloading must drop every particle.
        effect->destroyResources();
        EXPECT_EQ(effect->particleCount(), 0u);
    }
    Rend::TextureRegistry::instance().clear();
}

// ---------------------------------------------------------------------------
// Shards

Shard square()
{
    // Unit square at depth -5, counter-clockwise from the top-right corner, with u = x + 0.5 and v
    // = y + 0.5.
    Shard shard;
    shard.vertices = {{{0.5f, 0.5f, -5}, 1, 1}, {{-0.5f, 0.5f, -5}, 0, 1}, {{-0.5f, -0.5f, -5}, 0, 0},
                      {{0.5f, -0.5f, -5}, 1, 0}};
    return shard;
}

// x, y, u, v of a vertex (z stays -5 in every case here).
struct Corner {
    float x, y, u, v;
};

std::vector<Corner> corners(const Shard& shard)
{
    std::vector<Corner> out;
    for (const ShardVertex& vertex : shard.vertices) {
        // Checking depth here lets the comparison drop z.
        EXPECT_FLOAT_EQ(vertex.position.z, -5.0f);
        out.push_back({vertex.position.x, vertex.position.y, vertex.u, vertex.v});
    }
    return out;
}

bool operator==(const Corner& a, const Corner& b)
{
    // The tolerance lets interpolated cut vertices compare equal to hand-computed ones.
    const auto near = [](float p, float q) { return std::fabs(p - q) < 1e-6f; };
    return near(a.x, b.x) && near(a.y, b.y) && near(a.u, b.u) && near(a.v, b.v);
}

// Lets gtest print the corners of a failing piece.
std::ostream& operator<<(std::ostream& out, const Corner& c)
{
    return out << "(" << c.x << ", " << c.y << " | " << c.u << ", " << c.v << ")";
}

TEST(KnifeExplosion, SplittingTheSquare)
{
    const Corner v0{0.5f, 0.5f, 1, 1}, v1{-0.5f, 0.5f, 0, 1}, v2{-0.5f, -0.5f, 0, 0}, v3{0.5f, -0.5f, 1, 0};
    // A plane {a, b, c, d} is ax + by + cz + d = 0, and the front piece lies on its positive side:
    // {1, 0, 0, -0.25} is x = 0.25, which meets the top edge from v0 to v1 a quarter of the way
    // along, so u = 1 - 0.25 = 0.75; x + y = 1 touches only v0 and leaves the square whole, and x
    // = y splits it along the diagonal through v0 and v2.
    struct Case {
        const char* name;
        Math::Plane plane;
        std::vector<std::vector<Corner>> pieces; // front piece first
    } cases[] = {
        {"misses, square behind", {1, 0, 0, -2}, {{v0, v1, v2, v3}}},
        {"misses, square in front", {1, 0, 0, 2}, {{v0, v1, v2, v3}}},
        {"touches one vertex", {1, 1, 0, -1}, {{v0, v1, v2, v3}}},
        {"through two vertices", {1, -1, 0, 0}, {{v0, v2, v3}, {v0, v1, v2}}},
        {"crosses two edges, x = 0.25",
         {1, 0, 0, -0.25f},
         {{v0, {0.25f, 0.5f, 0.75f, 1}, {0.25f, -0.5f, 0.75f, 0}, v3},
          {{0.25f, 0.5f, 0.75f, 1}, v1, v2, {0.25f, -0.5f, 0.75f, 0}}}},
        {"crosses two edges, y = -0.1",
         {0, 1, 0, 0.1f},
         {{{0.5f, -0.1f, 1, 0.4f}, v0, v1, {-0.5f, -0.1f, 0, 0.4f}},
          {{0.5f, -0.1f, 1, 0.4f}, {-0.5f, -0.1f, 0, 0.4f}, v2, v3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pieces must match in count, order and corner order.
        const std::vector<Shard> pieces = splitShard(square(), c.plane);
        ASSERT_EQ(pieces.size(), c.pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i)
            EXPECT_EQ(corners(pieces[i]), c.pieces[i]) << "piece " << i;
    }
}

// The random numbers a cut and a shard draw, in their order: replaying the
// generator predicts every shard.
TEST(KnifeExplosion, NoKnifeLeavesTheSquareOneKnifeCutsItTopToBottom)
{
    Tree<KnifeExplosionEffect> effect(new KnifeExplosionEffect);
    // Seed 21 fixes the draws the single uncut shard takes.
    Core::seedRandom(21);
    effect->cutShards(0, 0);
    ASSERT_EQ(effect->shards.size(), 1u);
    const Shard& whole = effect->shards.front();
    EXPECT_EQ(corners(whole), corners(square()));
    // The pivot is the square's centre.
    EXPECT_EQ(whole.pivot, Math::Vector3(0, 0, -5));
    EXPECT_NEAR(whole.direction.length(), 1.0f, 1e-6);
    // Normal (0, 0, 1) with d = 5 is the plane z + 5 = 0, the square's depth.
    EXPECT_EQ(whole.plane.normal(), Math::Vector3(0, 0, 1));
    EXPECT_FLOAT_EQ(whole.plane.d, 5.0f);
    Core::seedRandom(21);
    // The first five draws go before the spin; the next three set it, the last of them on x.
    for (int i = 0; i < 2 + 3; ++i)
        Core::rand01();
    const float r4 = Core::rand01(), r5 = Core::rand01(), r6 = Core::rand01();
    // Each spin component is 360 * (2r - 1), between -360 and 360.
    EXPECT_EQ(whole.spin, Math::Vector3(360 * (2 * r6 - 1), 360 * (2 * r5 - 1), 360 * (2 * r4 - 1)));
    const int next = Core::randomInt();

    Core::seedRandom(21);
    effect->cutShards(0, 0);
    // Replaying the seed and matching the next integer shows one uncut shard takes exactly eight
    // draws.
    EXPECT_EQ(Core::randomInt(), next) << "eight draws a shard";

    Core::seedRandom(33);
    // Under seed 33 the first two draws place the knife's ends.
    const float r1 = Core::rand01(), r2 = Core::rand01();
    Core::seedRandom(33);
    effect->cutShards(1, 0.1f);
    ASSERT_EQ(effect->shards.size(), 2u);
    // The cut runs from (r1 - 0.5, -0.6) to (r2 - 0.5, 0.6).
    const auto cutAt = [&](float y) { return r1 - 0.5f + (r2 - r1) * (y + 0.6f) / 1.2f; };
    for (const Shard& piece : effect->shards) {
        int onCut = 0;
        for (const ShardVertex& vertex : piece.vertices)
            if (std::fabs(vertex.position.x - cutAt(vertex.position.y)) < 1e-5f) {
                ++onCut;
                // On the cut, u keeps following x as it does across the whole square.
                EXPECT_NEAR(vertex.u, vertex.position.x + 0.5f, 1e-5);
            }
        // Crossing top and bottom, the cut leaves two quadrilaterals that share it as an edge.
        EXPECT_EQ(onCut, 2) << "each piece has the cut as an edge";
        EXPECT_EQ(piece.vertices.size(), 4u);
    }
}

// Loading twice cuts once, and no knife or fewer leaves the square (the
// bound on many knives is in EffectLimitsTest).
TEST(KnifeExplosion, ShardCounts)
{
    // A knife explosion needs only a registered texture of that name, not an image texture.
    Ref<Rend::InternalTexture> picture(new Rend::InternalTexture);
    picture->setName("picture");
    Rend::TextureRegistry::instance().add(picture);
    // A negative knife count acts like none; two knives give three pieces, or four where they
    // cross.
    struct Case {
        int knives;
        size_t atLeast, atMost;
    } cases[] = {
        {0, 1, 1}, {-7, 1, 1}, {1, 2, 2}, {2, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.knives);
        Tree<KnifeExplosionEffect> effect(new KnifeExplosionEffect);
        setVariable(*effect, "Texture", std::string("picture"));
        setVariable(*effect, "Knives", c.knives);
        // The same seed before each load means the second load must end with the same number of
        // shards, not add to them.
        Core::seedRandom(2);
        effect->createResources();
        const size_t once = effect->shards.size();
        Core::seedRandom(2);
        effect->createResources();
        EXPECT_EQ(effect->shards.size(), once);
        EXPECT_GE(once, c.atLeast);
        EXPECT_LE(once, c.atMost);
    }
    // An effect with no texture variable set has nothing to cut.
    Tree<KnifeExplosionEffect> untextured(new KnifeExplosionEffect);
    untextured->createResources();
    EXPECT_TRUE(untextured->shards.empty()) << "nothing to cut without a texture";
    Rend::TextureRegistry::instance().clear();
}

// ---------------------------------------------------------------------------
// Real pixels

// A picture of four flat quadrants.
RGBA quadrantColor(bool left, bool top)
{
    // Top left red, top right green, bottom left blue, bottom right yellow, all opaque.
    if (top)
        return left ? RGBA{255, 0, 0, 255} : RGBA{0, 255, 0, 255};
    return left ? RGBA{0, 0, 255, 255} : RGBA{255, 255, 0, 255};
}

// Packs as 0xRRGGBBAA, alpha last, as the kRGBA case above does.
uint32_t packed(const RGBA& c) { return uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | c.a; }

struct ExplosionPixels : Fixture {
    // The window pixel at unit-square point (x, y), y down.
    static GLTestContext::Pixel at(float x, float y)
    {
        // GL rows count from the bottom, so y is flipped: y = 0.25 reads row 0.75 * kHeight.
        return GLTestContext::readPixel(int(x * GLTestContext::kWidth), int((1 - y) * GLTestContext::kHeight));
    }

    // Alpha is not compared.
    static void expectPixel(const GLTestContext::Pixel& pixel, const RGBA& expected, const char* where)
    {
        EXPECT_EQ(pixel.r, expected.r) << where;
        EXPECT_EQ(pixel.g, expected.g) << where;
        EXPECT_EQ(pixel.b, expected.b) << where;
    }

    // Each quadrant's centre, for a picture of side `side` at the centre.
    static void expectIntactPicture(float side)
    {
        // Quadrant centres lie a quarter side from the window centre: side 0.5 gives 0.375 and
        // 0.625.
        const float near = 0.5f - side / 4, far = 0.5f + side / 4;
        expectPixel(at(near, near), quadrantColor(true, true), "top left");
        expectPixel(at(far, near), quadrantColor(false, true), "top right");
        expectPixel(at(near, far), quadrantColor(true, false), "bottom left");
        expectPixel(at(far, far), quadrantColor(false, false), "bottom right");
    }
};

TEST_F(ExplosionPixels, BitmapExplosionAtZeroShowsTheIntactPicture)
{
    // Rows with y below 16 take the top colours, so row 0 is the picture's top.
    constexpr int kSide = 32;
    Ref<Img::Image2D> picture = image("picture", kSide, kSide, Img::kRGBA);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            picture->setPixel(x, y, packed(quadrantColor(x < kSide / 2, y < kSide / 2)));
    imageTexture(picture);
    // The sprite each particle draws with.
    addTexture("dot", 4, 4, solid(4, 4, {255, 255, 255, 255}));

    Tree<BitmapExplosionEffect> effect(new BitmapExplosionEffect);
    setVariable(*effect, "Texture", std::string("picture"));
    setVariable(*effect, "Particle", std::string("dot"));
    // Scale 0.5 makes the picture half the window across, matching expectIntactPicture(0.5f).
    setVariable(*effect, "Scale", 0.5f);
    setVariable(*effect, "DrawMode", 0);
    effect->createResources();
    effect->draw(&renderer(), 0);
    expectIntactPicture(0.5f);
    // This point lies outside the half-size picture, so the black background shows.
    expectPixel(at(0.05f, 0.05f), {0, 0, 0, 255}, "outside the picture");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // A new frame before the exploded draw, so the first image does not remain.
    GLTestContext::startFrame(renderer());
    setVariable(*effect, "Explode", 4.0f);
    effect->draw(&renderer(), 0);
    int moved = 0;
    // Samples each quadrant centre and counts those whose red or green changed.
    for (float x : {0.375f, 0.625f})
        for (float y : {0.375f, 0.625f})
            moved += at(x, y).r != quadrantColor(x < 0.5f, y < 0.5f).r || at(x, y).g != quadrantColor(x < 0.5f, y < 0.5f).g;
    EXPECT_GT(moved, 0) << "exploded, the picture breaks up";
}

TEST_F(ExplosionPixels, KnifeExplosionAtZeroShowsTheIntactPicture)
{
    constexpr int kSide = 32;
    // Four bytes per texel, side by side.
    Texels texels(size_t(kSide) * kSide * 4);
    // Texture t = 0 is the picture's top edge.
    for (int t = 0; t < kSide; ++t)
        for (int s = 0; s < kSide; ++s)
            setTexel(texels, kSide, s, t, quadrantColor(s < kSide / 2, t < kSide / 2));
    addTexture("picture", kSide, kSide, texels);

    Tree<KnifeExplosionEffect> effect(new KnifeExplosionEffect);
    setVariable(*effect, "Texture", std::string("picture"));
    // Twelve knives must make more than twelve shards, yet at Explode 0 they still fill the window
    // as one picture of side 1.
    setVariable(*effect, "Knives", 12);
    // No outline, so cut lines cannot cover the sampled pixels.
    setVariable(*effect, "Outline", 0.0f);
    setVariable(*effect, "DrawMode", 0);
    effect->createResources();
    ASSERT_GT(effect->shards.size(), 12u);
    effect->draw(&renderer(), 0);
    expectIntactPicture(1.0f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The outline is white with the colour's alpha, drawn above 0.5 only, and
// no width of 0 or less reaches the GL.
TEST_F(ExplosionPixels, KnifeOutlines)
{
    // A black texture, so any bright pixel comes from the outline.
    addTexture("black", 4, 4, solid(4, 4, {0, 0, 0, 255}));
    // Widths of 0.5 or less draw no outline; 0.6 and 3 draw one.
    struct Case {
        float outline;
        bool drawn;
    } cases[] = {{-1, false}, {0, false}, {0.5f, false}, {0.6f, true}, {3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outline);
        GLTestContext::startFrame(renderer());
        Tree<KnifeExplosionEffect> effect(new KnifeExplosionEffect);
        setVariable(*effect, "Texture", std::string("black"));
        setVariable(*effect, "Knives", 1);
        setVariable(*effect, "Outline", c.outline);
        setVariable(*effect, "Color", Vector4Value(0.2f, 0.2f, 0.2f, 1));
        setVariable(*effect, "DrawMode", 0);
        effect->createResources();
        effect->draw(&renderer(), 0);
        // No width, negative included, may raise a GL error.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        int white = 0;
        // Red above 100 counts as white; the colour's red of 0.2 does not tint the outline.
        for (int y = 0; y < GLTestContext::kHeight; ++y)
            for (int x = 0; x < GLTestContext::kWidth; ++x)
                white += GLTestContext::readPixel(x, y).r > 100;
        // The texture is black: what is white is the untextured outline.
        EXPECT_EQ(white > 0, c.drawn);
    }
}

} // namespace
