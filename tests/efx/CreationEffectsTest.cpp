// The burst effects: how many elements they make, when those are born, what
// the generator decides about them, and what is drawn of them at a time.
#include "Tree.h"
#include "PostProcessFixture.h"
#include "core/Random.h"
#include "efx/CreationEffects.h"
#include "rend/Renderer.h"
#include <GL/glew.h>
#include <cmath>
#include <limits>

using namespace PostProcess;
using Core::Vector2Value;
using Core::Vector4Value;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kTwoPi = 6.2831855f;

// An effect of class T over [start, end] with its variables set, resources
// made from `seed`.
template <class T>
Tree<T> burst(float start, float end, float frequency, float randomness = 0.4f, uint32_t seed = 1)
{
    // The generator is seeded just before createResources, so the elements come from a known
    // sequence that a test can replay.
    Ref<T> effect(new T);
    effect->startTime = start;
    effect->endTime = end;
    setVariable(*effect, "Frequency", frequency);
    setVariable(*effect, "Randomness", randomness);
    Core::seedRandom(seed);
    effect->createResources();
    return effect;
}

template <class T>
std::vector<float> births(const T& effect)
{
    std::vector<float> times;
    for (const auto& element : effect.elements)
        times.push_back(element.birth);
    return times;
}

} // namespace

// The count is the ceiling of span times frequency. A span of 1 at 2.5 gives 2.5, so 3 elements;
// 0.1 at 1 gives 1. A zero, negative or NaN span or frequency gives 0. An infinite span or a huge
// product is capped at kMaxCreationElements.
TEST(CreationEffects, ElementCountIsTheCeilingOfSpanTimesFrequencyWithinBounds)
{
    const struct {
        float span, frequency;
        int count;
    } cases[] = {
        {2, 5, 10},
        {1, 2.5f, 3},
        {0.1f, 1, 1},
        {0, 5, 0},
        {-2, 5, 0},
        {2, 0, 0},
        {2, -1, 0},
        {2, kNaN, 0},
        {kNaN, 5, 0},
        {std::numeric_limits<float>::infinity(), 5, EFX::kMaxCreationElements},
        {1e9f, 1e9f, EFX::kMaxCreationElements},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EFX::creationElementCount(c.span, c.frequency), c.count) << c.span << " x " << c.frequency;
}

TEST(CreationEffects, BirthsAreSpreadEvenlyOverTheSpan)
{
    const struct {
        float start, end, frequency;
        std::vector<float> births;
    } cases[] = {
        {3, 5, 5, {3, 3.2f, 3.4f, 3.6f, 3.8f, 4, 4.2f, 4.4f, 4.6f, 4.8f}},
        {0, 1, 2.5f, {0, 1.0f / 3, 2.0f / 3}},
        {0, 2, 0, {}},
        {4, 4, 5, {}},
        {5, 4, 5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.start << ", " << c.end << "] at " << c.frequency);
        // Rays and quads must agree on both counts and births.
        const auto rays = burst<EFX::CreationRaysEffect>(c.start, c.end, c.frequency);
        const auto quads = burst<EFX::CreationQuadsEffect>(c.start, c.end, c.frequency);
        for (const std::vector<float>& made : {births(*rays), births(*quads)}) {
            ASSERT_EQ(made.size(), c.births.size());
            for (size_t i = 0; i < made.size(); ++i)
                EXPECT_NEAR(made[i], c.births[i], 1e-5f) << i;
        }
    }
}

TEST(CreationEffects, MakingResourcesAgainReplacesTheElements)
{
    auto rays = burst<EFX::CreationRaysEffect>(0, 2, 5);
    auto quads = burst<EFX::CreationQuadsEffect>(0, 2, 5);
    // burst has already built the elements once; building again must still leave ceil(2 x 5) = 10,
    // not 20.
    rays->createResources();
    quads->createResources();
    EXPECT_EQ(rays->elements.size(), 10u);
    EXPECT_EQ(quads->elements.size(), 10u);
}

// The draws come in a fixed order per element: angle, x, y, size, duration,
// radius. Replaying the generator from the same seed rebuilds the element.
TEST(CreationEffects, EachElementDrawsAngleThenPositionSizeDurationAndRadius)
{
    const float q = 0.4f;
    // A span of 1 at frequency 2 makes two elements, born at 0 and 0.5.
    auto rays = burst<EFX::CreationRaysEffect>(0, 1, 2, q, 77);
    auto quads = burst<EFX::CreationQuadsEffect>(0, 1, 2, q, 77);
    // Reseeding with 77 replays the draws createResources consumed. Each element uses six rand01
    // calls, so element 1 reads the seventh to twelfth.
    Core::seedRandom(77);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const float angle = Core::rand01() * kTwoPi;
        // Each value is its base plus (u - 0.5) times the randomness q. With q = 0.4, x lies in
        // 0.5 ± 0.2. The lifetime's spread is scaled by a further 0.1, giving 0.4 ± 0.02.
        const float x = 0.5f + (Core::rand01() - 0.5f) * q;
        const float y = 0.5f + (Core::rand01() - 0.5f) * q;
        const float size = 0.2f + (Core::rand01() - 0.5f) * q;
        const float lifetime = 0.4f + (Core::rand01() - 0.5f) * q * 0.1f;
        const float radius = 0.6f + (Core::rand01() - 0.5f) * q;
        // The path is centred on (x, y) and runs along the angle, with y flipped. It starts half a
        // radius back and ends a full radius from the start.
        const float x0 = x - radius * std::cos(angle) / 2, y0 = y + radius * std::sin(angle) / 2;
        const float x1 = x0 + radius * std::cos(angle), y1 = y0 - radius * std::sin(angle);

        const EFX::CreationRay& ray = rays->elements[i];
        // A ray's texture coordinates equal its positions, so s0, t0, s1, t1 repeat x0, y0, x1,
        // y1.
        const std::vector<float> expected = {x0, y0, x1, y1, x0, y0, x1, y1, size, 0.5f * float(i), lifetime};
        const std::vector<float> made = {ray.x0, ray.y0, ray.x1, ray.y1, ray.s0, ray.t0, ray.s1, ray.t1,
                                         ray.size, ray.birth, ray.lifetime};
        for (size_t k = 0; k < expected.size(); ++k)
            EXPECT_NEAR(made[k], expected[k], 1e-5f) << "ray field " << k;

        const EFX::CreationQuad& quad = quads->elements[i];
        EXPECT_NEAR(quad.x0, x0, 1e-5f);
        EXPECT_NEAR(quad.y1, y1, 1e-5f);
        EXPECT_NEAR(quad.size, size, 1e-6f);
        EXPECT_NEAR(quad.lifetime, lifetime, 1e-6f);
        // Corner 0 is h (e - d) with d along the path and e across it.
        const float h = size / 2;
        // d = (cos, -sin) points along the path and e = (sin, cos) across it, so h (e - d) expands
        // to these two components. At angle 0, corner 0 is (-h, h).
        EXPECT_NEAR(quad.offsets[0][0], h * (std::sin(angle) - std::cos(angle)), 1e-5f);
        EXPECT_NEAR(quad.offsets[0][1], h * (std::cos(angle) + std::sin(angle)), 1e-5f);
    }
}

// Without randomness only the angle varies: the path is centred on
// "Position" and as long as "Radius"; size and duration are as evaluated,
// the duration at least 0.01.
TEST(CreationEffects, WithoutRandomnessOnlyTheAngleVaries)
{
    const struct {
        float duration, lifetime;
    } cases[] = {{0.4f, 0.4f}, {0.001f, 0.01f}, {-3, 0.01f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duration);
        Tree<EFX::CreationQuadsEffect> quads(new EFX::CreationQuadsEffect);
        quads->endTime = 2;
        setVariable(*quads, "Randomness", 0.0f);
        setVariable(*quads, "Position", Vector2Value(0.3f, 0.7f));
        setVariable(*quads, "Radius", 0.25f);
        setVariable(*quads, "Size", 0.1f);
        setVariable(*quads, "Duration", c.duration);
        quads->createResources();
        ASSERT_EQ(quads->elements.size(), 10u);
        for (const EFX::CreationQuad& quad : quads->elements) {
            // Randomness 0 zeroes every spread term, so the midpoint is exactly Position and the
            // length exactly Radius.
            EXPECT_NEAR((quad.x0 + quad.x1) / 2, 0.3f, 1e-6f);
            EXPECT_NEAR((quad.y0 + quad.y1) / 2, 0.7f, 1e-6f);
            EXPECT_NEAR(std::hypot(quad.x1 - quad.x0, quad.y1 - quad.y0), 0.25f, 1e-6f);
            EXPECT_EQ(quad.size, 0.1f);
            EXPECT_EQ(quad.lifetime, c.lifetime);
            // A square of side Size whose texture is what lies under its start.
            EXPECT_NEAR(std::hypot(quad.offsets[1][0] - quad.offsets[0][0], quad.offsets[1][1] - quad.offsets[0][1]),
                        0.1f, 1e-6f);
            for (int k = 0; k < 4; ++k) {
                // Exact equality holds because each texture coordinate is the start point plus
                // that corner's offset.
                EXPECT_EQ(quad.texCoords[k][0], quad.x0 + quad.offsets[k][0]);
                EXPECT_EQ(quad.texCoords[k][1], quad.y0 + quad.offsets[k][1]);
            }
        }
    }
}

TEST(CreationEffects, AnElementLivesFromItsBirthToTheEndOfItsLifetime)
{
    const struct {
        float time, birth, lifetime;
        bool alive;
        float age;
    } cases[] = {
        {1, 1, 2, true, 0},    {2, 1, 2, true, 0.5f}, {3, 1, 2, true, 1},   {0.99f, 1, 2, false, 0},
        {3.01f, 1, 2, false, 0}, {1, 1, 0, false, 0},   {1, 1, -1, false, 0}, {1, 1, kNaN, false, 0},
    };
    for (const auto& c : cases) {
        float age = -1;
        // The age is the fraction of the lifetime that has passed, and it is alive on the closed
        // interval from birth to birth + lifetime. Time 2, birth 1 and lifetime 2 give (2 - 1) / 2
        // = 0.5. A zero, negative or NaN lifetime is never alive. age starts at -1 so a call that
        // leaves it unset fails the check.
        EXPECT_EQ(EFX::creationAge(c.time, c.birth, c.lifetime, age), c.alive)
            << c.time << " for " << c.birth << " + " << c.lifetime;
        if (c.alive) {
            EXPECT_EQ(age, c.age) << c.time;
        }
    }
}

namespace {

constexpr int kSize = GLTestContext::kWidth;

// One element born at 0, living 1 s, sitting (nearly) still on the centre
// of the square, white on black with the "src" mode (alpha blending).
struct CreationDrawing : Fixture {
    void SetUp() override
    {
        Fixture::SetUp();
        if (IsSkipped())
            return;
        addTexture("white", 4, 4, solid(4, 4, {255, 255, 255, 255}));
    }

    template <class T>
    Tree<T> still(const std::string& textureName = "white")
    {
        Ref<T> effect(new T);
        effect->endTime = 1;
        setVariable(*effect, "Frequency", 1.0f);
        setVariable(*effect, "Randomness", 0.0f);
        setVariable(*effect, "Duration", 1.0f);
        setVariable(*effect, "Size", 0.5f);
        // Just enough path for a ray to have a direction.
        setVariable(*effect, "Radius", 1e-4f);
        setVariable(*effect, "DrawMode", 0);
        // Only effects that have LineSize get it, so one builder serves rays and quads.
        if (effect->getVariable("LineSize"))
            setVariable(*effect, "LineSize", 5.0f);
        setVariable(*effect, "Texture", textureName);
        effect->createResources();
        return effect;
    }

    // The centre pixel's red after drawing `effect` at `time`.
    int centreAt(EFX::Effect& effect, float time)
    {
        // A fresh frame for each call keeps earlier draws from adding to the pixel read.
        GLTestContext::startFrame(renderer());
        effect.draw(&renderer(), time);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return GLTestContext::readPixel(kSize / 2, kSize / 2).r;
    }
};

} // namespace

TEST_F(CreationDrawing, ElementsFadeOutOverTheirLifetimeAndVanishOutsideIt)
{
    const struct {
        float time;
        int red;
    } cases[] = {{-0.01f, 0}, {0, 255}, {0.5f, 128}, {1, 0}, {1.01f, 0}};
    auto rays = still<EFX::CreationRaysEffect>();
    auto quads = still<EFX::CreationQuadsEffect>();
    for (const auto& c : cases) {
        EXPECT_NEAR(centreAt(*rays, c.time), c.red, 2) << "ray at " << c.time;
        EXPECT_NEAR(centreAt(*quads, c.time), c.red, 2) << "quad at " << c.time;
    }
}

TEST_F(CreationDrawing, WithoutTheirTextureNothingIsDrawn)
{
    // An empty name and an unknown name must both draw nothing.
    for (const char* name : {"", "no such texture"}) {
        EXPECT_EQ(centreAt(*still<EFX::CreationRaysEffect>(name), 0), 0) << name;
        EXPECT_EQ(centreAt(*still<EFX::CreationQuadsEffect>(name), 0), 0) << name;
    }
}

TEST_F(CreationDrawing, ARayOfZeroLengthIsNotDrawn)
{
    auto rays = still<EFX::CreationRaysEffect>();
    setVariable(*rays, "Radius", 0.0f);
    // The element still exists, so an unchanged screen shows that the draw skipped the zero-length
    // ray.
    ASSERT_EQ(rays->elements.size(), 1u);
    const Texels before = readScreen();
    GLTestContext::startFrame(renderer());
    rays->draw(&renderer(), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(readScreen() == before);
}

// A line width the GL refuses never reaches it; the rays still draw, at
// the width in force.
TEST_F(CreationDrawing, LineSizesTheGLRefusesRaiseNoError)
{
    // The refused widths are zero, negative and NaN. The width read back stays 1, the GL's initial
    // line width, while the rays still light the centre above 60.
    for (float lineSize : {0.0f, -2.0f, kNaN}) {
        auto rays = still<EFX::CreationRaysEffect>();
        setVariable(*rays, "LineSize", lineSize);
        EXPECT_GT(centreAt(*rays, 0), 60) << lineSize;
        GLfloat width = 0;
        glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_EQ(width, 1.0f) << lineSize;
    }
}
