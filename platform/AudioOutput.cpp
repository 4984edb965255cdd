#include "platform/AudioOutput.h"
#include "audio/MusicDecoder.h"
#include <SDL.h>
#include <alsa/asoundlib.h>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace Audio {

namespace {

// About 23 ms at 44100 Hz: short enough for a tight clock, long enough for
// the decoding done in each callback.
constexpr int kDeviceFrames = 1024;
// The silent output's step, about 12 ms.
constexpr int kSilentFrames = 512;

// ALSA's own complaints (a dozen "ALSA lib ..." lines on a machine
// without a sound card) would bury the one line that says what happened.
// SDL loads the same libasound, so the handler set here is the one it uses.
void quietAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsaOnce()
{
    static std::once_flag done;
    std::call_once(done, [] { snd_lib_error_set_handler(quietAlsaMessage); });
}

std::string defaultDeviceName()
{
    char* name = nullptr;
    SDL_AudioSpec spec;
    if (SDL_GetDefaultAudioInfo(&name, &spec, 0) != 0 || !name)
        return "the default device";
    std::string named = std::string("\"") + name + "\"";
    SDL_free(name);
    return named;
}

void reportSilentOnce(const std::string& why)
{
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true))
        std::fprintf(stderr, "zorvo: no audio device (%s); the music plays silently\n", why.c_str());
}

} // namespace

AudioOutput::AudioOutput()
{
    std::string failure;
    if (openDevice(failure)) {
        SDL_PauseAudioDevice(device_, 0);
        const char* driver = SDL_GetCurrentAudioDriver();
        description_ = std::string(driver ? driver : "SDL") + ", " + defaultDeviceName();
        return;
    }
    reportSilentOnce(failure);
    description_ = "none (" + failure + "): silent output";
    bufferFrames_ = kSilentFrames;
    silentThread_ = std::thread([this] { runSilent(); });
}

AudioOutput::~AudioOutput()
{
    if (device_ != 0)
        SDL_CloseAudioDevice(device_);
    if (sdlAudioStarted_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    stopSilent_ = true;
    if (silentThread_.joinable())
        silentThread_.join();
}

bool AudioOutput::openDevice(std::string& failure)
{
    silenceAlsaOnce();
    // Only the audio part of SDL: the window code starts video on its own.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        failure = SDL_GetError();
        return false;
    }
    sdlAudioStarted_ = true;
    SDL_AudioSpec wanted = {};
    wanted.freq = kOutputRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = kOutputChannels;
    wanted.samples = kDeviceFrames;
    wanted.callback = deviceCallback;
    wanted.userdata = this;
    SDL_AudioSpec obtained = {};
    // No changes allowed: SDL converts to whatever the server wants.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
        failure = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudioStarted_ = false;
        return false;
    }
    bufferFrames_ = obtained.samples;
    return true;
}

void AudioOutput::setSource(AudioSource* source)
{
    std::lock_guard<std::mutex> lock(sourceLock_);
    source_ = source;
}

void AudioOutput::deviceCallback(void* self, uint8_t* bytes, int length)
{
    int frames = length / static_cast<int>(sizeof(float) * kOutputChannels);
    static_cast<AudioOutput*>(self)->renderLocked(reinterpret_cast<float*>(bytes), frames, WallClock::now());
}

void AudioOutput::renderLocked(float* stereo, int frames, WallClock::time_point now)
{
    std::lock_guard<std::mutex> lock(sourceLock_);
    if (source_)
        source_->render(stereo, frames, now);
    else
        std::fill(stereo, stereo + frames * kOutputChannels, 0.0f);
}

// Asks for one buffer every kSilentFrames / 44100 s, scheduled on absolute
// times so the pace never drifts from the wall clock.
void AudioOutput::runSilent()
{
    std::vector<float> buffer(static_cast<size_t>(kSilentFrames) * kOutputChannels);
    WallClock::time_point start = WallClock::now();
    for (int64_t step = 0; !stopSilent_; ++step) {
        auto due = start + std::chrono::duration_cast<WallClock::duration>(
                               std::chrono::duration<double>(static_cast<double>(step) * kSilentFrames / kOutputRate));
        std::this_thread::sleep_until(due);
        // The due time, not the wake-up time: the pace is exact, only the
        // thread's wake-up jitters.
        renderLocked(buffer.data(), kSilentFrames, due);
    }
}

} // namespace Audio
