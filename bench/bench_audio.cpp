// The music clock as the show sees it: how far musicPosition strays from the
// wall clock from one frame to the next, and what updateAudio costs the main
// thread. The output is SDL's default device (SDL_AUDIODRIVER picks another,
// e.g. "dummy"), or the silent output when there is none.
#include "core/Spectrum.h"
#include "platform/Audio.h"
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Ten seconds of a chord as Ogg Vorbis, made with libsndfile.
Ref<Core::Resource> musicResource()
{
    char path[] = "/tmp/zorvo-bench-XXXXXX.ogg";
    int fd = mkstemps(path, 4);
    close(fd);
    SF_INFO info = {};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open(path, SFM_WRITE, &info);
    std::vector<float> samples(2 * 44100 * 10);
    for (size_t i = 0; i < samples.size() / 2; ++i) {
        double t = static_cast<double>(i) / 44100;
        float v = static_cast<float>(0.3 * std::sin(2 * M_PI * 220 * t) + 0.2 * std::sin(2 * M_PI * 1378.125 * t));
        samples[2 * i] = samples[2 * i + 1] = v;
    }
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size() / 2));
    sf_close(file);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::remove(path);
    std::string data = bytes.str();
    Ref<Core::Resource> resource(new Core::Resource);
    resource->setName("bench.ogg");
    resource->setData(std::vector<uint8_t>(data.begin(), data.end()));
    return resource;
}

void startPlaying()
{
    Audio::initAudio();
    Ref<Core::Resource> music = musicResource();
    Audio::chooseMusic({{music->name(), music}});
    Audio::startMusic();
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Three seconds of 60 frames per second: for each frame, the music's step
// minus the wall clock's step. Counters in milliseconds.
void BM_MusicPositionJitter(benchmark::State& state)
{
    startPlaying();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (auto _ : state) {
        const int frames = 180;
        Clock::time_point start = Clock::now();
        float firstPosition = Audio::musicPosition();
        float lastPosition = firstPosition;
        Clock::time_point lastWall = start;
        double worst = 0, sumSquares = 0;
        for (int i = 1; i <= frames; ++i) {
            std::this_thread::sleep_until(start + std::chrono::microseconds(16667 * i));
            Clock::time_point wall = Clock::now();
            float position = Audio::musicPosition();
            double stray = (position - lastPosition) - seconds(wall - lastWall);
            worst = std::max(worst, std::abs(stray));
            sumSquares += stray * stray;
            lastPosition = position;
            lastWall = wall;
        }
        double elapsed = seconds(lastWall - start);
        state.counters["worst_ms"] = worst * 1000;
        state.counters["rms_ms"] = std::sqrt(sumSquares / frames) * 1000;
        state.counters["drift_ms"] = ((lastPosition - firstPosition) - elapsed) * 1000;
    }
    Audio::shutdownAudio();
}
BENCHMARK(BM_MusicPositionJitter)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UpdateAudio(benchmark::State& state)
{
    startPlaying();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (auto _ : state) {
        Audio::updateAudio();
        benchmark::DoNotOptimize(spectrum[16]);
    }
    Audio::shutdownAudio();
}
BENCHMARK(BM_UpdateAudio)->Unit(benchmark::kMicrosecond);

void BM_MusicPosition(benchmark::State& state)
{
    startPlaying();
    for (auto _ : state)
        benchmark::DoNotOptimize(Audio::musicPosition());
    Audio::shutdownAudio();
}
BENCHMARK(BM_MusicPosition);

} // namespace
