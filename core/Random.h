#pragma once
#include <cstdlib>

// A uniform number in [0, 1]: the standard generator's value over 32767.
// The generator's range differs between C libraries, so only its low 15
// bits are used and every platform gets the same spread.
inline float rand01()
{
    return static_cast<float>(std::rand() & 0x7fff) / 32767.0f;
}
