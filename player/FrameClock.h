#pragma once

// The show's clock, the one the player reads for every frame. Playing, it
// is the music's position. Off-line (a capture, a benchmark) it is the
// span's start + frames drawn / fps, given to the music before each frame
// (Audio::setMusicClock), so that the spectrum and the picture agree with
// it whatever the speed of rendering.
class FrameClock {
public:
    // The live clock.
    FrameClock() = default;
    // The off-line clock at `fps` frames per second.
    static FrameClock offline(int fps);

    bool offline() const { return fps_ > 0; }
    // Where frame 0 is in show time: the start of the span played (0 until
    // set). A reload may move it; the off-line clock then runs on from
    // there, its frames still counted.
    void setStart(float showTime) { start_ = showTime; }
    // At the end of loading. Off-line, the music goes to the start at once
    // (the first time, it is decoded whole); live, it has been sought there.
    void start() const;
    // Before each frame's update: off-line, the frame's time to the music.
    void frameBegins() const;
    // The show time of the frame.
    float time() const;
    // After each frame drawn.
    void frameDrawn() { ++frames_; }
    int frames() const { return frames_; }
    // The frame's duration, for what runs on frame time (particles): live,
    // `measured` by the renderer's timer; off-line exactly 1 / fps, so it
    // repeats at any render speed.
    double frameSeconds(double measured) const;

private:
    int fps_ = 0;
    float start_ = 0;
    int frames_ = 0;
};
