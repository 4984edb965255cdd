#pragma once
#include "player/FrameStats.h"
#include "player/PlayerMode.h"
#include <string>

// --benchmark: times each frame drawn on the off-line clock (the tree's
// update, issuing the draw, and the GL finishing it), and at the end
// prints the report, naming the effects drawn at the slowest moments, and
// writes it as JSON when asked to.
class BenchmarkMode : public PlayerMode {
public:
    // `json`: where the JSON report goes; empty for none.
    BenchmarkMode(int fps, std::string json);

    void showStarted(const PlayedShow& show) override;
    void frameBegins() override;
    // The update ends, and the draw is timed from here.
    void frameUpdated() override;
    // Waits for the GL to finish the frame and records it.
    void frameDrawn(float time) override;
    // Throws when the JSON report could not be written.
    void finish(const PlayedShow& show) override;

private:
    FrameStats stats_;
    std::string json_;
    double began_ = 0;
    double updateBegan_ = 0;
    double updateSeconds_ = 0;
    double drawBegan_ = 0;
};
