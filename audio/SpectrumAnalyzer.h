#pragma once
#include "audio/MusicDecoder.h"

namespace Audio {

constexpr int kFftSize = 512;
constexpr int kSpectrumBins = kFftSize / 2;

// Magnitudes of a 512-sample FFT with a Hann window. Scale: |X[k]| times
// 2 / (sum of the window), so a full-scale sine centred on a bin reads 1.0
// there (and a constant signal of value a reads a in bin 0). Uses FFTW plans,
// which must be made and used on one thread: the main one.
class SpectrumAnalyzer {
public:
    SpectrumAnalyzer();
    ~SpectrumAnalyzer();
    SpectrumAnalyzer(const SpectrumAnalyzer&) = delete;
    SpectrumAnalyzer& operator=(const SpectrumAnalyzer&) = delete;

    // 512 mono samples in, 256 magnitudes out (bin 0 first).
    void analyse(const float* samples, float* magnitudes);

private:
    float window_[kFftSize];
    float windowSum_ = 0;
    float* input_ = nullptr;
    void* output_ = nullptr;  // fftwf_complex[kFftSize / 2 + 1]
    void* plan_ = nullptr;    // fftwf_plan
};

// The first frame, at `rate`, of the 512 frames centred on `seconds`.
int64_t firstWindowFrame(double seconds, int rate);
// The mono mix of the 512 frames of the music centred on `seconds`, at the
// music's own rate (zeros outside the music), as heard at that moment.
void monoWindowAt(const PcmBuffer& pcm, double seconds, float* samples);
// The spectrum heard at `seconds` of decoded music, for rendering off-line
// with a clock of one's own. Main thread only (see SpectrumAnalyzer).
void spectrumAt(const PcmBuffer& pcm, double seconds, float* magnitudes);

} // namespace Audio
