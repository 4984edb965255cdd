#include "platform/Audio.h"
#include "audio/MusicResource.h"
#include "core/Spectrum.h"
#include "platform/AudioOutput.h"
#include "audio/MusicStream.h"
#include "audio/SpectrumAnalyzer.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace Audio {

namespace {

// The smoothed clock follows the audio thread's estimate by slewing: an error
// is worked off over this time, and a larger one is jumped over at once.
constexpr double kSlewSeconds = 0.25;
constexpr double kSnapSeconds = 0.1;

double secondsBetween(WallClock::time_point from, WallClock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

struct Music {
    // Also at exit, when a fatal error ends the process with the music
    // playing: the output stops, and its callback has returned, before the
    // stream and the bytes it decodes go (the members alone would go the
    // other way round).
    ~Music()
    {
        output.reset();
        stream.reset();
    }

    std::unique_ptr<AudioOutput> output;
    std::unique_ptr<MusicStream> stream;
    // Holds the bytes the decoder reads while the stream exists.
    Ref<Core::Resource> resource;
    std::unique_ptr<SpectrumAnalyzer> analyzer;

    // The clock shown to the show, in frames, and when it was last read.
    double shownFrame = 0;
    WallClock::time_point shownAt{};
    bool shownValid = false;
    uint32_t shownSeekCount = 0;

    // The clock without music.
    bool wallRunning = false;
    double wallBase = 0;
    WallClock::time_point wallStart{};

    // Paused (rehearsal): the clock holds here until resumed.
    bool paused = false;
    double pausedSeconds = 0;

    // The off-line clock.
    bool manual = false;
    double manualSeconds = 0;
    std::unique_ptr<PcmBuffer> decoded;
};

Music& music()
{
    static Music state;
    return state;
}

void dropStream(Music& m)
{
    if (m.output)
        m.output->setSource(nullptr);
    m.stream.reset();
    m.decoded.reset();
    m.shownValid = false;
}

// The audio thread's estimate of the frame heard now, followed smoothly:
// between render calls it runs on the wall clock, and the difference between
// that and a fresh estimate is worked off gradually rather than jumped.
double streamFrame(Music& m)
{
    WallClock::time_point now = WallClock::now();
    MusicStream::Clock clock = m.stream->clock();
    if (clock.seekPending) {
        m.shownFrame = static_cast<double>(clock.seekFrame);
        m.shownAt = now;
        m.shownValid = false;
        return m.shownFrame;
    }
    double estimate = static_cast<double>(clock.heardFrame);
    if (clock.advancing)
        estimate += std::max(0.0, secondsBetween(clock.at, now)) * kOutputRate;
    estimate = std::min(estimate, static_cast<double>(clock.heardLimit));

    if (!m.shownValid || m.shownSeekCount != clock.seekCount) {
        m.shownFrame = estimate;
    } else {
        double elapsed = secondsBetween(m.shownAt, now);
        double predicted = m.shownFrame + (clock.advancing ? elapsed * kOutputRate : 0.0);
        double error = estimate - predicted;
        double next = std::abs(error) > kSnapSeconds * kOutputRate
                          ? estimate
                          : predicted + error * std::min(1.0, elapsed / kSlewSeconds);
        // Never backwards; a clock ahead of the music waits for it.
        m.shownFrame = std::max(m.shownFrame, std::min(next, static_cast<double>(clock.heardLimit)));
    }
    m.shownAt = now;
    m.shownValid = true;
    m.shownSeekCount = clock.seekCount;
    return m.shownFrame;
}

void clearSpectrumBins()
{
    std::fill(::spectrum, ::spectrum + kSpectrumBins, 0.0f);
}

} // namespace

void initAudio()
{
    Music& m = music();
    if (!m.output)
        m.output = std::make_unique<AudioOutput>();
    if (m.stream)
        m.output->setSource(m.stream.get());
}

void chooseMusic(const std::vector<Core::QXCFormat::Entry>& resources)
{
    Ref<Core::Resource> chosen = findMusic(resources);
    if (!chosen)
        return;
    Music& m = music();
    dropStream(m);
    m.resource = chosen;
    try {
        auto decoder = std::make_unique<MusicDecoder>(m.resource->data(), m.resource->dataSize());
        m.stream = std::make_unique<MusicStream>(std::move(decoder));
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "zorvo: %s \"%s\"; the show runs without music\n", error.what(),
                     m.resource->name().c_str());
        return;
    }
    // A capture opens no output: the stream then waits for the off-line clock.
    if (m.output)
        m.output->setSource(m.stream.get());
}

void startMusic()
{
    Music& m = music();
    if (m.stream) {
        m.stream->start();
        return;
    }
    if (m.wallRunning)
        m.wallBase = 0;
    m.wallRunning = true;
    m.wallStart = WallClock::now();
}

void seekMusic(float seconds)
{
    Music& m = music();
    double target = std::max(0.0, static_cast<double>(seconds));
    if (m.paused)
        m.pausedSeconds = target;
    if (m.stream) {
        m.stream->seek(static_cast<int64_t>(std::llround(target * kOutputRate)));
        return;
    }
    m.wallBase = target;
    m.wallStart = WallClock::now();
}

float musicPosition()
{
    Music& m = music();
    if (m.manual)
        return static_cast<float>(m.manualSeconds);
    if (m.paused)
        return static_cast<float>(m.pausedSeconds);
    if (m.stream)
        return static_cast<float>(streamFrame(m) / kOutputRate);
    double elapsed = m.wallRunning ? secondsBetween(m.wallStart, WallClock::now()) : 0.0;
    return static_cast<float>(m.wallBase + elapsed);
}

void updateAudio()
{
    Music& m = music();
    if (!m.analyzer)
        m.analyzer = std::make_unique<SpectrumAnalyzer>();
    if (m.manual) {
        spectrumAt(*m.decoded, m.manualSeconds, ::spectrum);
        return;
    }
    if (!m.stream) {
        clearSpectrumBins();
        return;
    }
    // The clock counts the frames played, at the output's rate; the
    // spectrum is of the music's own samples at its own rate.
    float samples[kFftSize];
    m.stream->windowAt(streamFrame(m) / kOutputRate, samples);
    m.analyzer->analyse(samples, ::spectrum);
}

float* spectrum()
{
    return ::spectrum;
}

void shutdownAudio()
{
    Music& m = music();
    m.output.reset();  // stops the audio thread before the stream goes
    dropStream(m);
    m.resource.reset();
    m.analyzer.reset();
    m.wallRunning = false;
    m.wallBase = 0;
    m.manual = false;
    m.manualSeconds = 0;
    m.paused = false;
}

void pauseMusic(bool pause)
{
    Music& m = music();
    if (pause == m.paused || m.manual)
        return;
    if (pause) {
        // The picture stops at the position shown last; the music stops
        // within a buffer of it and resumes from exactly there.
        m.pausedSeconds = musicPosition();
        m.paused = true;
        if (m.stream)
            m.stream->stop();
        m.wallRunning = false;
        return;
    }
    m.paused = false;
    m.wallRunning = !m.stream;
    seekMusic(static_cast<float>(m.pausedSeconds));
    if (m.stream)
        m.stream->start();
}

bool musicPaused()
{
    return music().paused;
}

std::string outputDescription()
{
    Music& m = music();
    return m.output ? m.output->description() : "no audio output opened";
}

PcmBuffer decodeChosenMusic()
{
    Music& m = music();
    if (!m.stream)
        return PcmBuffer();
    return decodeMusic(m.resource->data(), m.resource->dataSize());
}

void setMusicClock(double seconds)
{
    Music& m = music();
    if (!m.manual) {
        m.manual = true;
        if (m.stream)
            m.stream->stop();
        m.decoded = std::make_unique<PcmBuffer>(decodeChosenMusic());
    }
    m.manualSeconds = seconds;
}

} // namespace Audio
