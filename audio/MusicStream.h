#pragma once
#include "audio/AudioSource.h"
#include "audio/MusicDecoder.h"
#include <memory>
#include <mutex>
#include <vector>

namespace Audio {

// One music playing through an AudioOutput. The output's thread decodes in
// its render calls and publishes what is being heard; the main thread starts,
// seeks and reads that back. The two share a few numbers and the recent
// samples under one lock that either side holds only to copy them, so the
// audio thread never waits on work of the main thread. Frames go on past the
// end of the music, as silence, for as long as it plays.
class MusicStream : public AudioSource {
public:
    explicit MusicStream(std::unique_ptr<MusicDecoder> decoder);

    // What is being heard, as published by the last render.
    struct Clock {
        int64_t heardFrame = 0;       // frame heard at `at`
        int64_t heardLimit = 0;       // end of what was handed out: the clock waits there
        WallClock::time_point at{};
        bool advancing = false;       // playback runs from heardFrame on
        bool seekPending = false;     // a seek is asked for but not yet heard
        int64_t seekFrame = 0;        // the frame of the last seek
        uint32_t seekCount = 0;       // seeks heard so far
    };

    // Main thread.
    void start();  // plays from where it is; when already playing, from the start
    void stop();
    void seek(int64_t frame);
    Clock clock() const;
    // The rate of the music itself (the frames of the clock are at kOutputRate).
    int sourceRate() const { return sourceRate_; }
    // The spectrum window (see monoWindowAt) of the music at `seconds`, from
    // the music's own recently played samples at its own rate; zeros where
    // none are held.
    void windowAt(double seconds, float* mono) const;

    // Audio thread.
    void render(float* stereo, int frames, WallClock::time_point now) override;

private:
    void storeRecent(const std::vector<float>& mono, int64_t firstFrame);

    std::unique_ptr<MusicDecoder> decoder_;  // audio thread only (after construction)
    const int sourceRate_;

    // Audio thread only.
    int64_t nextFrame_ = 0;      // next frame to hand out (past the end of the music: silence)
    int64_t previousStart_ = 0;  // first frame of the buffer handed out before
    int previousFrames_ = 0;     // frames played in that buffer
    bool ended_ = false;         // the decoder has given its last frame

    // Shared, under lock_.
    mutable std::mutex lock_;
    bool playing_ = false;
    bool seekRequested_ = false;
    int64_t requestedFrame_ = 0;
    uint32_t seeksAsked_ = 0;
    Clock clock_;
    // Ring of the mono samples played last, at the music's own rate, indexed
    // by the music's frame; frames [recentStart_, recentEnd_) are held.
    std::vector<float> recent_;
    int64_t recentStart_ = 0;
    int64_t recentEnd_ = 0;
};

} // namespace Audio
