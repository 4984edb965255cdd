// The bounds on the effects' work: below them an effect does all the show
// asks, however much more than a show would usually ask; where one acts,
// the effect says so once, however often it is loaded and drawn.
#include "PostProcessFixture.h"
#include "ShowFiles.h"
#include "Tree.h"
#include "core/Random.h"
#include "efx/CreationEffects.h"
#include "efx/ExplosionEffects.h"
#include "efx/LimitNotice.h"
#include "efx/SeparableFilterEffects.h"
#include "efx/TentacleEffect.h"
#include "efx/Track.h"
#include "img/Image.h"
#include "rend/Registries.h"
#include "rend/Textures.h"
#include <GL/glew.h>
#include <functional>

using namespace PostProcess;
using EFX::BoundedCount;

namespace {

// Every notice told, as the player prints it (without its "zorvo: ").
struct Notices {
    Notices()
    {
        EFX::setLimitSink([this](const EFX::Node& node, const std::string& what) {
            told.push_back(EFX::describeLimit("track.efx", node, what));
        });
    }
    ~Notices() { EFX::setLimitSink(nullptr); }
    std::vector<std::string> told;
};

// A track as the player holds it: the effect under the sequence "Main",
// all of them from 0 to 10.
template <class T>
struct Played {
    explicit Played(const char* name = "fx") : effect(new T)
    {
        Ref<EFX::Sequence> main(new EFX::Sequence);
        main->setName("Main");
        effect->setName(name);
        for (EFX::Node* node : {static_cast<EFX::Node*>(track.get()), static_cast<EFX::Node*>(main.get()),
                                static_cast<EFX::Node*>(effect.get())})
            node->endTime = 10;
        track->addChild(main);
        main->addChild(effect);
    }
    // Resources are made twice as a show loads.
    void load()
    {
        track->createResourcesTree();
        track->createResourcesTree();
    }
    void frame(Rend::Renderer& renderer, float time)
    {
        track->updateTree(time);
        track->drawTree(&renderer, time);
    }

    Tree<EFX::Track> track{new EFX::Track};
    Ref<T> effect;
};

Ref<Img::Image2D> picture(int width, int height, int32_t format)
{
    Ref<Img::Image2D> image(new Img::Image2D(width, height, format));
    image->setName("picture");
    Ref<Rend::TextureImage> texture(new Rend::TextureImage);
    texture->setImage(image);
    Rend::TextureRegistry::instance().add(texture);
    return image;
}

struct EffectLimits : Fixture {
    void SetUp() override
    {
        Fixture::SetUp();
        if (IsSkipped())
            return;
        ShowFiles::registerClasses(); // notices name the class as registered
    }
};

} // namespace

// Each bound keeps the count a show asks for up to where the work would
// hang a frame or exhaust memory, and names the value and what is done
// instead past it.
TEST(EffectLimitBounds, EachKeepsTheCountUpToItsBoundAndSaysWhatPastIt)
{
    using Explosion = EFX::BitmapExplosionEffect;
    using Knife = EFX::KnifeExplosionEffect;
    using Tentacle = EFX::TentacleEffect;
    using Filter = EFX::SeparableFilterEffect;
    const struct {
        const char* name;
        BoundedCount bounded;
        int64_t count;
        const char* notice;
    } cases[] = {
        {"4096 x 4096 picture", Explosion::particleBound(4096, 4096), 16777216, ""},
        {"1100 x 1000 picture", Explosion::particleBound(1100, 1000), 1100000, ""},
        {"4097 x 4096 picture", Explosion::particleBound(4097, 4096), 0,
         "picture 4097x4096 has more pixels than 16777216; no particles"},
        {"512 knives", Knife::knifeBound(512), 512, ""},
        {"no knives", Knife::knifeBound(-3), 0, ""},
        {"513 knives", Knife::knifeBound(513), 512, "Knives 513 is more than 512; 512 cuts"},
        {"2^31 - 1 knives", Knife::knifeBound(2147483647), 512, "Knives 2147483647 is more than 512; 512 cuts"},
        {"300 joints", Tentacle::jointBound(300), 300, ""},
        {"2^20 + 1 joints", Tentacle::jointBound((1 << 20) + 1), 1 << 20,
         "Num. Joints 1048577 is more than 1048576; 1048576 joints"},
        {"400 iterations of 300 joints", Tentacle::iterationBound(400, 300), 400, ""},
        {"iterations of a single joint, which never turns", Tentacle::iterationBound(1 << 30, 1), 0, ""},
        // 2999 turns and 4498500 moves an iteration.
        {"1000 iterations of 3000 joints", Tentacle::iterationBound(1000, 3000), 29,
         "Num. Iterations 1000 of 3000 joints is more than 134217728 joint moves a frame; 29 iterations"},
        {"100 iterations of 64 x 64", Filter::iterationBound(100, 64, 64), 100, ""},
        {"8192 iterations of 64 x 64", Filter::iterationBound(8192, 64, 64), 8192, ""},
        {"8193 iterations of 64 x 64", Filter::iterationBound(8193, 64, 64), 8192,
         "Iterations 8193 of a 64x64 destination is more than 1073741824 pixels of passes a frame; 8192 iterations"},
        {"1000 iterations of 1024 x 1024", Filter::iterationBound(1000, 1024, 1024), 512,
         "Iterations 1000 of a 1024x1024 destination is more than 1073741824 pixels of passes a frame; 512 iterations"},
        {"200000 elements", EFX::creationElementBound(10, 20000), 200000, ""},
        {"10^8 elements", EFX::creationElementBound(100, 1e6f), 4194304,
         "Frequency 1e+06 over 100 s makes 1e+08 elements, more than 4194304; 4194304 spread over the span"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.bounded.count, c.count) << c.name;
        EXPECT_EQ(c.bounded.notice, c.notice) << c.name;
    }
}

// Where a bound acts, the player hears of it once, as the node is drawn,
// with the node's path and class, however often the show loads and draws
// it, and however the value it bounds changes. (Nodes whose bounded work takes seconds, a million joints drawn or
// 512 cuts made twice, tell without drawing.)
TEST_F(EffectLimits, ABoundThatActsIsToldOnceWhenItsNodeIsDrawn)
{
    Ref<Rend::InternalTexture> huge = addTexture("huge", 4, 4, solid(4, 4, {0, 0, 0, 255}));
    huge->width = huge->height = 32768; // never made: no pass runs
    addTexture("dot", 4, 4, solid(4, 4, {255, 255, 255, 255}));
    addProgram("blur.glsl");
    picture(4097, 4096, Img::kLuminance);
    const struct {
        const char* name;
        std::function<void(Notices&)> run;
        std::string told;
    } cases[] = {
        {"bitmap explosion",
         [&](Notices&) {
             Played<EFX::BitmapExplosionEffect> show("dust");
             setVariable(*show.effect, "Texture", std::string("picture"));
             setVariable(*show.effect, "Particle", std::string("dot"));
             show.load();
             show.frame(renderer(), 1);
             show.frame(renderer(), 2);
         },
         "track.efx: Main/dust BitmapExplosionEffect: picture 4097x4096 has more pixels than 16777216; no particles"},
        {"tentacle iterations",
         [&](Notices&) {
             Played<EFX::TentacleEffect> show;
             setVariable(*show.effect, "Num. Joints", 20000);
             setVariable(*show.effect, "Num. Iterations", 1);
             show.load();
             show.frame(renderer(), 1);
             show.frame(renderer(), 2);
         },
         "track.efx: Main/fx TentacleEffect: Num. Iterations 1 of 20000 joints is more than 134217728 joint moves a "
         "frame; 0 iterations"},
        {"blur iterations",
         [&](Notices&) {
             Played<EFX::BlurEffect> show("");
             setVariable(*show.effect, "Source", std::string("dot"));
             setVariable(*show.effect, "Destination", std::string("huge"));
             // A value that changes from frame to frame: the bound is told once.
             Ref<Math::Envelope> iterations(new Math::Envelope);
             iterations->insertKey(Math::EnvelopeKey::stepped(1, 0));
             iterations->insertKey(Math::EnvelopeKey::stepped(2, 1.5f));
             dynamic_cast<Core::IntegerVariable&>(*show.effect->getVariable("Iterations")).setEnvelope(iterations);
             show.load();
             show.frame(renderer(), 1);
             show.frame(renderer(), 2);
         },
         "track.efx: Main/children[0] BlurEffect: Iterations 1 of a 32768x32768 destination is more than 1073741824 "
         "pixels of passes a frame; 0 iterations"},
        {"tentacle joints",
         [&](Notices&) {
             Played<EFX::TentacleEffect> show;
             setVariable(*show.effect, "Num. Joints", (1 << 20) + 1);
             show.load();
             EXPECT_EQ(show.effect->joints.size(), size_t(1) << 20);
             show.effect->tellLimits();
             show.effect->tellLimits();
         },
         "track.efx: Main/fx TentacleEffect: Num. Joints 1048577 is more than 1048576; 1048576 joints"},
        {"knives",
         [&](Notices&) {
             Played<EFX::KnifeExplosionEffect> show;
             setVariable(*show.effect, "Knives", 513);
             // Rebuilt for its new texture, the effect cuts, once.
             setVariable(*show.effect, "Texture", std::string("dot"));
             show.effect->tellLimits();
             show.effect->tellLimits();
         },
         "track.efx: Main/fx KnifeExplosionEffect: Knives 513 is more than 512; 512 cuts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Notices notices;
        c.run(notices);
        EXPECT_EQ(notices.told, std::vector<std::string>{c.told});
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// 400 iterations in one frame carry the chain as far as 100 in each of
// four frames (the pose carries over), not as far as 100 once; all 300
// joints are laid out as asked.
TEST_F(EffectLimits, ATentacleOfHundredsOfJointsRunsEveryIteration)
{
    Notices notices;
    auto pose = [](int iterations, int frames) {
        Tree<EFX::TentacleEffect> tentacle(new EFX::TentacleEffect);
        tentacle->endTime = 10;
        setVariable(*tentacle, "Num. Joints", 300);
        setVariable(*tentacle, "Num. Iterations", iterations);
        setVariable(*tentacle, "Effector", Core::Vector2Value(200, -400));
        for (int frame = 1; frame <= frames; ++frame)
            tentacle->update(float(frame) * 0.1f);
        std::vector<float> angles;
        for (const EFX::TentacleJoint& joint : tentacle->joints)
            angles.push_back(joint.angle);
        return angles;
    };
    const std::vector<float> once = pose(400, 1);
    ASSERT_EQ(once.size(), 300u);
    EXPECT_EQ(once, pose(100, 4));
    EXPECT_NE(once, pose(100, 1));

    Tree<EFX::TentacleEffect> laidOut(new EFX::TentacleEffect);
    setVariable(*laidOut, "Num. Joints", 300);
    for (size_t i = 0; i < 300; ++i)
        ASSERT_NEAR(laidOut->joints[i].x, 320.0f / 300.0f * float(i), 1e-3f) << i;
    EXPECT_TRUE(notices.told.empty());
}

// A picture of more than a million pixels explodes: intact, at "Explode"
// 0, it shows as drawn.
TEST_F(EffectLimits, ABitmapExplosionOfMoreThanAMillionPixelsShowsThem)
{
    Notices notices;
    Ref<Img::Image2D> image = picture(1100, 1000, Img::kRGB);
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 1100; ++x)
            image->setPixel(x, y, x < 550 ? 0xFF0000 : 0x00FF00);
    addTexture("dot", 4, 4, solid(4, 4, {255, 255, 255, 255}));
    Played<EFX::BitmapExplosionEffect> show;
    setVariable(*show.effect, "Texture", std::string("picture"));
    setVariable(*show.effect, "Particle", std::string("dot"));
    setVariable(*show.effect, "DrawMode", 0);
    show.load();
    ASSERT_EQ(show.effect->particleCount(), 1100000u);
    show.frame(renderer(), 1);
    const auto left = GLTestContext::readPixel(GLTestContext::kWidth / 4, GLTestContext::kHeight / 2);
    const auto right = GLTestContext::readPixel(GLTestContext::kWidth * 3 / 4, GLTestContext::kHeight / 2);
    EXPECT_EQ(left.r, 255);
    EXPECT_EQ(left.g, 0);
    EXPECT_EQ(right.r, 0);
    EXPECT_EQ(right.g, 255);
    EXPECT_TRUE(notices.told.empty());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Every one of 200 cuts is made: the generator has given two numbers a cut
// and eight a shard, and nothing more.
TEST(EffectLimitCounts, TwoHundredKnivesMakeTwoHundredCuts)
{
    Notices notices;
    Tree<EFX::KnifeExplosionEffect> effect(new EFX::KnifeExplosionEffect);
    Core::seedRandom(7);
    effect->cutShards(200, 0.1f);
    const int next = Core::randomInt();
    Core::seedRandom(7);
    for (size_t i = 0; i < 2 * 200 + 8 * effect->shards.size(); ++i)
        Core::randomInt();
    EXPECT_EQ(Core::randomInt(), next);
    EXPECT_GT(effect->shards.size(), 6146u) << "more shards than 128 cuts make";
    EXPECT_TRUE(notices.told.empty());
}

// A burst of 200,000 elements has them all, born evenly over its span.
TEST(EffectLimitCounts, ACreationBurstOfTwoHundredThousandElementsHasThemAll)
{
    Notices notices;
    Tree<EFX::CreationRaysEffect> effect(new EFX::CreationRaysEffect);
    effect->startTime = 2;
    effect->endTime = 12;
    setVariable(*effect, "Frequency", 20000.0f);
    ASSERT_EQ(effect->elements.size(), 200000u);
    EXPECT_FLOAT_EQ(effect->elements[100000].birth, 7.0f);
    EXPECT_TRUE(notices.told.empty());
}
