// The spline brush (its stamps along the path and the picture it wipes
// away through destination alpha) and the tentacle (its layout, its limits
// and its drawing).
#include "Tree.h"
#include "PostProcessFixture.h"
#include "efx/SplineBrushEffect.h"
#include "efx/TentacleEffect.h"
#include "rend/Renderer.h"
#include <GL/glew.h>
#include <cmath>
#include <limits>

using namespace PostProcess;
using Core::Vector2Value;
using Core::Vector4Value;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// "Position" running straight from `from` at t0 to `to` at t1.
void movePosition(EFX::Effect& effect, Vector2Value from, Vector2Value to, float t0, float t1)
{
    Ref<Math::Vector2Envelope> path(new Math::Vector2Envelope);
    path->component(0).insertKey(Math::EnvelopeKey::linear(from.x, t0));
    path->component(0).insertKey(Math::EnvelopeKey::linear(to.x, t1));
    path->component(1).insertKey(Math::EnvelopeKey::linear(from.y, t0));
    path->component(1).insertKey(Math::EnvelopeKey::linear(to.y, t1));
    dynamic_cast<Core::Vector2Variable&>(*effect.getVariable("Position")).setEnvelope(path);
}

TEST(SplineBrush, StampsOnePerSegmentFromTheStartWithinBounds)
{
    const int most = EFX::SplineBrushEffect::kMaxStamps;
    const struct {
        float start, segments, time;
        int stamps;
    } cases[] = {
        {2, 16, 3, 17},        {2, 16, 2, 1},       {2, 16, 1.99f, 0},      {2, 16, kNaN, 0},
        {0, 1000, 60, 60001},  {2, 0, 5, 1},        {2, -16, 5, 1},         {2, kNaN, 5, 1},
        {2, 0, 1, 0},          {0, 1e9f, 60, most}, {2, kInf, 2, 1},        {2, kInf, 3, most},
    };
    for (const auto& c : cases) {
        Tree<EFX::SplineBrushEffect> brush(new EFX::SplineBrushEffect);
        brush->startTime = c.start;
        setVariable(*brush, "Segments", c.segments);
        EXPECT_EQ(brush->layStamps(c.time), c.stamps) << c.segments << " a second from " << c.start << " to " << c.time;
    }
    // Steps lost against a late start still end the walk.
    Tree<EFX::SplineBrushEffect> late(new EFX::SplineBrushEffect);
    late->startTime = 1e7f;
    const int stamps = late->layStamps(1e7f + 1);
    EXPECT_GE(stamps, 1);
    EXPECT_LE(stamps, most);
}

TEST(Tentacle, DefaultChainLiesAlongTheXAxisFromItsPosition)
{
    Tree<EFX::TentacleEffect> tentacle(new EFX::TentacleEffect);
    tentacle->createResources();
    tentacle->createResources(); // as when a show loads: no doubling
    ASSERT_EQ(tentacle->joints.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        const EFX::TentacleJoint& joint = tentacle->joints[i];
        EXPECT_NEAR(joint.x, 40.0f * float(i), 1e-4f) << i;
        EXPECT_NEAR(joint.y, 240.0f, 1e-4f) << i;
        EXPECT_EQ(joint.angle, 0.0f);
        EXPECT_EQ(joint.length, 40.0f);
        EXPECT_FLOAT_EQ(joint.quadWidth, 16.0f - 1.5f * float(i));
        EXPECT_FLOAT_EQ(joint.quadHeight, 16.0f - 1.5f * float(i));
        EXPECT_FLOAT_EQ(joint.minAngle, -0.3926991f);
        EXPECT_FLOAT_EQ(joint.maxAngle, 0.3926991f);
    }
}

TEST(Tentacle, JointCountsAreCapped)
{
    const struct {
        int32_t joints;
        size_t made;
    } cases[] = {{0, 0}, {-3, 0}, {std::numeric_limits<int32_t>::min(), 0},
                 {std::numeric_limits<int32_t>::max(), size_t(EFX::TentacleEffect::kMaxJoints)}};
    for (const auto& c : cases) {
        Tree<EFX::TentacleEffect> tentacle(new EFX::TentacleEffect);
        tentacle->endTime = 2;
        setVariable(*tentacle, "Num. Joints", c.joints);
        setVariable(*tentacle, "Num. Iterations", std::numeric_limits<int32_t>::max());
        EXPECT_EQ(tentacle->joints.size(), c.made) << c.joints;
        tentacle->update(1);
        for (const EFX::TentacleJoint& joint : tentacle->joints)
            ASSERT_TRUE(std::isfinite(joint.x) && std::isfinite(joint.y) && std::isfinite(joint.angle));
    }
}

// Reaching for a target above it, frame after frame, no joint turns past
// its window (which follows it whenever a joint before it turns); limits
// given the wrong way round make the same window, and no window or no
// allowed change means no turn at all.
TEST(Tentacle, NoJointEverTurnsPastItsLimits)
{
    const struct {
        float minAngle, maxAngle, maxChange;
        bool turns;
    } cases[] = {
        {-0.3926991f, 0.3926991f, 0.002f, true}, {0.4f, -0.4f, 0.05f, true},   {-0.1f, 0.3f, 0.05f, true},
        {0, 0, 0.05f, false},                    {-0.4f, 0.4f, -0.05f, false}, {-0.4f, 0.4f, kNaN, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minAngle << ".." << c.maxAngle << " by " << c.maxChange);
        Tree<EFX::TentacleEffect> tentacle(new EFX::TentacleEffect);
        tentacle->endTime = 100;
        setVariable(*tentacle, "Min. Angle", c.minAngle);
        setVariable(*tentacle, "Max. Angle", c.maxAngle);
        setVariable(*tentacle, "Max. Change", c.maxChange);
        setVariable(*tentacle, "Effector", Vector2Value(200, -400));
        const float width = std::fabs(c.maxAngle - c.minAngle);
        for (int frame = 1; frame < 200; ++frame) {
            tentacle->update(float(frame) * 0.1f);
            for (const EFX::TentacleJoint& joint : tentacle->joints) {
                ASSERT_NEAR(joint.maxAngle - joint.minAngle, width, 1e-5f) << "frame " << frame;
                ASSERT_GE(joint.angle, joint.minAngle - 1e-5f) << "frame " << frame;
                ASSERT_LE(joint.angle, joint.maxAngle + 1e-5f) << "frame " << frame;
            }
        }
        // The root's window never moves: it stays within the limits of "Direction".
        EXPECT_GE(tentacle->joints[0].angle, std::min(c.minAngle, c.maxAngle));
        EXPECT_LE(tentacle->joints[0].angle, std::max(c.minAngle, c.maxAngle));
        EXPECT_EQ(tentacle->joints[0].angle != 0, c.turns);
        if (c.turns) {
            EXPECT_GT(tentacle->joints[0].angle, 0) << "turned up, toward the target";
        }
    }
}

// In one iteration a joint turns by at most "Max. Change" itself; the
// joints after it follow that turn. No iterations keep the chain straight.
TEST(Tentacle, AJointTurnsByAtMostMaxChangeAnIteration)
{
    for (int iterations : {0, 1}) {
        Tree<EFX::TentacleEffect> tentacle(new EFX::TentacleEffect);
        tentacle->endTime = 10;
        setVariable(*tentacle, "Num. Iterations", iterations);
        setVariable(*tentacle, "Max. Change", 0.01f);
        setVariable(*tentacle, "Effector", Vector2Value(600, -400));
        for (int frame = 1; frame <= 3; ++frame) {
            std::vector<float> before;
            for (const EFX::TentacleJoint& joint : tentacle->joints)
                before.push_back(joint.angle);
            tentacle->update(float(frame));
            float turnBefore = 0;
            for (size_t i = 0; i < before.size(); ++i) {
                const float turn = tentacle->joints[i].angle - before[i];
                EXPECT_LE(std::fabs(turn - turnBefore), 0.01f + 1e-6f) << "joint " << i;
                if (iterations == 0) {
                    EXPECT_EQ(turn, 0) << "joint " << i;
                }
                turnBefore = turn;
            }
        }
        // At or before the start the chain is laid out straight again.
        tentacle->update(0);
        for (const EFX::TentacleJoint& joint : tentacle->joints)
            EXPECT_EQ(joint.angle, 0);
    }
}

// ---------------------------------------------------------------------------
// Drawing

constexpr int kSize = GLTestContext::kWidth;

struct BrushDrawing : Fixture {
    void SetUp() override
    {
        Fixture::SetUp();
        if (IsSkipped())
            return;
        addTexture("picture", 4, 4, solid(4, 4, {255, 0, 0, 255}));
        addTexture("brush", 4, 4, solid(4, 4, {255, 255, 255, 255}));
    }

    // A brush of 80 x 80 stamps wiping the red picture away along y = 120
    // from x = 80 at time 0 to x = 560 at time 1.
    Tree<EFX::SplineBrushEffect> brush(float dissolve)
    {
        Tree<EFX::SplineBrushEffect> effect(new EFX::SplineBrushEffect);
        effect->endTime = 1;
        setVariable(*effect, "Texture", std::string("picture"));
        setVariable(*effect, "Brush", std::string("brush"));
        setVariable(*effect, "BrushSize", 40.0f);
        setVariable(*effect, "Dissolve", dissolve);
        setVariable(*effect, "Segments", 64.0f);
        movePosition(*effect, Vector2Value(80, 120), Vector2Value(560, 120), 0, 1);
        return effect;
    }

    // Draws over a green screen, "what was drawn before".
    void drawOverGreen(EFX::Effect& effect, float time)
    {
        GLTestContext::startFrame(renderer());
        fillScreen(solid(kSize, kSize, {0, 255, 0, 255}));
        effect.draw(&renderer(), time);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    // Whether the pixel at overlay point (x, y) shows the picture (red) or
    // what lay below (green).
    bool showsPicture(float x, float y)
    {
        const auto pixel = GLTestContext::readPixel(int(x * kSize / 640), int(kSize - 1 - y * kSize / 480));
        EXPECT_TRUE((pixel.r > 240 && pixel.g < 15) || (pixel.r < 15 && pixel.g > 240)) << x << ", " << y;
        return pixel.r > 128;
    }
};

} // namespace

TEST_F(BrushDrawing, ThePictureVanishesUnderThePathAndShowsWhatLayBelow)
{
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    ASSERT_GE(alphaBits, 8) << "the window needs destination alpha";

    auto wiping = brush(1);
    drawOverGreen(*wiping, 0.5f);
    EXPECT_FALSE(showsPicture(100, 120)) << "where the brush started";
    EXPECT_FALSE(showsPicture(300, 120)) << "where it is now";
    EXPECT_TRUE(showsPicture(500, 120)) << "where it has not been yet";
    EXPECT_TRUE(showsPicture(300, 300)) << "away from the path";

    drawOverGreen(*wiping, 1);
    EXPECT_FALSE(showsPicture(500, 120));
    EXPECT_TRUE(showsPicture(300, 300));

    drawOverGreen(*wiping, -0.5f);
    EXPECT_TRUE(showsPicture(100, 120)) << "before the start nothing is wiped";

    auto keeping = brush(0);
    drawOverGreen(*keeping, 1);
    EXPECT_TRUE(showsPicture(300, 120)) << "with Dissolve 0 the picture stays";
}

TEST_F(BrushDrawing, WithoutEitherTextureNothingIsDrawn)
{
    for (const char* missing : {"Texture", "Brush"}) {
        Tree<EFX::SplineBrushEffect> effect(new EFX::SplineBrushEffect);
        setVariable(*effect, missing == std::string("Texture") ? "Brush" : "Texture",
                    std::string(missing == std::string("Texture") ? "brush" : "picture"));
        GLTestContext::startFrame(renderer());
        fillScreen(solid(kSize, kSize, {0, 255, 0, 128}));
        const Texels before = readScreen();
        effect->draw(&renderer(), 0);
        EXPECT_TRUE(readScreen() == before) << "without " << missing << ", not even the alpha is cleared";
    }
}

// The default chain, untextured: white joints along y = 240, nothing above.
TEST_F(BrushDrawing, TheDefaultTentacleIsDrawnAlongItsAxis)
{
    Tree<EFX::TentacleEffect> tentacle(new EFX::TentacleEffect);
    tentacle->createResources();
    GLTestContext::startFrame(renderer());
    tentacle->draw(&renderer(), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    int lit = 0;
    for (int x = 0; x < kSize / 2; ++x)
        lit += GLTestContext::readPixel(x, kSize / 2).r > 200 ? 1 : 0;
    EXPECT_GT(lit, 8) << "joints along the left half of the middle row";
    EXPECT_EQ(GLTestContext::readPixel(4, 48).r, 0);
    EXPECT_EQ(GLTestContext::readPixel(48, 32).r, 0) << "the chain ends at x = 320";
}
