#pragma once
// The player on the example show in a hidden window, as the show benchmarks
// run it: a load() they can time, and frames drawn at times they choose.
#include "player/Player.h"
#include <string>

namespace ShowBench {

// The packed example show of this build.
const std::string& exampleShow();
bool exampleShowExists();

class ShowPlayer : public Player {
public:
    // A small window draws the same show faster; the load benchmark uses
    // the player's default picture size.
    explicit ShowPlayer(int width = 640, int height = 480);
    // Window, GL context and the show. Throws as the player does (no
    // display: run under xvfb-run).
    void open();
    void close();

    void load() override;
    // One frame as the main loop runs it, on the player's own clock, finished.
    void frame();
    // One frame at music time `seconds` (the off-line clock a capture uses;
    // its first use decodes the whole music).
    void frameAt(double seconds);

    double loadSeconds() const { return loadSeconds_; }
    // Frames that last `seconds` for what runs on frame time (particles),
    // as in a capture, however long drawing them takes; 0 for the measured
    // duration of the last frame.
    void setFrameSeconds(double seconds) { frameSeconds_ = seconds; }
    double frameTime() override { return frameSeconds_ > 0 ? frameSeconds_ : Player::frameTime(); }

private:
    double loadSeconds_ = 0;
    double frameSeconds_ = 0;
};

double secondsSince(double start);
double now();

} // namespace ShowBench
