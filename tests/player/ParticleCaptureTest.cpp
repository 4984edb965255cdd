/*
 * Builds a half-second show of randomly jittered smoke puffs, then captures it three times with
 * the player tool at seeds 5, 5 and 6. The same seed must give byte-identical PNG frames, and the
 * other seed must change at least one frame. The scene goes into SG::SceneRegistry only while the
 * package is written, and the registry is cleared before and after. The last checks read the PNG
 * pixels back and count lit ones, so that puffs are seen to accumulate over the frames.
 */
#include "ImageFiles.h"
#include "PlayerRun.h"
#include "RunTool.h"
#include "SceneFixtures.h"
#include "ShowFiles.h"
#include "TestFiles.h"
#include "efx/SceneEffect.h"
#include "sg/ParticleEmitters.h"
#include "sg/Particles.h"
#include "sg/SceneRegistry.h"
#include "sg/SceneResource.h"
#include <gtest/gtest.h>

using namespace ShowFiles;
using TestFiles::runTool;
using TestFiles::shellQuote;

namespace {

// Half a second of smoke puffs scattered at random, seen through an
// orthographic camera; two scene effects draw the scene in every frame.
std::string writeSmokeShow(const TestFiles::TempDir& dir)
{
    registerClasses();
    Ref<SG::SmokeEmitter> smoke(new SG::SmokeEmitter);
    smoke->setName("smoke");
    smoke->setPosition({0, -10, 0});
    // With rate 100 and a capture at 10 fps, each frame adds about ten puffs.
    smoke->props.rate = 100.0f;
    smoke->props.jitter = 40.0f;
    smoke->props.drift = {0, 10, 0};
    smoke->props.sizeBase = 1.0f;
    smoke->props.sizeRate = 0.0f;
    // energyDecay and sizeRate are 0, and lifeBase is 5, longer than the half-second show. Puffs
    // keep their look while the capture runs.
    smoke->props.energyDecay = 0.0f;
    smoke->props.lifeBase = 5.0f;
    Ref<SG::Particles> puffs(new SG::Particles);
    puffs->setName("puffs");
    puffs->addEmitter(smoke);
    Ref<SG::Scene> sky = SceneFixtures::scene(
        "sky", {smoke, puffs, SceneFixtures::orthoCamera("front", 64, 48, {0, 0, 10})});
    sky->addCamera("front", 0);
    // Clearing first drops any scene left by an earlier test, so the package holds only "sky".
    SG::SceneRegistry::instance().clear();
    SG::SceneRegistry::instance().add(sky);

    Ref<EFX::Track> track = node<EFX::Track>("track", 0, 0.5f);
    // Two scene effects draw the same scene, one with Time Offset 0 and one with Time Offset 3.
    for (float offset : {0.0f, 3.0f}) {
        Ref<EFX::SceneEffect> effect = node<EFX::SceneEffect>("sky", 0, 0.5f);
        set<Core::StringVariable>(*effect, "Scene", std::string("sky"));
        set<Core::FloatVariable>(*effect, "Time Offset", offset);
        track->addChild(effect);
    }
    const std::string path = dir.file("show.qxc");
    writePackage(path, {musicResource("music.ogg", 1.0, 440), Ref<Core::Resource>(new SG::SceneResource),
                        trackResource(track)});
    SG::SceneRegistry::instance().clear();
    CreatorRegistry::destroyInstance();
    return path;
}

// Builds the same zero-padded name the capture writes, for example "/frame-000004.png" for i = 4.
std::string frameName(int i)
{
    char name[32];
    std::snprintf(name, sizeof(name), "/frame-%06d.png", i);
    return name;
}

// Counts pixels where red, green or blue is nonzero and ignores alpha. If the file cannot be read,
// the expectation fails and the count is 0.
int litPixels(const std::string& path)
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    EXPECT_TRUE(ImageFiles::readPngFile(path, width, height, rgba)) << path;
    int lit = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        lit += (rgba[i] | rgba[i + 1] | rgba[i + 2]) != 0 ? 1 : 0;
    return lit;
}

class ParticleCapture : public PlayerRunTest {};

} // namespace

TEST_F(ParticleCapture, OneSeedGivesTheSameFramesAndAnotherSeedOthers)
{
    const std::string show = writeSmokeShow(dir);
    // Runs a and b share seed 5; run c uses seed 6.
    const std::pair<const char*, const char*> runs[] = {{"a", "5"}, {"b", "5"}, {"c", "6"}};
    for (const auto& [out, seed] : runs) {
        auto result = runTool("zorvo", "--capture " + shellQuote(dir.file(out)) + " --fps 10 --size 64x48 --seed " +
                                           seed + " " + shellQuote(show));
        ASSERT_EQ(result.status, 0) << result.err;
        // Half a second at --fps 10 gives five frames, which the tool reports on standard error.
        EXPECT_NE(result.err.find("captured 5 frames"), std::string::npos) << result.err;
    }
    bool otherSeedDiffers = false;
    for (int i = 0; i < 5; ++i) {
        const std::string a = TestFiles::readFile(dir.file("a") + frameName(i));
        EXPECT_FALSE(a.empty()) << i;
        EXPECT_EQ(a, TestFiles::readFile(dir.file("b") + frameName(i))) << i;
        // A difference in any of the five frames is enough, because individual frames may match by
        // chance.
        otherSeedDiffers |= a != TestFiles::readFile(dir.file("c") + frameName(i));
    }
    EXPECT_TRUE(otherSeedDiffers);
    // 100 puffs a second at 1/10 s a frame: ten in the first frame, more after.
    EXPECT_GT(litPixels(dir.file("a") + frameName(0)), 0);
    // Puffs are only added during the show, so frame 4 must have more lit pixels than frame 0.
    EXPECT_GT(litPixels(dir.file("a") + frameName(4)), litPixels(dir.file("a") + frameName(0)));
}
