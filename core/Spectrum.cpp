/*
 * Holds the shared spectrum, all zero until the audio layer fills it.
 */
#include "core/Spectrum.h"

float spectrum[kSpectrumSize] = {};
