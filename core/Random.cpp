#include "core/Random.h"

namespace Core {

namespace {
// The linear congruential generator the C standard gives as its example:
// small, fast, and the same sequence everywhere for a seed.
uint32_t state = 1;
}

void seedRandom(uint32_t seed) { state = seed; }

int randomInt()
{
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state / 65536u) % 32768u);
}

float rand01() { return static_cast<float>(randomInt()) / static_cast<float>(kRandomMax); }

} // namespace Core
