// The explosions draw their layout from the engine's generator when the
// show loads: one seed gives the same frames, another seed other frames.
#include "PlayerRun.h"
#include "RunTool.h"
#include "ShowFiles.h"
#include "TestFiles.h"
#include "efx/ExplosionEffects.h"
#include <gtest/gtest.h>

using namespace ShowFiles;
using TestFiles::runTool;
using TestFiles::shellQuote;

namespace {

// Half a second of a bitmap and a knife explosion of one picture, half
// exploded.
std::string writeShow(const TestFiles::TempDir& dir)
{
    // Paired with CreatorRegistry::destroyInstance() below, so the registry lives only while this
    // package is built and written.
    registerClasses();
    // A 16 x 16 RGBA picture. Red is x * 16 and green is y * 16, which reach 240 at x or y = 15
    // and fit in a byte. Blue falls from 255 to 135, and alpha is always 255.
    constexpr int kSide = 16;
    std::vector<uint8_t> rgba;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            rgba.insert(rgba.end(), {uint8_t(x * 16), uint8_t(y * 16), uint8_t(255 - x * 8), 255});

    // The track runs from 0 to 0.5 s, which at --fps 10 is the five frames that capture reads.
    Ref<EFX::Track> track = node<EFX::Track>("track", 0, 0.5f);
    Ref<EFX::BitmapExplosionEffect> pixels = node<EFX::BitmapExplosionEffect>("pixels", 0, 0.5f);
    set<Core::StringVariable>(*pixels, "Texture", std::string("picture"));
    set<Core::StringVariable>(*pixels, "Particle", std::string("picture"));
    set<Core::Vector2Variable>(*pixels, "Position", Core::Vector2Value(0.3f, 0.5f));
    set<Core::FloatVariable>(*pixels, "Scale", 0.5f);
    set<Core::FloatVariable>(*pixels, "Explode", 1.5f);
    Ref<EFX::KnifeExplosionEffect> shards = node<EFX::KnifeExplosionEffect>("shards", 0, 0.5f);
    set<Core::StringVariable>(*shards, "Texture", std::string("picture"));
    set<Core::Vector2Variable>(*shards, "Position", Core::Vector2Value(0.7f, 0.5f));
    set<Core::FloatVariable>(*shards, "Explode", 0.2f);
    track->addChild(pixels);
    track->addChild(shards);
    const std::string path = dir.file("show.qxc");
    writePackage(path, {musicResource("music.ogg", 1.0, 440), imageResource("picture.png", "picture", kSide, kSide, rgba),
                        rendererResource({"picture"}), trackResource(track)});
    CreatorRegistry::destroyInstance();
    return path;
}

class ExplosionCapture : public PlayerRunTest {
protected:
    // The frames captured with `seed` into `out`, as file contents.
    std::vector<std::string> capture(const std::string& show, const std::string& out, int seed)
    {
        // Each run writes into its own folder under the temp dir, so later runs cannot overwrite
        // earlier frames.
        auto result = runTool("zorvo", "--capture " + shellQuote(dir.file(out)) + " --fps 10 --size 64x48 --seed " +
                                           std::to_string(seed) + " " + shellQuote(show));
        EXPECT_EQ(result.status, 0) << result.err;
        // "rror" matches both "Error" and "error" in the tool's standard error.
        EXPECT_EQ(result.err.find("rror"), std::string::npos) << result.err;
        std::vector<std::string> frames;
        for (int i = 0; i < 5; ++i) {
            char name[32];
            // Frame names are zero-padded to six digits, for example /frame-000003.png: 17
            // characters plus the terminator, well inside 32.
            std::snprintf(name, sizeof(name), "/frame-%06d.png", i);
            frames.push_back(TestFiles::readFile(dir.file(out) + name));
        }
        return frames;
    }
};

} // namespace

TEST_F(ExplosionCapture, OneSeedGivesTheSameFramesAnotherSeedOthers)
{
    const std::string show = writeShow(dir);
    const std::vector<std::string> first = capture(show, "a", 3);
    // Without this, two runs that wrote no frames would compare equal as empty strings, and the
    // same-seed check would pass for nothing.
    ASSERT_FALSE(first[0].empty());
    // The whole vector of five frames must match byte for byte. For the other seed only frame 0 is
    // compared.
    EXPECT_EQ(capture(show, "b", 3), first);
    EXPECT_NE(capture(show, "c", 4)[0], first[0]) << "the layout comes from the seed";
}
