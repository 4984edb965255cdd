#include "ImageFiles.h"
#include "PlayerRun.h"
#include "RunTool.h"
#include "TestFiles.h"
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using TestFiles::runTool;
using TestFiles::shellQuote;

// The bundled show, as the build packs it, plays through every scene.
class ExampleShow : public PlayerRunTest {};

TEST_F(ExampleShow, EverySceneDrawsSomething)
{
    const std::string show = std::string(ZORVO_BINARY_DIR) + "/examples/first-show/demo.qxz";
    if (!std::filesystem::exists(show))
        GTEST_SKIP() << "the example show is not built";
    auto result = runTool("zorvo", "--capture " + shellQuote(dir.file("frames")) + " --fps 1 --size 160x120 --seed 1 " +
                                       shellQuote(show));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("captured 64 frames"), std::string::npos) << result.err;

    // One frame of each scene: title, glow, posterize, spiral, radial,
    // displacement, edges, blend, credits; the last frame is the black end.
    for (int second : {6, 20, 26, 34, 42, 46, 50, 55, 58, 63}) {
        char name[32];
        std::snprintf(name, sizeof(name), "/frame-%06d.png", second);
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(ImageFiles::readPngFile(dir.file("frames") + name, width, height, rgba)) << name;
        long lit = 0;
        for (size_t i = 0; i < rgba.size(); i += 4)
            lit += rgba[i] + rgba[i + 1] + rgba[i + 2] > 96;
        const double share = static_cast<double>(lit) / (width * height);
        if (second == 63)
            EXPECT_LT(share, 0.2) << "the end fades to black";
        else
            EXPECT_GT(share, 0.1) << "second " << second;
    }
}
