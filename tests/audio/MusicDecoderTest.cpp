#include "MusicFixtures.h"
#include "audio/MusicDecoder.h"
#include "audio/SpectrumAnalyzer.h"
#include <gtest/gtest.h>
#include <cmath>
#include <stdexcept>

using namespace MusicFixtures;

namespace {

constexpr double kBin16 = 16 * 44100.0 / 512;  // 1378.125 Hz

Audio::PcmBuffer decode(const std::string& bytes)
{
    return Audio::decodeMusic(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Frames (of the left side) where a click sounds, one per click.
std::vector<int64_t> clickFrames(const float* stereo, int64_t frames)
{
    std::vector<int64_t> found;
    for (int64_t i = 0; i < frames; ++i)
        if (std::fabs(stereo[2 * i]) > 0.3f) {
            found.push_back(i);
            i += 1000;
        }
    return found;
}

struct Decoding : ::testing::TestWithParam<Codec> {};

TEST_P(Decoding, ClickTrackKeepsItsTimingAndLength)
{
    Audio::PcmBuffer pcm = decode(encode(clicks(2.0, 0.25, 44100), 44100, GetParam()));
    EXPECT_NEAR(pcm.seconds(), 2.0, 0.001);
    std::vector<int64_t> found = clickFrames(pcm.samples.data(), pcm.frames());
    ASSERT_EQ(found.size(), 8u);
    for (size_t i = 0; i < found.size(); ++i)
        EXPECT_NEAR(static_cast<double>(found[i]), 11025.0 * static_cast<double>(i), 3.0) << "click " << i;
    for (int64_t i = 0; i < pcm.frames(); ++i)
        ASSERT_EQ(pcm.samples[2 * i], pcm.samples[2 * i + 1]) << "mono goes to both sides";
}

TEST_P(Decoding, SeekLandsOnTheRequestedFrame)
{
    std::string bytes = encode(clicks(2.0, 0.25, 44100), 44100, GetParam());
    Audio::MusicDecoder decoder(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    std::vector<float> block(2 * 8000);
    // A click sounds at 1.25 s; land 0.1 s before it, then jump back before the one at 0.5 s.
    for (double target : {1.15, 0.4}) {
        decoder.seek(std::llround(target * 44100));
        ASSERT_EQ(decoder.read(block.data(), 8000), 8000u);
        std::vector<int64_t> found = clickFrames(block.data(), 8000);
        ASSERT_FALSE(found.empty()) << target;
        EXPECT_NEAR(static_cast<double>(found[0]), 4410.0, 3.0) << target;
    }
    decoder.seek(3 * 44100);
    EXPECT_EQ(decoder.read(block.data(), 100), 0u) << "past the end";
}

INSTANTIATE_TEST_SUITE_P(Codecs, Decoding, ::testing::Values(Codec::Ogg, Codec::Mp3),
                         [](const auto& info) { return info.param == Codec::Ogg ? "Ogg" : "Mp3"; });

TEST(Resampling, OtherRatesAreResampledTo44100)
{
    for (int rate : {22050, 48000}) {
        Audio::PcmBuffer pcm = decode(encode(sine(kBin16, 1.0, rate, 0.5f), rate, Codec::Ogg));
        EXPECT_NEAR(pcm.seconds(), 1.0, 0.002) << rate;
        float magnitudes[256];
        Audio::spectrumAt(pcm, 0.5, magnitudes);
        EXPECT_EQ(peakBin(magnitudes), 16) << rate;
        EXPECT_NEAR(magnitudes[16], 0.5f, 0.05f) << rate;
    }
}

TEST(UnreadableMusic, Throws)
{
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
        std::vector<float> tone = sine(bin * 44100.0 / 512, 512.0 / 44100, 44100, 1.0f);
        float magnitudes[256];
        Audio::SpectrumAnalyzer analyzer;
        analyzer.analyse(tone.data(), magnitudes);
        EXPECT_EQ(peakBin(magnitudes), bin);
        EXPECT_NEAR(magnitudes[bin], 1.0f, 0.01f) << bin;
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
    for (double outside : {-1.0, 5.0}) {
        Audio::spectrumAt(pcm, outside, magnitudes);
        EXPECT_EQ(*std::max_element(magnitudes, magnitudes + 256), 0.0f) << outside;
    }
}

} // namespace
