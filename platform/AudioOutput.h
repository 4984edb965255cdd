#pragma once
#include "audio/AudioSource.h"
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace Audio {

// The sound device: SDL's default audio device at 44100 Hz stereo float, or,
// when there is none, a silent output whose thread asks for samples at
// real-time speed and drops them, so the music still runs as the clock.
class AudioOutput {
public:
    // Opens the default device, else the silent output (said once on stderr).
    AudioOutput();
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    bool silent() const { return device_ == 0; }
    // The driver and device playing, or why there is none, for a load report.
    const std::string& description() const { return description_; }
    // Frames asked for at each render call.
    int bufferFrames() const { return bufferFrames_; }
    // Sets what the output plays (null: silence). The previous source is no
    // longer used once this returns, so the caller may destroy it.
    void setSource(AudioSource* source);

private:
    bool openDevice(std::string& failure);
    static void deviceCallback(void* self, uint8_t* bytes, int length);
    void renderLocked(float* stereo, int frames, WallClock::time_point now);
    void runSilent();

    uint32_t device_ = 0;
    std::string description_;
    bool sdlAudioStarted_ = false;
    int bufferFrames_ = 1024;
    std::mutex sourceLock_;  // held by the audio thread while rendering
    AudioSource* source_ = nullptr;
    std::thread silentThread_;
    std::atomic<bool> stopSilent_{false};
};

} // namespace Audio
