#include "MusicFixtures.h"
#include "core/Spectrum.h"
#include "platform/Audio.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace MusicFixtures;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kBin16 = 16 * 44100.0 / 512;  // 1378.125 Hz
constexpr double kBin32 = 2 * kBin16;

void sleepSeconds(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// How the clock moved while it was read every few milliseconds.
struct ClockRun {
    float first = 0, last = 0;
    double wall = 0;          // seconds followed
    double worstStep = 0;     // largest difference of a step from the wall clock's
    bool backwards = false;
    double rate() const { return (last - first) / wall; }
};

ClockRun followClock(double seconds)
{
    ClockRun run;
    Clock::time_point start = Clock::now();
    run.first = run.last = Audio::musicPosition();
    while (secondsSince(start) < seconds) {
        sleepSeconds(0.004);
        float now = Audio::musicPosition();
        double wall = secondsSince(start);
        run.backwards = run.backwards || now < run.last;
        run.worstStep = std::max(run.worstStep, std::abs((now - run.last) - (wall - run.wall)));
        run.last = now;
        run.wall = wall;
    }
    return run;
}

int heardBin()
{
    Audio::updateAudio();
    return peakBin(spectrum);
}

// One second of bin 16, then one of bin 32, as an Ogg resource at `rate`.
Ref<Core::Resource> twoTones(const std::string& name, int rate = 44100)
{
    std::vector<float> music = sine(16 * rate / 512.0, 1.0, rate, 0.5f);
    std::vector<float> high = sine(32 * rate / 512.0, 1.0, rate, 0.5f);
    music.insert(music.end(), high.begin(), high.end());
    return resource(name, encode(music, rate, Codec::Ogg));
}

// Plays through SDL's "dummy" driver, or through the silent output that
// stands in when SDL has no device at all.
struct Playback : ::testing::TestWithParam<const char*> {
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", GetParam(), 1);
        Audio::initAudio();
    }
    void TearDown() override { Audio::shutdownAudio(); }

    void play(const std::vector<Ref<Core::Resource>>& resources)
    {
        std::vector<Core::QXCFormat::Entry> entries;
        for (const auto& r : resources)
            entries.push_back({r->name(), r});
        Audio::chooseMusic(entries);
        Audio::startMusic();
    }
};

TEST_P(Playback, PositionRunsAtRealTimeSmoothlyAndNeverBack)
{
    play({resource("tune.ogg", encode(sine(kBin16, 3.0, 44100, 0.5f), 44100, Codec::Ogg))});
    sleepSeconds(0.15);
    ClockRun run = followClock(1.0);
    EXPECT_FALSE(run.backwards);
    // Loose bounds: the test shares a loaded machine (and runs under the
    // sanitizers in CI); bench_audio measures the real jitter. A clock that
    // stops, doubles or steps is still far outside them.
    EXPECT_NEAR(run.rate(), 1.0, 0.1);
    EXPECT_LT(run.worstStep, 0.03) << "a frame-to-frame step strays from the wall clock";
}

TEST_P(Playback, SeekLandsOnTheRequestedTimeAndTheSpectrumFollows)
{
    play({twoTones("tune.ogg")});
    sleepSeconds(0.2);
    EXPECT_EQ(heardBin(), 16);

    Audio::seekMusic(1.4f);
    Clock::time_point sought = Clock::now();
    EXPECT_FLOAT_EQ(Audio::musicPosition(), 1.4f);
    sleepSeconds(0.3);
    EXPECT_NEAR(Audio::musicPosition(), 1.4 + secondsSince(sought), 0.07);
    EXPECT_EQ(heardBin(), 32);

    Audio::seekMusic(0.25f);
    sought = Clock::now();
    EXPECT_FLOAT_EQ(Audio::musicPosition(), 0.25f);
    sleepSeconds(0.2);
    EXPECT_NEAR(Audio::musicPosition(), 0.25 + secondsSince(sought), 0.07);
    EXPECT_EQ(heardBin(), 16);
}

TEST_P(Playback, RunsOnInRealTimePastTheEndOfTheMusic)
{
    play({resource("short.ogg", encode(sine(kBin16, 0.3, 44100, 0.5f), 44100, Codec::Ogg))});
    struct Case {
        const char* what;
        float seek;  // negative: none
        double follow;
    } cases[] = {{"played from the start", -1, 0.6}, {"sought before the end", 0.1f, 0.4}, {"sought past the end", 1.0f, 0.3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.seek >= 0)
            Audio::seekMusic(c.seek);
        sleepSeconds(0.1);  // past the output's latency, which holds the clock
        ClockRun run = followClock(c.follow);
        EXPECT_FALSE(run.backwards);
        EXPECT_NEAR(run.rate(), 1.0, 0.1);
        EXPECT_LT(run.worstStep, 0.03) << "a step at the end of the music";
        EXPECT_GT(run.last, 0.35f);
        Audio::updateAudio();
        EXPECT_EQ(*std::max_element(spectrum, spectrum + 256), 0.0f) << "the spectrum past the end is silence";
    }
}

TEST_P(Playback, TheLastMusicInPackageOrderPlays)
{
    Ref<Core::Resource> ogg = twoTones("theme.ogg");  // bin 16 at the start
    Ref<Core::Resource> mp3 = resource("theme.mp3.v2", encode(sine(kBin32, 1.0, 44100, 0.5f), 44100, Codec::Mp3));
    Ref<Core::Resource> text = resource("notes.txt", "not music");
    struct Case {
        std::vector<Ref<Core::Resource>> package;
        int bin;
    } cases[] = {{{ogg, mp3, text}, 32}, {{mp3, ogg}, 16}};
    for (const Case& c : cases) {
        std::fill(spectrum, spectrum + kSpectrumSize, 7.0f);
        std::fill(spectrum, spectrum + 256, 0.0f);
        play(c.package);
        // A loaded machine can be slow to get the music going: listen for up
        // to 0.8 s, well within the first tone.
        sleepSeconds(0.1);
        for (int tries = 0; tries < 28 && !(heardBin() == c.bin && spectrum[c.bin] > 0.3f); ++tries)
            sleepSeconds(0.025);
        EXPECT_EQ(heardBin(), c.bin);
        EXPECT_GT(spectrum[c.bin], 0.3f);
        for (int i = 256; i < kSpectrumSize; ++i)
            ASSERT_EQ(spectrum[i], 7.0f) << "entry " << i << " is not the spectrum's to write";
        Audio::shutdownAudio();
        Audio::initAudio();
    }
}

TEST_P(Playback, WithoutPlayableMusicTheClockIsTheWallClock)
{
    std::string cut = encode(sine(kBin16, 1.0, 44100, 0.5f), 44100, Codec::Mp3).substr(0, 200);
    const std::vector<Ref<Core::Resource>> packages[] = {
        {twoTones("good.ogg"), resource("bad.mp3", cut)},  // the last match wins
        {resource("bad.mp3", std::string(3000, '\x11'))},
        {resource("track.efx", "no music here")},
    };
    for (const auto& package : packages) {
        play(package);
        Clock::time_point start = Clock::now();
        sleepSeconds(0.2);
        EXPECT_NEAR(Audio::musicPosition(), secondsSince(start), 0.03);
        Audio::seekMusic(5.0f);
        start = Clock::now();
        sleepSeconds(0.1);
        EXPECT_NEAR(Audio::musicPosition(), 5.0 + secondsSince(start), 0.03);
        EXPECT_EQ(heardBin(), 0);
        EXPECT_EQ(spectrum[0], 0.0f);
        Audio::shutdownAudio();
        Audio::initAudio();
    }
}

TEST_P(Playback, AnExplicitClockDrivesPositionAndSpectrum)
{
    play({twoTones("tune.ogg")});
    Audio::setMusicClock(1.5);
    EXPECT_EQ(Audio::musicPosition(), 1.5f);
    EXPECT_EQ(heardBin(), 32);
    Audio::setMusicClock(0.5);
    EXPECT_EQ(Audio::musicPosition(), 0.5f);
    EXPECT_EQ(heardBin(), 16);
}

// The output plays at 44.1 kHz, but the bands are those of the music's own
// rate, played or on the explicit clock: at 48 kHz a tone of 1500 Hz is in
// band 16 (1500 / (48000 / 512)), not 17 as it would be after resampling.
TEST_P(Playback, TheSpectrumIsOfTheMusicAtItsOwnRate)
{
    for (int rate : {44100, 48000}) {
        SCOPED_TRACE(std::to_string(rate) + " Hz music");
        play({twoTones("tune.ogg", rate)});
        sleepSeconds(0.1);
        for (int tries = 0; tries < 28 && !(heardBin() == 16 && spectrum[16] > 0.3f); ++tries)
            sleepSeconds(0.025);
        EXPECT_EQ(heardBin(), 16);
        EXPECT_GT(spectrum[16], 0.3f);
        Audio::seekMusic(1.4f);
        sleepSeconds(0.1);
        for (int tries = 0; tries < 20 && !(heardBin() == 32 && spectrum[32] > 0.3f); ++tries)
            sleepSeconds(0.025);
        EXPECT_EQ(heardBin(), 32);

        Audio::setMusicClock(0.5);
        EXPECT_EQ(heardBin(), 16);
        EXPECT_NEAR(spectrum[16], 0.5f, 0.05f);
        Audio::setMusicClock(1.5);
        EXPECT_EQ(heardBin(), 32);
        Audio::shutdownAudio();
        Audio::initAudio();
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, Playback, ::testing::Values("dummy", "zorvo-no-such-driver"),
                         [](const auto& info) { return std::string(info.param) == "dummy" ? "SdlDummy" : "Silent"; });

} // namespace
