#pragma once
#include <cstdint>

namespace Math {

// The process-wide lattice gradient noise. Filled once at start-up from the
// engine's random generator (core/Random.h), so noise differs from run to
// run unless the player was given a seed. Repeats every 256 units along each axis.
class Perlin {
public:
    static constexpr int kSize = 4096;
    static constexpr int kTableSize = 2 * kSize + 2;

    static Perlin& instance();
    static void destroyInstance();
    virtual ~Perlin() = default;

    // Reseeds the engine generator when seed is not 0, then fills the tables.
    void init(uint32_t seed);
    float noise1(float x) const;
    float noise2(float x, float y) const;
    float noise3(float x, float y, float z) const;
    // Sum of |noise3| over octaves f, f/2, ... down to 1, each weighted 1/f.
    float turbulence(float x, float y, float z, float frequency) const;

private:
    Perlin() = default;

    int32_t permutation_[kTableSize] = {};
    float gradients3_[kTableSize][3] = {};
    float gradients2_[kTableSize][2] = {};
    float gradients1_[kTableSize] = {};
};

} // namespace Math
