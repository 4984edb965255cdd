/*
 * Builds a Hann window and an FFTW real-to-complex plan once per analyzer. analyse windows 512
 * samples, runs the plan and scales the magnitudes. monoWindowAt cuts the centred window out of
 * decoded music, and spectrumAt feeds it to one shared analyzer.
 */
#include "audio/SpectrumAnalyzer.h"
#include <fftw3.h>
#include <cmath>

namespace Audio {

SpectrumAnalyzer::SpectrumAnalyzer()
{
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < kFftSize; ++i) {
        // Periodic Hann (divided by kFftSize, not kFftSize - 1). Its sum is 256, so a sine of
        // amplitude A centred on a bin gives |X| = 128A, which 2 / 256 turns back into A.
        window_[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * pi * i / kFftSize));
        windowSum_ += window_[i];
    }
    input_ = fftwf_alloc_real(kFftSize);
    fftwf_complex* output = fftwf_alloc_complex(kFftSize / 2 + 1);
    output_ = output;
    plan_ = fftwf_plan_dft_r2c_1d(kFftSize, input_, output, FFTW_ESTIMATE);
}

SpectrumAnalyzer::~SpectrumAnalyzer()
{
    fftwf_destroy_plan(static_cast<fftwf_plan>(plan_));
    fftwf_free(output_);
    fftwf_free(input_);
}

void SpectrumAnalyzer::analyse(const float* samples, float* magnitudes)
{
    for (int i = 0; i < kFftSize; ++i)
        input_[i] = samples[i] * window_[i];
    fftwf_execute(static_cast<fftwf_plan>(plan_));
    const fftwf_complex* bins = static_cast<const fftwf_complex*>(output_);
    // Only bins 0 to 255 are read; the last of the 257 bins the plan writes is dropped.
    for (int k = 0; k < kSpectrumBins; ++k) {
        float scale = (k == 0 ? 1.0f : 2.0f) / windowSum_;
        magnitudes[k] = std::hypot(bins[k][0], bins[k][1]) * scale;
    }
}

int64_t firstWindowFrame(double seconds, int rate)
{
    // At 1.0 s and 44100 Hz, the window runs from frame 43844 to frame 44355.
    return static_cast<int64_t>(std::floor(seconds * rate)) - kFftSize / 2;
}

void monoWindowAt(const PcmBuffer& pcm, double seconds, float* samples)
{
    int64_t first = firstWindowFrame(seconds, pcm.rate);
    int64_t frames = pcm.frames();
    for (int i = 0; i < kFftSize; ++i) {
        int64_t frame = first + i;
        bool inside = frame >= 0 && frame < frames;
        samples[i] = inside ? 0.5f * (pcm.samples[2 * frame] + pcm.samples[2 * frame + 1]) : 0.0f;
    }
}

void spectrumAt(const PcmBuffer& pcm, double seconds, float* magnitudes)
{
    static SpectrumAnalyzer analyzer;
    float samples[kFftSize];
    monoWindowAt(pcm, seconds, samples);
    analyzer.analyse(samples, magnitudes);
}

} // namespace Audio
