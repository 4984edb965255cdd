/*
 * Checks the seeded generator. The same seed replays the same sequence and another seed changes
 * it. Over many draws the integers reach both ends of 0..kRandomMax, and rand01 reaches both ends
 * of 0..1.
 */
#include "core/Random.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

// Reseeds before drawing, so every call starts its sequence afresh and two calls with one seed
// give equal vectors.
std::vector<int> draws(uint32_t seed, int count)
{
    Core::seedRandom(seed);
    std::vector<int> numbers;
    for (int i = 0; i < count; ++i)
        numbers.push_back(Core::randomInt());
    return numbers;
}

TEST(Random, ASeedGivesTheSameNumbersEveryTime)
{
    EXPECT_EQ(draws(7, 100), draws(7, 100));
    EXPECT_NE(draws(7, 100), draws(8, 100));
}

TEST(Random, NumbersCoverZeroTo32767AndRand01CoversZeroToOne)
{
    Core::seedRandom(1);
    int lowest = Core::kRandomMax, highest = 0;
    float lowest01 = 1.0f, highest01 = 0.0f;
    for (int i = 0; i < 200000; ++i) {
        const int n = Core::randomInt();
        ASSERT_GE(n, 0);
        ASSERT_LE(n, Core::kRandomMax);
        lowest = std::min(lowest, n);
        highest = std::max(highest, n);
        const float u = Core::rand01();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
        lowest01 = std::min(lowest01, u);
        highest01 = std::max(highest01, u);
    }
    // Being in bounds is not enough: with 200000 draws, the lowest and highest values must land
    // within 16 of each end, or near 0 and 1 for rand01.
    EXPECT_LT(lowest, 16);
    EXPECT_GT(highest, Core::kRandomMax - 16);
    EXPECT_LT(lowest01, 0.001f);
    EXPECT_GT(highest01, 0.999f);
}

} // namespace
