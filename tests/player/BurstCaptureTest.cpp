// The effects that scatter their elements with the engine's generator when
// the show loads (resources are made twice then) repeat exactly under one
// seed, and differ under another.
#include "PlayerRun.h"
#include "RunTool.h"
#include "ShowFiles.h"
#include "TestFiles.h"
#include "efx/CreationEffects.h"
#include "efx/TunnelEffect.h"
#include <gtest/gtest.h>

using namespace ShowFiles;
using TestFiles::runTool;
using TestFiles::shellQuote;

namespace {

// Matches the 0.5 s track at the --fps 10 used below, and the "captured 5 frames" check.
constexpr int kFrames = 5; // 0.5 s at 10 frames a second

// Builds size × size RGBA pixels. Red ramps with x, green alternates between 0 and 200 in 4-pixel
// squares, blue is 90 and alpha is opaque. For example, x = 5 and y = 0 at size 32 give red
// 5*255/32 = 39 and green (1+0)%2*200 = 200.
std::vector<uint8_t> stripes(int size)
{
    std::vector<uint8_t> rgba;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            rgba.insert(rgba.end(), {uint8_t(x * 255 / size), uint8_t((x / 4 + y / 4) % 2 * 200), 90, 255});
    return rgba;
}

// A tunnel with ray and square bursts over it, all textured with stripes.
std::string writeShow(const TestFiles::TempDir& dir)
{
    registerClasses();
    Ref<EFX::Track> track = node<EFX::Track>("track", 0, 0.5f);
    Ref<EFX::TunnelEffect> tunnel = node<EFX::TunnelEffect>("tunnel", 0, 0.5f);
    set<Core::StringVariable>(*tunnel, "Texture", std::string("stripes"));
    Ref<EFX::CreationRaysEffect> rays = node<EFX::CreationRaysEffect>("rays", 0, 0.5f);
    set<Core::StringVariable>(*rays, "Texture", std::string("stripes"));
    set<Core::FloatVariable>(*rays, "Frequency", 60.0f);
    set<Core::FloatVariable>(*rays, "LineSize", 3.0f);
    Ref<EFX::CreationQuadsEffect> quads = node<EFX::CreationQuadsEffect>("quads", 0, 0.5f);
    set<Core::StringVariable>(*quads, "Texture", std::string("stripes"));
    set<Core::FloatVariable>(*quads, "Frequency", 60.0f);
    set<Core::FloatVariable>(*quads, "Size", 0.1f);
    track->addChild(tunnel);
    track->addChild(rays);
    track->addChild(quads);
    const std::string path = dir.file("show.qxc");
    // The 32×32 image is named "stripes" and is listed in the renderer resource under that name,
    // which is the name all three effects' Texture variables use.
    writePackage(path, {musicResource("music.ogg", 1.0, 440), imageResource("stripes.png", "stripes", 32, 32, stripes(32)),
                        rendererResource({"stripes"}), trackResource(track)});
    CreatorRegistry::destroyInstance();
    return path;
}

std::string frame(const std::string& folder, int index)
{
    char name[32];
    // Frames are numbered from zero with six digits, so index 3 gives /frame-000003.png. The
    // leading slash joins the name to the folder.
    std::snprintf(name, sizeof(name), "/frame-%06d.png", index);
    return TestFiles::readFile(folder + name);
}

class BurstCapture : public PlayerRunTest {};

} // namespace

TEST_F(BurstCapture, OneSeedGivesTheSameFramesAndAnotherSeedOthers)
{
    const std::string show = writeShow(dir);
    const struct {
        const char* folder;
        int seed;
    } runs[] = {{"a", 11}, {"b", 11}, {"c", 12}};
    for (const auto& run : runs) {
        auto result = runTool("zorvo", "--capture " + shellQuote(dir.file(run.folder)) + " --fps 10 --size 64x48 --seed " +
                                           std::to_string(run.seed) + " " + shellQuote(show));
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.err.find("captured 5 frames"), std::string::npos) << result.err;
        // Searching for "rror" catches both "Error" and "error" anywhere in the log.
        EXPECT_EQ(result.err.find("rror"), std::string::npos) << result.err;
    }
    int differing = 0;
    for (int i = 0; i < kFrames; ++i) {
        const std::string a = frame(dir.file("a"), i);
        ASSERT_FALSE(a.empty()) << i;
        EXPECT_TRUE(a == frame(dir.file("b"), i)) << "frame " << i;
        // One differing frame out of the five is enough to pass the check below.
        differing += a != frame(dir.file("c"), i);
    }
    EXPECT_GT(differing, 0) << "the seed does not reach the bursts";
}
