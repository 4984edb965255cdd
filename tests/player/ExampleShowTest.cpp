#include "ImageFiles.h"
#include "PlayerRun.h"
#include "RunTool.h"
#include "TestFiles.h"
#include "Tree.h"
#include "core/CreatorRegistry.h"
#include "efx/AllClasses.h"
#include "efx/Node.h"
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using TestFiles::runTool;
using TestFiles::shellQuote;

namespace {

std::vector<uint8_t> readFrame(const std::string& dir, int second, int& width, int& height)
{
    char name[32];
    std::snprintf(name, sizeof(name), "/frame-%06d.png", second);
    std::vector<uint8_t> rgba;
    EXPECT_TRUE(ImageFiles::readPngFile(dir + name, width, height, rgba)) << name;
    return rgba;
}

// The mean difference of two equally large frames, per colour channel.
double meanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            sum += std::abs(a[i + c] - b[i + c]);
    return sum / (a.size() / 4 * 3);
}

std::string exampleShow() { return std::string(ZORVO_BINARY_DIR) + "/examples/first-show/demo.qxz"; }

// The share of pixels that are not dark.
double litShare(const std::vector<uint8_t>& rgba)
{
    long lit = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        lit += rgba[i] + rgba[i + 1] + rgba[i + 2] > 96;
    return rgba.empty() ? 0 : static_cast<double>(lit) / (rgba.size() / 4);
}

} // namespace

// The bundled show, as the build packs it, plays through every scene.
class ExampleShow : public PlayerRunTest {};

TEST_F(ExampleShow, EverySceneDrawsSomething)
{
    const std::string show = exampleShow();
    if (!std::filesystem::exists(show))
        GTEST_SKIP() << "the example show is not built";
    auto result = runTool("zorvo", "--capture " + shellQuote(dir.file("frames")) + " --fps 1 --size 160x120 --seed 1 " +
                                       shellQuote(show));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("captured 64 frames"), std::string::npos) << result.err;

    // One frame of each scene: title over the 3D stage, glow, posterize, spiral, radial,
    // displacement, edges, blend, credits; the last frame is the black end.
    for (int second : {6, 20, 26, 34, 42, 46, 50, 55, 58, 63}) {
        int width = 0, height = 0;
        const std::vector<uint8_t> rgba = readFrame(dir.file("frames"), second, width, height);
        ASSERT_FALSE(rgba.empty()) << second;
        const double share = litShare(rgba);
        if (second == 63)
            EXPECT_LT(share, 0.2) << "the end fades to black";
        else
            EXPECT_GT(share, 0.1) << "second " << second;
    }

    // The 3D stage under the title (4-16 s). From 8 s on the 2D backdrop
    // holds still on whole seconds, while the stage cuts between its close
    // and wide cameras every second (close at 9 s, wide at 10 s): far more
    // change than the wide camera's own movement between 5 and 6 s.
    int width = 0, height = 0;
    const std::vector<uint8_t> close = readFrame(dir.file("frames"), 9, width, height);
    const std::vector<uint8_t> wide = readFrame(dir.file("frames"), 10, width, height);
    EXPECT_GT(litShare(close), 0.5) << "the stage, close camera";
    EXPECT_GT(litShare(wide), 0.5) << "the stage, wide camera";
    EXPECT_GT(meanDifference(close, wide), 25) << "the cut between the two cameras";
    const std::vector<uint8_t> wideEarlier = readFrame(dir.file("frames"), 5, width, height);
    const std::vector<uint8_t> wideLater = readFrame(dir.file("frames"), 6, width, height);
    const double moved = meanDifference(wideEarlier, wideLater);
    EXPECT_GT(moved, 5) << "the wide camera moves";
    EXPECT_GT(meanDifference(close, wide), 1.25 * moved) << "a cut changes more than a move";

    // At 32 s the brush has only begun to wipe away the copy of the last
    // filtered picture: the frame is still that picture, not yet the
    // spinning checkers it uncovers by 35 s.
    const std::vector<uint8_t> filtered = readFrame(dir.file("frames"), 31, width, height);
    const std::vector<uint8_t> wipeStart = readFrame(dir.file("frames"), 32, width, height);
    const std::vector<uint8_t> checkers = readFrame(dir.file("frames"), 35, width, height);
    EXPECT_LT(2 * meanDifference(filtered, wipeStart), meanDifference(wipeStart, checkers)) << "the frozen picture";

    // Flames and rain draw from the seeded generator, and nothing else on
    // the stage does: another seed changes the stage (6 s), not the tunnel (2 s).
    auto other = runTool("zorvo", "--capture " + shellQuote(dir.file("other")) + " --fps 1 --size 160x120 --seed 2 " +
                                      shellQuote(show));
    ASSERT_EQ(other.status, 0) << other.err;
    EXPECT_EQ(meanDifference(readFrame(dir.file("frames"), 2, width, height),
                             readFrame(dir.file("other"), 2, width, height)),
              0.0);
    EXPECT_GT(meanDifference(readFrame(dir.file("frames"), 6, width, height),
                             readFrame(dir.file("other"), 6, width, height)),
              0.5)
        << "the particles";
}

// Mesa's threaded dispatch answers some queries from values of its own:
// the show starts, plays to its end and gives the same frames with it.
TEST_F(ExampleShow, PlaysTheSameFramesUnderAThreadedGLDriver)
{
    const std::string show = exampleShow();
    if (!std::filesystem::exists(show))
        GTEST_SKIP() << "the example show is not built";
    const std::string options = " --fps 2 --size 160x120 --seed 1 " + shellQuote(show);
    setenv("mesa_glthread", "false", 1);
    auto plain = runTool("zorvo", "--capture " + shellQuote(dir.file("plain")) + options);
    setenv("mesa_glthread", "true", 1);
    auto threaded = runTool("zorvo", "--capture " + shellQuote(dir.file("threaded")) + options);
    unsetenv("mesa_glthread");
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(threaded.status, 0) << threaded.err;
    EXPECT_EQ(threaded.err.find("ATTENTION"), std::string::npos) << "no driver noise:\n" << threaded.err;

    int frames = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("plain"))) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(TestFiles::readFile(entry.path().string()), TestFiles::readFile(dir.file("threaded/" + name)))
            << name;
        ++frames;
    }
    EXPECT_EQ(frames, 127);
}

// The show is where every effect can be seen: it holds every effect class
// the player registers, and the scene-graph classes that deform, lag,
// reach and emit.
TEST(ExampleShowContents, HoldsEveryEffectClassAndTheAnimatedSceneClasses)
{
    if (!std::filesystem::exists(exampleShow()))
        GTEST_SKIP() << "the example show is not built";
    TestFiles::TempDir dir;
    auto dump = runTool("zorvo-dump", shellQuote(exampleShow()) + " --json " + shellQuote(dir.file("json")));
    ASSERT_EQ(dump.status, 0) << dump.err;
    const std::string text = TestFiles::readFile(dir.file("json/show.json"));
    auto holds = [&](const std::string& name) { return text.find("\"class\": \"" + name + "\"") != std::string::npos; };

    CreatorRegistry::destroyInstance();
    registerAllClasses();
    CreatorRegistry& registry = CreatorRegistry::instance();
    int effects = 0;
    for (const std::string& name : registry.registrationOrder()) {
        Tree<Core::Streamable> object = registry.create(name);
        if (!dynamic_cast<EFX::Node*>(object.get()))
            continue;
        ++effects;
        EXPECT_TRUE(holds(name)) << name;
    }
    EXPECT_GT(effects, 0);
    for (const char* name : {"TwistController", "SinWaveController", "MorphController", "ExtrudeController",
                             "VectorSlimeController", "TransformController", "IKController", "IKGoal", "IKJoint",
                             "Particles", "FireEmitter", "RainEmitter"}) {
        Tree<Core::Streamable> object = registry.create(name);
        EXPECT_NE(object.get(), nullptr) << name << " is not registered";
        EXPECT_TRUE(holds(name)) << name;
    }
    CreatorRegistry::destroyInstance();
}
