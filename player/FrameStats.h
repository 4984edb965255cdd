#pragma once
#include <cstddef>
#include <string>
#include <vector>

// What one frame of a benchmark cost, in seconds, at a show time.
struct FrameSample {
    float showTime = 0;
    double update = 0; // the effect tree's update pass
    double draw = 0;   // issuing the frame's GL calls
    double finish = 0; // waiting in glFinish until the GL has drawn it all
    double total() const { return update + draw + finish; }
};

// Mean, median, 95th and 99th percentile (nearest rank) and maximum.
struct TimeSummary {
    double mean = 0;
    double median = 0;
    double p95 = 0;
    double p99 = 0;
    double max = 0;
};

// The frame times of a --benchmark run and the report made from them.
class FrameStats {
public:
    enum Part { Update, Draw, Finish, Total };

    explicit FrameStats(int fps);
    // Keeps room for a run's frames, so that recording allocates nothing.
    void reserve(size_t frames) { samples_.reserve(frames); }
    void add(const FrameSample& sample) { samples_.push_back(sample); }

    size_t frames() const { return samples_.size(); }
    int fps() const { return fps_; }
    double budget() const { return 1.0 / fps_; }
    TimeSummary summary(Part part) const;
    // The slowest frames of the `count` slowest moments, slowest first: a
    // frame less than kMomentSeconds of show time from a slower one named
    // already belongs to its moment.
    std::vector<FrameSample> slowest(size_t count) const;
    // Frames whose total took longer than the frame budget.
    size_t framesOverBudget() const;
    // One line: whether the show holds its frame rate here.
    std::string verdict() const;

    // The text report; `slowestActive` describes what was drawn at each of
    // the slowest(5) frames, in the same order.
    std::string report(const std::vector<std::string>& slowestActive, double wallSeconds) const;
    // The same figures as a JSON document.
    std::string json(const std::vector<std::string>& slowestActive, double wallSeconds) const;

    static constexpr size_t kSlowestShown = 5;
    static constexpr float kMomentSeconds = 1.0f;

private:
    std::vector<double> values(Part part) const;

    int fps_;
    std::vector<FrameSample> samples_;
};
