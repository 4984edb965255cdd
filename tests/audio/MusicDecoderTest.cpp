/*
 * Tests decoding encoded music into interleaved stereo PCM, seeking and reading through a decoder,
 * resampling to the 44100 Hz output, spectra taken at the music's own rate, and a playing stream
 * that keeps the source samples it went through. The MusicFixtures helpers build click tracks and
 * sines, encode them as Ogg or MP3, and pick the peak bin of a spectrum. clickFrames turns decoded
 * audio back into click positions, so timing can be compared to the frames where the clicks were
 * placed. Frame checks allow 3 frames of slack.
 */
#include "MusicFixtures.h"
#include "audio/MusicDecoder.h"
#include "audio/MusicStream.h"
#include "audio/SpectrumAnalyzer.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

using namespace MusicFixtures;

namespace {

// Choosing this frequency puts a sine exactly on band 16 of a 512-point FFT at 44100 Hz, so its
// energy lands in one bin.
constexpr double kBin16 = 16 * 44100.0 / 512;  // 1378.125 Hz

Audio::PcmBuffer decode(const std::string& bytes)
{
    // Lets tests pass encoded bytes held in a std::string; the pointer is only used during the
    // call, while the string is alive.
    return Audio::decodeMusic(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Frames (of the left side) where a click sounds, one per click.
std::vector<int64_t> clickFrames(const float* stereo, int64_t frames)
{
    std::vector<int64_t> found;
    for (int64_t i = 0; i < frames; ++i)
        if (std::fabs(stereo[2 * i]) > 0.3f) {
            found.push_back(i);
            // Skipping 1000 frames stops one click from being counted several times, so clicks
            // closer than that would merge; 0.25 s spacing is 11025 frames at 44100 Hz.
            i += 1000;
        }
    return found;
}

struct Decoding : ::testing::TestWithParam<Codec> {};

TEST_P(Decoding, ClickTrackKeepsItsTimingAndLength)
{
    // 2 s with a click every 0.25 s gives 8 clicks, expected at frames 0, 11025, 22050 and so on.
    Audio::PcmBuffer pcm = decode(encode(clicks(2.0, 0.25, 44100), 44100, GetParam()));
    EXPECT_NEAR(pcm.seconds(), 2.0, 0.001);
    std::vector<int64_t> found = clickFrames(pcm.samples.data(), pcm.frames());
    ASSERT_EQ(found.size(), 8u);
    for (size_t i = 0; i < found.size(); ++i)
        EXPECT_NEAR(static_cast<double>(found[i]), 11025.0 * static_cast<double>(i), 3.0) << "click " << i;
    // A mono source must reach both sides unchanged, sample for sample.
    for (int64_t i = 0; i < pcm.frames(); ++i)
        ASSERT_EQ(pcm.samples[2 * i], pcm.samples[2 * i + 1]) << "mono goes to both sides";
}

TEST_P(Decoding, SeekLandsOnTheRequestedFrame)
{
    std::string bytes = encode(clicks(2.0, 0.25, 44100), 44100, GetParam());
    Audio::MusicDecoder decoder(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // 8000 stereo frames, so 16000 floats.
    std::vector<float> block(2 * 8000);
    // A click sounds at 1.25 s; land 0.1 s before it, then jump back before the one at 0.5 s.
    for (double target : {1.15, 0.4}) {
        // For 1.15 s the seek lands on frame 50715 and the click at 1.25 s (frame 55125) is 4410
        // frames in; for 0.4 s it lands on 17640 and the click at 22050 is again 4410 frames in.
        decoder.seek(std::llround(target * 44100));
        ASSERT_EQ(decoder.read(block.data(), 8000), 8000u);
        std::vector<int64_t> found = clickFrames(block.data(), 8000);
        ASSERT_FALSE(found.empty()) << target;
        EXPECT_NEAR(static_cast<double>(found[0]), 4410.0, 3.0) << target;
    }
    // Frame 132300 (3 s) is past the 2 s of music, so a read there returns no frames.
    decoder.seek(3 * 44100);
    EXPECT_EQ(decoder.read(block.data(), 100), 0u) << "past the end";
}

// The name generator gives the instances readable names instead of indices.
INSTANTIATE_TEST_SUITE_P(Codecs, Decoding, ::testing::Values(Codec::Ogg, Codec::Mp3),
                         [](const auto& info) { return info.param == Codec::Ogg ? "Ogg" : "Mp3"; });

// The spectrum is the music's own: 512 of its samples at its own rate, so
// band k is k × rate / 512 Hz whatever the output plays at.
TEST(Spectrum, BandsAreThoseOfTheMusicsOwnRate)
{
    struct Case {
        int rate;
        double hertz;
        int bin;
    } cases[] = {{44100, kBin16, 16}, {48000, 1500, 16}, {48000, 3000, 32}, {22050, 16 * 22050.0 / 512, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz music, a tone of " + std::to_string(c.hertz));
        Audio::PcmBuffer pcm = decode(encode(sine(c.hertz, 1.0, c.rate, 0.5f), c.rate, Codec::Ogg));
        EXPECT_EQ(pcm.rate, c.rate);
        EXPECT_NEAR(pcm.seconds(), 1.0, 0.002);
        // 256 magnitudes are the lower half of a 512-point transform.
        float magnitudes[256];
        Audio::spectrumAt(pcm, 0.5, magnitudes);
        EXPECT_EQ(peakBin(magnitudes), c.bin);
        // A sine of amplitude 0.5 reads about 0.5 in its band, so magnitudes are scaled to
        // amplitude.
        EXPECT_NEAR(magnitudes[c.bin], 0.5f, 0.05f);
    }
}

// What is played is at the output's rate: other rates are resampled, and a
// click keeps its time.
TEST(Resampling, PlaybackIsAt44100WhateverTheMusicsRate)
{
    for (int rate : {22050, 48000}) {
        std::string bytes = encode(clicks(2.0, 0.25, rate), rate, Codec::Ogg);
        Audio::MusicDecoder decoder(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        // Room for 3 s of output, so a read that stops near 2 s shows where the resampled music
        // ends.
        std::vector<float> played(2 * 3 * 44100);
        const size_t frames = decoder.read(played.data(), 3 * 44100);
        // Two seconds at either source rate must come out as about 88200 output frames.
        EXPECT_NEAR(static_cast<double>(frames), 2.0 * 44100, 3.0) << rate;
        std::vector<int64_t> found = clickFrames(played.data(), static_cast<int64_t>(frames));
        ASSERT_EQ(found.size(), 8u) << rate;
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_NEAR(static_cast<double>(found[i]), 11025.0 * static_cast<double>(i), 3.0) << rate << " click " << i;
    }
}

// A playing stream keeps the music's samples it went through, at the
// music's rate: the window it gives for a time is the one the whole
// decoded music gives, before and after a seek.
TEST(MusicStream, WindowsOfPlayedMusicAreThoseOfTheDecodedMusic)
{
    for (int rate : {44100, 48000}) {
        SCOPED_TRACE(std::to_string(rate) + " Hz music");
        // The first second is a tone on band 16 at this rate and the second second is on band 32,
        // so a window's peak shows which half it came from.
        std::vector<float> music = sine(16 * rate / 512.0, 1.0, rate, 0.5f);
        std::vector<float> high = sine(32 * rate / 512.0, 1.0, rate, 0.5f);
        music.insert(music.end(), high.begin(), high.end());
        const std::string bytes = encode(music, rate, Codec::Ogg);
        const Audio::PcmBuffer pcm = decode(bytes);
        Audio::MusicStream stream(
            std::make_unique<Audio::MusicDecoder>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        EXPECT_EQ(stream.sourceRate(), rate);
        Audio::SpectrumAnalyzer analyzer;
        std::vector<float> buffer(2 * 1024);
        // Each buffer is 1024 output frames; 30 of them at 44100 Hz are about 0.70 s.
        auto play = [&](int buffers) {
            for (int i = 0; i < buffers; ++i)
                stream.render(buffer.data(), 1024, Audio::WallClock::now());
        };
        struct Step {
            double seek;   // negative: none
            int buffers;   // of 1024 frames at 44100 Hz
            double at;
            int bin;
        } steps[] = {{-1, 30, 0.5, 16}, {-1, 5, 0.62, 16}, {1.3, 15, 1.5, 32}, {0.2, 20, 0.5, 16}};
        stream.start();
        for (const Step& step : steps) {
            SCOPED_TRACE("at " + std::to_string(step.at));
            if (step.seek >= 0)
                stream.seek(std::llround(step.seek * Audio::kOutputRate));
            play(step.buffers);
            float live[Audio::kFftSize], decoded[Audio::kFftSize];
            stream.windowAt(step.at, live);
            Audio::monoWindowAt(pcm, step.at, decoded);
            // The held window must match the one built from the whole decoded music to within 1e-6
            // per sample.
            for (int i = 0; i < Audio::kFftSize; ++i)
                ASSERT_NEAR(live[i], decoded[i], 1e-6f) << "sample " << i;
            float magnitudes[256];
            analyzer.analyse(live, magnitudes);
            EXPECT_EQ(peakBin(magnitudes), step.bin);
        }
        // Played long ago (or never): not held.
        float old[Audio::kFftSize];
        // After the last seek to 0.2 s only about 0.2–0.66 s has played, so 1.2 s is outside what
        // the stream holds; a largest sample of 0 shows it returned silence.
        stream.windowAt(1.2, old);
        EXPECT_EQ(*std::max_element(old, old + Audio::kFftSize), 0.0f);
    }
}

TEST(UnreadableMusic, Throws)
{
    // A run of 4000 identical bytes, an empty input and the first 30 bytes of a real Ogg file must
    // each throw.
    std::string garbage(4000, '\x5a');
    EXPECT_THROW(decode(garbage), std::runtime_error);
    EXPECT_THROW(decode(""), std::runtime_error);
    std::string cut = encode(sine(kBin16, 1.0, 44100, 0.5f), 44100, Codec::Ogg).substr(0, 30);
    EXPECT_THROW(decode(cut), std::runtime_error);
    // A real file at a rate no music has would resample into gigabytes.
    std::string slow = encode(sine(50, 10.0, 1000, 0.5f), 1000, Codec::Ogg);
    EXPECT_THROW(decode(slow), std::runtime_error);
}

TEST(Spectrum, FullScaleSineOnABinReadsOneThere)
{
    for (int bin : {16, 100, 255}) {
        // A duration of 512 / 44100 s gives exactly 512 samples, one transform frame; at full
        // scale the bin should read 1.0.
        std::vector<float> tone = sine(bin * 44100.0 / 512, 512.0 / 44100, 44100, 1.0f);
        float magnitudes[256];
        Audio::SpectrumAnalyzer analyzer;
        analyzer.analyse(tone.data(), magnitudes);
        EXPECT_EQ(peakBin(magnitudes), bin);
        EXPECT_NEAR(magnitudes[bin], 1.0f, 0.01f) << bin;
        // Three bins away the level must stay below 0.01.
        EXPECT_LT(magnitudes[bin - 3], 0.01f) << "Hann leakage stays next to the bin";
    }
}

TEST(Spectrum, SpectrumAtFollowsTheMusicAndIsSilentOutsideIt)
{
    // Half a second of bin 16, then half a second of bin 32.
    std::vector<float> music = sine(kBin16, 0.5, 44100, 0.5f);
    std::vector<float> high = sine(2 * kBin16, 0.5, 44100, 0.5f);
    music.insert(music.end(), high.begin(), high.end());
    Audio::PcmBuffer pcm = decode(encode(music, 44100, Codec::Ogg));
    float magnitudes[256];
    Audio::spectrumAt(pcm, 0.25, magnitudes);
    EXPECT_EQ(peakBin(magnitudes), 16);
    Audio::spectrumAt(pcm, 0.75, magnitudes);
    EXPECT_EQ(peakBin(magnitudes), 32);
    // Times before the start and after the end of the one-second music must give all-zero
    // magnitudes.
    for (double outside : {-1.0, 5.0}) {
        Audio::spectrumAt(pcm, outside, magnitudes);
        EXPECT_EQ(*std::max_element(magnitudes, magnitudes + 256), 0.0f) << outside;
    }
}

} // namespace
