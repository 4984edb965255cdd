/*
 * Checks the Perlin noise singleton and RandomFunction, which maps one-dimensional noise into a
 * range. Every test shares the instance, so SetUp reseeds it with 1234 before each one: some tests
 * reseed it with other values or destroy it, and exact comparisons need the same tables every
 * time. Expectations rest on properties of the noise rather than on stored numbers.
 */
#include "core/BinaryStream.h"
#include "math/Perlin.h"
#include "math/RandomFunction.h"
#include "TestFiles.h"
#include <cmath>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

using namespace Math;

namespace {

class PerlinTest : public ::testing::Test {
protected:
    void SetUp() override { Perlin::instance().init(1234); }
    Perlin& noise = Perlin::instance();
};

// 150 values along a line: 50 steps of 0.37 from -7, each giving one sample each in 1, 2 and 3
// dimensions.
std::vector<float> samples(const Perlin& p)
{
    std::vector<float> values;
    for (int i = 0; i < 50; ++i) {
        const float x = 0.37f * static_cast<float>(i) - 7.0f;
        values.push_back(p.noise1(x));
        values.push_back(p.noise2(x, 1.3f * x));
        values.push_back(p.noise3(x, 0.5f * x, 2.1f - x));
    }
    return values;
}

} // namespace

TEST_F(PerlinTest, ZeroAtLatticePoints)
{
    // Integer coordinates sit on the lattice, where each gradient term is zero, so the results
    // must be exactly 0.
    for (int i = -300; i <= 300; i += 7) {
        const float v = static_cast<float>(i);
        EXPECT_EQ(noise.noise1(v), 0.0f) << i;
        EXPECT_EQ(noise.noise2(v, 3.0f - v), 0.0f) << i;
        EXPECT_EQ(noise.noise3(v, -v, 11.0f), 0.0f) << i;
    }
}

TEST_F(PerlinTest, RepeatsEvery256Units)
{
    // Coordinates whose sums with 4096 are exact repeat exactly.
    for (float x : {0.25f, 17.75f, -100.5f, 1000.125f}) {
        // Offsets with few fraction bits keep x + 256 exact in float, so the same cell and
        // fraction are reached and the comparison can be exact.
        EXPECT_EQ(noise.noise1(x + 256.0f), noise.noise1(x)) << x;
        EXPECT_EQ(noise.noise2(x + 256.0f, 3.5f), noise.noise2(x, 3.5f)) << x;
        EXPECT_EQ(noise.noise3(1.5f, x, x + 256.0f), noise.noise3(1.5f, x, x)) << x;
    }
}

TEST_F(PerlinTest, SameSeedSameNoiseAndValuesStayBounded)
{
    const std::vector<float> first = samples(noise);
    // The same seed must rebuild identical tables; another seed must change at least one value.
    noise.init(1234);
    EXPECT_EQ(samples(noise), first);
    noise.init(99);
    EXPECT_NE(samples(noise), first);

    bool anyNonZero = false;
    for (float v : first) {
        EXPECT_LE(std::fabs(v), 1.0f);
        anyNonZero = anyNonZero || v != 0.0f;
    }
    EXPECT_TRUE(anyNonZero);
}

TEST_F(PerlinTest, TurbulenceSumsOctavesDownToOne)
{
    const float x = 0.3f, y = 1.7f, z = -2.2f;
    // Size 0.5 sums no octaves and gives 0; size 1 gives one. For size 4 the octaves are at
    // frequencies 4, 2 and 1 with weights 1/4, 1/2 and 1; EXPECT_EQ is exact, so the order of the
    // additions in the expected sum matters.
    EXPECT_EQ(noise.turbulence(x, y, z, 0.5f), 0.0f);
    EXPECT_EQ(noise.turbulence(x, y, z, 1.0f), std::fabs(noise.noise3(x, y, z)));
    const float expected = std::fabs(noise.noise3(4 * x, 4 * y, 4 * z)) / 4.0f +
                           std::fabs(noise.noise3(2 * x, 2 * y, 2 * z)) / 2.0f + std::fabs(noise.noise3(x, y, z));
    EXPECT_EQ(noise.turbulence(x, y, z, 4.0f), expected);
    // Extreme inputs end and give numbers or NaN, never a hang or a crash.
    noise.turbulence(x, y, z, INFINITY);
    noise.noise3(-1e30f, 1e30f, NAN);
}

TEST_F(PerlinTest, UnfilledInstanceReadsZeros)
{
    // A recreated instance that was never seeded is expected to read zeros; reseeding afterwards
    // leaves the shared instance as the other tests expect.
    Perlin::destroyInstance();
    EXPECT_EQ(Perlin::instance().noise3(0.5f, 0.25f, 0.75f), 0.0f);
    Perlin::instance().init(1234);
}

TEST_F(PerlinTest, RandomFunctionMapsNoiseBetweenItsBounds)
{
    RandomFunction function;
    function.minimum = 2.0f;
    function.maximum = 4.0f;
    function.scale = 0.5f;
    // t / scale = 2 is a lattice point with noise 0, mapped to 0 * 0.5 + 0.5 = 0.5 of the range: 2
    // + 2 * 0.5 = 3.
    EXPECT_EQ(function.evaluate(1.0f), 3.0f); // lattice point: noise 0
    for (float t : {0.1f, 0.33f, 2.9f})
        EXPECT_EQ(function.evaluate(t), 2.0f + 2.0f * (noise.noise1(t / 0.5f) * 0.5f + 0.5f)) << t;

    function.combineMode = 1;
    std::ostringstream out;
    function.write(out);
    // Body fields: combine mode 1, then minimum, maximum and scale as four-byte floats.
    EXPECT_EQ(TestFiles::hex(out.str()), "01 00 00 00 00 00 00 40 00 00 80 40 00 00 00 3F");
    std::istringstream in(out.str());
    RandomFunction copy;
    copy.read(in);
    std::ostringstream again;
    copy.write(again);
    EXPECT_EQ(again.str(), out.str());
}
