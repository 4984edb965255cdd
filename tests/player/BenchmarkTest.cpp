/*
 * Writes a half-second show holding one picture, runs zorvo in benchmark mode on it, and checks
 * both the text report and the JSON figures file. The frame count must follow from the track
 * length and the frame rate. Each timing row (update, draw, finish, total) must hold statistics in
 * order, the picture node must get its own row, and the verdict must be the last line. A second
 * run with --start and --end must count only the frames of that span.
 */
#include "PlayerRun.h"
#include "RunTool.h"
#include "ShowFiles.h"
#include "TestFiles.h"
#include "efx/ImageEffect.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

using namespace ShowFiles;
using TestFiles::runTool;
using TestFiles::shellQuote;

namespace {

// Half a second with one picture all along.
std::string writeShow(const TestFiles::TempDir& dir)
{
    registerClasses();
    Ref<EFX::Track> track = node<EFX::Track>("track", 0, 0.5f);
    Ref<EFX::ImageEffect> picture = node<EFX::ImageEffect>("picture", 0, 0.5f);
    set<Core::Vector4Variable>(*picture, "Color", Core::Vector4Value(1, 0, 0, 1));
    track->addChild(picture);
    const std::string path = dir.file("show.qxc");
    writePackage(path, {musicResource("music.ogg", 1.0, 440), trackResource(track)});
    // Pairs with the registerClasses call at the top, so the registry does not outlive writing the
    // show.
    CreatorRegistry::destroyInstance();
    return path;
}

class Benchmark : public PlayerRunTest {};

} // namespace

TEST_F(Benchmark, ReportsEveryFrameOfTheShow)
{
    const std::string show = writeShow(dir);
    const std::string json = dir.file("figures.json");
    // 20 fps over the 0.5 s track gives 0.5 × 20 = 10 frames, the count checked in the report and
    // in figures["frames"].
    auto result = runTool("zorvo", "--benchmark-json " + shellQuote(json) + " --fps 20 --size 64x48 " + shellQuote(show));
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string& out = result.out;
    EXPECT_NE(out.find("benchmark: 10 frames at 20 fps"), std::string::npos) << out;

    for (const char* part : {"update", "draw", "finish", "total"}) {
        SCOPED_TRACE(part);
        // A timing row starts a line with its name and a space. The numbers after the name are
        // read as mean, median, p95, p99 and max.
        const size_t at = out.find(std::string("\n") + part + " ");
        ASSERT_NE(at, std::string::npos) << out;
        std::istringstream line(out.substr(at + 1 + std::string(part).size()));
        // Starting at -1 makes a missing or unreadable number fail the median >= 0 check.
        double mean = -1, median = -1, p95 = -1, p99 = -1, max = -1;
        line >> mean >> median >> p95 >> p99 >> max;
        EXPECT_GE(median, 0);
        EXPECT_LE(median, p95);
        EXPECT_LE(p95, p99);
        EXPECT_LE(p99, max);
        EXPECT_LE(mean, max);
    }
    EXPECT_NE(out.find("ms  picture (ImageEffect)\n"), std::string::npos) << out;
    const size_t verdict = out.rfind("verdict: ");
    ASSERT_NE(verdict, std::string::npos) << out;
    // The first newline after the last "verdict: " must be the final character, so nothing follows
    // the verdict line.
    EXPECT_EQ(out.find('\n', verdict), out.size() - 1) << "the verdict ends the report";

    const nlohmann::json figures = nlohmann::json::parse(TestFiles::readFile(json));
    EXPECT_EQ(figures["frames"], 10);
    EXPECT_LE(figures["total_ms"]["median"].get<double>(), figures["total_ms"]["max"].get<double>());
    EXPECT_EQ(figures["slowest"].size(), 1u); // half a second is one moment

    // --start/--end measure a span of the show.
    auto span = runTool("zorvo", "--benchmark --fps 20 --size 64x48 --start 0.1 --end 0.3 " + shellQuote(show));
    ASSERT_EQ(span.status, 0) << span.err;
    // 0.1 s to 0.3 s at 20 fps is 0.2 × 20 = 4 frames.
    EXPECT_NE(span.out.find("benchmark: 4 frames at 20 fps"), std::string::npos) << span.out;
}
