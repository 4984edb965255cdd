#pragma once

// The music's frequency spectrum of this frame: entries 0 to 255 are the
// magnitudes of the audio heard now, 256 to 511 stay 0. Filled by the audio
// layer once per frame, read by the spectrum-driven functions.
constexpr int kSpectrumSize = 512;
extern float spectrum[kSpectrumSize];
