#pragma once
#include <cstdint>

// The engine's one pseudo-random generator. Everything random in a show
// (noise tables, effect layouts, particles) draws from it, and only the
// player seeds it (from --seed, else from the clock), so two runs with the
// same seed draw the same numbers. Its range is fixed at 0 to 32767 on every
// platform, which the effects' formulas assume; the standard library's
// rand() does not promise that range.
namespace Core {

constexpr int kRandomMax = 32767;

void seedRandom(uint32_t seed);
// The next number, 0 to kRandomMax.
int randomInt();
// The next number divided by kRandomMax: uniform in [0, 1].
float rand01();

} // namespace Core
