#include "player/FrameStats.h"
#include <gtest/gtest.h>
#include <cmath>
#include <nlohmann/json.hpp>

namespace {

// Frames of a 10 fps show (budget 100 ms); totals 10..200 ms (99, not 100, so
// none sits on the budget), shuffled, so
// that order in time and order by cost differ.
FrameStats tenFpsRun()
{
    FrameStats stats(10);
    const int totalsMs[] = {30, 200, 10, 90, 150, 20, 60, 40, 110, 50, 70, 80, 99, 120, 130, 140, 160, 170, 180, 190};
    for (int i = 0; i < 20; ++i) {
        FrameSample sample;
        sample.showTime = i * 0.1f;
        sample.update = totalsMs[i] * 0.0001;        // a tenth of the total
        sample.draw = totalsMs[i] * 0.0006;          // six tenths
        sample.finish = totalsMs[i] * 0.0003;        // three tenths
        stats.add(sample);
    }
    return stats;
}

} // namespace

TEST(FrameStats, SummariesUseNearestRankPercentiles)
{
    const FrameStats stats = tenFpsRun();
    ASSERT_EQ(stats.frames(), 20u);
    const TimeSummary total = stats.summary(FrameStats::Total);
    EXPECT_NEAR(total.mean, 0.10495, 1e-9);
    EXPECT_NEAR(total.median, 0.099, 1e-9); // rank 10 of 20
    EXPECT_NEAR(total.p95, 0.190, 1e-9);    // rank 19
    EXPECT_NEAR(total.p99, 0.200, 1e-9);    // rank 20
    EXPECT_NEAR(total.max, 0.200, 1e-9);
    const TimeSummary draw = stats.summary(FrameStats::Draw);
    EXPECT_NEAR(draw.max, 0.120, 1e-9);
    EXPECT_NEAR(stats.summary(FrameStats::Finish).median, 0.0297, 1e-9);

    const TimeSummary none = FrameStats(60).summary(FrameStats::Total);
    EXPECT_EQ(none.max, 0);
}

TEST(FrameStats, SlowestFramesAndVerdict)
{
    const FrameStats stats = tenFpsRun();
    // Every other frame of these two seconds lies within a second of one
    // of these two.
    const std::vector<FrameSample> worst = stats.slowest(FrameStats::kSlowestShown);
    ASSERT_EQ(worst.size(), 2u);
    EXPECT_FLOAT_EQ(worst[0].showTime, 0.1f);
    EXPECT_FLOAT_EQ(worst[1].showTime, 1.9f);

    // Over 100 ms: 110 .. 200, ten frames.
    EXPECT_EQ(stats.framesOverBudget(), 10u);
    EXPECT_EQ(stats.verdict(), "verdict: misses 10 fps: 10 of 20 frames (50.0%) took longer than 100.00 ms");

    FrameStats quick(60);
    quick.add(FrameSample{0, 0.001, 0.002, 0.003});
    EXPECT_EQ(quick.verdict(), "verdict: holds 60 fps: all 1 frames took at most 16.67 ms");
}

TEST(FrameStats, SlowestMomentsAreASecondApart)
{
    // Ten seconds at 60 fps, 10 ms a frame but for a heavy stretch around
    // 2.25 s, a spike at 3.1 s that belongs to it, and four lone spikes.
    const struct {
        float time;
        int ms;
    } spikes[] = {{2.25f, 60}, {3.1f, 55}, {5.0f, 45}, {7.0f, 40}, {9.5f, 30}, {0.5f, 20}};
    FrameStats stats(60);
    for (int i = 0; i < 600; ++i) {
        const float time = i / 60.0f;
        double ms = time >= 2.0f && time <= 2.5f ? 50 : 10;
        for (const auto& spike : spikes)
            if (std::fabs(time - spike.time) < 0.5f / 60)
                ms = spike.ms;
        stats.add(FrameSample{time, 0, ms / 1000, 0});
    }
    const std::vector<FrameSample> worst = stats.slowest(FrameStats::kSlowestShown);
    const float expected[] = {2.25f, 5.0f, 7.0f, 9.5f, 0.5f};
    ASSERT_EQ(worst.size(), 5u);
    for (size_t i = 0; i < worst.size(); ++i)
        EXPECT_NEAR(worst[i].showTime, expected[i], 0.5 / 60) << i;
}

TEST(FrameStats, ReportAndJsonCarryTheSameFigures)
{
    const FrameStats stats = tenFpsRun();
    const std::vector<std::string> active = {"flash (ImageEffect)", "b", "c", "d", "e"};
    const std::string report = stats.report(active, 2.5);
    EXPECT_NE(report.find("benchmark: 20 frames at 10 fps"), std::string::npos) << report;
    EXPECT_NE(report.find("total    104.95    99.00   190.00   200.00   200.00"), std::string::npos) << report;
    EXPECT_NE(report.find("     0.100 s   200.00 ms  flash (ImageEffect)\n"), std::string::npos) << report;
    EXPECT_EQ(report.rfind("verdict: misses 10 fps"), report.rfind('\n', report.size() - 2) + 1) << "verdict last";

    const nlohmann::json doc = nlohmann::json::parse(stats.json(active, 2.5));
    EXPECT_EQ(doc["frames"], 20);
    EXPECT_EQ(doc["frames_over_budget"], 10);
    EXPECT_EQ(doc["holds_fps"], false);
    EXPECT_NEAR(doc["total_ms"]["p95"].get<double>(), 190.0, 1e-6);
    EXPECT_NEAR(doc["update_ms"]["max"].get<double>(), 20.0, 1e-6);
    ASSERT_EQ(doc["slowest"].size(), 2u);
    EXPECT_EQ(doc["slowest"][0]["active"], "flash (ImageEffect)");
}
