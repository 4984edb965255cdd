/*
 * Summarises the timings of a benchmark's frames, held in samples_. A Part picks one of a sample's
 * times or their total. summary sorts those values for the mean, nearest-rank percentiles and the
 * maximum. slowest picks the worst frames from separate moments of the show, and framesOverBudget
 * counts the frames longer than budget(). report lays these out as a text table and json as an
 * ordered JSON document. Both end on the same over-budget figures and pair the slowest frames with
 * the caller's slowestActive strings by position.
 */
#include "player/FrameStats.h"
#include <nlohmann/json.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace {

// report and json index this with a Part value, so its order must follow the enum's.
const char* const kPartNames[] = {"update", "draw", "finish", "total"};

// Nearest rank: the smallest value with at least `percent` of the values at
// or below it, so every figure is a frame that really happened.
double percentile(const std::vector<double>& sorted, double percent)
{
    if (sorted.empty())
        return 0;
    // Example: 10 values at 95% give ceil(9.5) = 10, the largest; at 50%, ceil(5) = 5, the fifth.
    // The clamp makes 0% pick the first value instead of index -1.
    const size_t rank = static_cast<size_t>(std::ceil(percent / 100.0 * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

std::string milliseconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%8.2f", seconds * 1000.0);
    return text;
}

} // namespace

// A rate of zero or less becomes 1, so fps_ is never zero.
FrameStats::FrameStats(int fps) : fps_(std::max(fps, 1)) {}

std::vector<double> FrameStats::values(Part part) const
{
    std::vector<double> result;
    result.reserve(samples_.size());
    for (const FrameSample& sample : samples_) {
        switch (part) {
        case Update: result.push_back(sample.update); break;
        case Draw: result.push_back(sample.draw); break;
        case Finish: result.push_back(sample.finish); break;
        case Total: result.push_back(sample.total()); break;
        }
    }
    return result;
}

TimeSummary FrameStats::summary(Part part) const
{
    std::vector<double> sorted = values(part);
    TimeSummary result;
    // With no samples every figure stays at TimeSummary's defaults.
    if (sorted.empty())
        return result;
    std::sort(sorted.begin(), sorted.end());
    result.mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / static_cast<double>(sorted.size());
    result.median = percentile(sorted, 50);
    result.p95 = percentile(sorted, 95);
    result.p99 = percentile(sorted, 99);
    result.max = sorted.back();
    return result;
}

std::vector<FrameSample> FrameStats::slowest(size_t count) const
{
    std::vector<FrameSample> byCost = samples_;
    // Stable, so among equal frames the earlier one is named first.
    std::stable_sort(byCost.begin(), byCost.end(),
                     [](const FrameSample& a, const FrameSample& b) { return a.total() > b.total(); });
    // A heavy stretch of the show makes many slow frames in a row; naming
    // its slowest one says all there is to say about it.
    std::vector<FrameSample> result;
    // Candidates come slowest first. Each is skipped when its show time lies within kMomentSeconds
    // of a frame already named. So if kMomentSeconds exceeds 0.02, a frame at 10.02 s is dropped
    // after one at 10.00 s, and a frame at 30 s is still named.
    for (const FrameSample& sample : byCost) {
        // Fewer than count frames come back when the samples cover fewer separate moments.
        if (result.size() == count)
            break;
        const bool sameMoment = std::any_of(result.begin(), result.end(), [&sample](const FrameSample& named) {
            return std::fabs(named.showTime - sample.showTime) < kMomentSeconds;
        });
        if (!sameMoment)
            result.push_back(sample);
    }
    return result;
}

size_t FrameStats::framesOverBudget() const
{
    const double limit = budget();
    // The comparison is strict, so a frame that takes exactly the budget still holds the rate.
    return static_cast<size_t>(std::count_if(samples_.begin(), samples_.end(),
                                             [limit](const FrameSample& s) { return s.total() > limit; }));
}

std::string FrameStats::verdict() const
{
    const size_t over = framesOverBudget();
    char text[200];
    // Example of the other branch: 3 of 600 frames over budget print as 0.5%.
    if (over == 0)
        std::snprintf(text, sizeof(text), "verdict: holds %d fps: all %zu frames took at most %.2f ms", fps_,
                      samples_.size(), budget() * 1000.0);
    else
        std::snprintf(text, sizeof(text), "verdict: misses %d fps: %zu of %zu frames (%.1f%%) took longer than %.2f ms",
                      fps_, over, samples_.size(), 100.0 * static_cast<double>(over) / static_cast<double>(samples_.size()),
                      budget() * 1000.0);
    return text;
}

std::string FrameStats::report(const std::vector<std::string>& slowestActive, double wallSeconds) const
{
    char line[200];
    std::string text;
    std::snprintf(line, sizeof(line), "benchmark: %zu frames at %d fps (budget %.2f ms), %.2f s of rendering (%.1f frames/s)\n",
                  samples_.size(), fps_, budget() * 1000.0, wallSeconds,
                  wallSeconds > 0 ? static_cast<double>(samples_.size()) / wallSeconds : 0.0);
    text += line;
    text += "ms          mean   median      95%      99%      max\n";
    for (Part part : {Update, Draw, Finish, Total}) {
        const TimeSummary s = summary(part);
        std::snprintf(line, sizeof(line), "%-7s", kPartNames[part]);
        text += line + milliseconds(s.mean) + " " + milliseconds(s.median) + " " + milliseconds(s.p95) + " " +
                milliseconds(s.p99) + " " + milliseconds(s.max) + "\n";
    }
    text += "slowest moments:\n";
    const std::vector<FrameSample> worst = slowest(kSlowestShown);
    for (size_t i = 0; i < worst.size(); ++i) {
        std::snprintf(line, sizeof(line), "  %8.3f s  %7.2f ms  ", worst[i].showTime, worst[i].total() * 1000.0);
        // A missing or empty name prints as none. json writes an empty string instead, so
        // positions still line up with the slowest frames.
        const std::string active = i < slowestActive.size() && !slowestActive[i].empty() ? slowestActive[i] : "none";
        text += line + active + "\n";
    }
    return text + verdict() + "\n";
}

std::string FrameStats::json(const std::vector<std::string>& slowestActive, double wallSeconds) const
{
    nlohmann::ordered_json doc;
    doc["frames"] = samples_.size();
    doc["fps"] = fps_;
    doc["budget_ms"] = budget() * 1000.0;
    doc["wall_seconds"] = wallSeconds;
    for (Part part : {Update, Draw, Finish, Total}) {
        const TimeSummary s = summary(part);
        // Times are kept in seconds and written in milliseconds, as in the text report.
        doc[std::string(kPartNames[part]) + "_ms"] = {{"mean", s.mean * 1000.0}, {"median", s.median * 1000.0},
                                                      {"p95", s.p95 * 1000.0},   {"p99", s.p99 * 1000.0},
                                                      {"max", s.max * 1000.0}};
    }
    nlohmann::ordered_json worst = nlohmann::ordered_json::array();
    const std::vector<FrameSample> slow = slowest(kSlowestShown);
    for (size_t i = 0; i < slow.size(); ++i)
        worst.push_back({{"show_time", slow[i].showTime},
                         {"total_ms", slow[i].total() * 1000.0},
                         {"active", i < slowestActive.size() ? slowestActive[i] : std::string()}});
    doc["slowest"] = worst;
    doc["frames_over_budget"] = framesOverBudget();
    // Both figures come from framesOverBudget, so they agree with the verdict line of the text
    // report.
    doc["holds_fps"] = framesOverBudget() == 0;
    // Indented two spaces and ended with a newline, like the text report.
    return doc.dump(2) + "\n";
}
