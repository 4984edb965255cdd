#pragma once
#include <chrono>

namespace Audio {

using WallClock = std::chrono::steady_clock;

// What a sound output plays. render runs on the output's own thread.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    // Fills `frames` interleaved stereo frames. `now` is when the output asked:
    // at that moment the previous buffer starts to be heard.
    virtual void render(float* stereo, int frames, WallClock::time_point now) = 0;
};

} // namespace Audio
