/*
 * Generates gradient noise in one, two and three dimensions from a shared instance whose tables
 * init() fills with a shuffled permutation and random unit gradients. Each noise call finds the
 * lattice cell of every coordinate and hashes its corners through the permutation. It then dots
 * their gradients with the offsets and blends the results with a smooth fade. Turbulence sums
 * absolute 3D noise over halving frequencies.
 */
#include "math/Perlin.h"
#include "core/Random.h"
#include <cmath>
#include <utility>

namespace Math {

namespace {

// Created on first use by instance() and freed by destroyInstance(), after which instance() makes
// a new one.
Perlin* perlinInstance = nullptr;

// One gradient component in [-1, 1) in steps of 1/4096.
float randomComponent()
{
    return static_cast<float>((Core::randomInt() % 8192) - 4096) / 4096.0f;
}

// The lattice cell of one coordinate: its two corners (low 8 bits) and the
// offsets from them.
struct Lattice {
    int b0, b1;
    float r0, r1;
};

Lattice lattice(float v)
{
    // The shift keeps coordinates above -4096 positive, so truncation acts as floor there.
    // Example: v 1.25 gives t 4097.25 and k 4097, so corners 1 and 2 with offsets 0.25 and -0.75.
    const float t = v + 4096.0f;
    // Truncation toward zero; coordinates beyond the int range (or NaN) fall
    // back to cell 0 rather than an undefined conversion.
    const int32_t k = (t > -2147483648.0f && t < 2147483648.0f) ? static_cast<int32_t>(t) : 0;
    Lattice cell;
    cell.b0 = k & 255;
    cell.b1 = (k + 1) & 255;
    cell.r0 = t - static_cast<float>(k);
    cell.r1 = cell.r0 - 1.0f;
    return cell;
}

// 3r² - 2r³ is 0 at 0 and 1 at 1, with zero slope at both ends; fade(0.25) = 0.15625.
float fade(float r) { return r * r * (3.0f - 2.0f * r); }
float lerp(float s, float a, float b) { return a + s * (b - a); }

void normalise(float* v, int n)
{
    float squared = 0.0f;
    for (int i = 0; i < n; ++i)
        squared += v[i] * v[i];
    // A zero vector stays zero instead of being divided by a zero length.
    if (squared == 0.0f)
        return;
    const float length = std::sqrt(squared);
    for (int i = 0; i < n; ++i)
        v[i] = v[i] / length;
}

} // namespace

Perlin& Perlin::instance()
{
    if (!perlinInstance)
        perlinInstance = new Perlin;
    return *perlinInstance;
}

void Perlin::destroyInstance()
{
    delete perlinInstance;
    perlinInstance = nullptr;
}

void Perlin::init(uint32_t seed)
{
    // A seed of 0 leaves the random generator as earlier draws left it, so the tables depend on
    // that state.
    if (seed != 0)
        Core::seedRandom(seed);
    for (int i = 0; i < kSize; ++i) {
        permutation_[i] = i;
        gradients1_[i] = randomComponent();
        for (int c = 0; c < 2; ++c)
            gradients2_[i][c] = randomComponent();
        normalise(gradients2_[i], 2);
        for (int c = 0; c < 3; ++c)
            gradients3_[i][c] = randomComponent();
        normalise(gradients3_[i], 3);
    }
    // Each position from the top down is swapped with one picked from the whole table by
    // randomInt() % kSize.
    for (int i = kSize - 1; i > 0; --i)
        std::swap(permutation_[i], permutation_[Core::randomInt() % kSize]);
    // The upper part repeats the lower one so chained lookups need no wrap.
    for (int i = 0; i < kSize + 2; ++i) {
        permutation_[kSize + i] = permutation_[i];
        gradients1_[kSize + i] = gradients1_[i];
        for (int c = 0; c < 2; ++c)
            gradients2_[kSize + i][c] = gradients2_[i][c];
        for (int c = 0; c < 3; ++c)
            gradients3_[kSize + i][c] = gradients3_[i][c];
    }
}

float Perlin::noise1(float x) const
{
    const Lattice cx = lattice(x);
    const float u = cx.r0 * gradients1_[permutation_[cx.b0]];
    const float w = cx.r1 * gradients1_[permutation_[cx.b1]];
    // At a lattice point r0 is 0, so both u and the fade weight are 0. noise1 is therefore 0 at
    // every whole x.
    return lerp(fade(cx.r0), u, w);
}

float Perlin::noise2(float x, float y) const
{
    const Lattice cx = lattice(x);
    const Lattice cy = lattice(y);
    const int i = permutation_[cx.b0];
    const int j = permutation_[cx.b1];
    // Corners are hashed by chaining: the x corner's permutation entry plus the y corner index is
    // looked up again, which the repeated upper half keeps in range.
    const float* q00 = gradients2_[permutation_[i + cy.b0]];
    const float* q10 = gradients2_[permutation_[j + cy.b0]];
    const float* q01 = gradients2_[permutation_[i + cy.b1]];
    const float* q11 = gradients2_[permutation_[j + cy.b1]];
    const float sx = fade(cx.r0);
    const float a = lerp(sx, q00[0] * cx.r0 + q00[1] * cy.r0, q10[0] * cx.r1 + q10[1] * cy.r0);
    const float b = lerp(sx, q01[0] * cx.r0 + q01[1] * cy.r1, q11[0] * cx.r1 + q11[1] * cy.r1);
    return lerp(fade(cy.r0), a, b);
}

float Perlin::noise3(float x, float y, float z) const
{
    const Lattice cx = lattice(x);
    const Lattice cy = lattice(y);
    const Lattice cz = lattice(z);
    const int i = permutation_[cx.b0];
    const int j = permutation_[cx.b1];
    const int b00 = permutation_[i + cy.b0];
    const int b10 = permutation_[j + cy.b0];
    const int b01 = permutation_[i + cy.b1];
    const int b11 = permutation_[j + cy.b1];

    // The z corner is added to the xy hash and used directly as the gradient index, without
    // another permutation lookup.
    auto dot = [this](int index, float rx, float ry, float rz) {
        const float* g = gradients3_[index];
        return g[0] * rx + g[1] * ry + g[2] * rz;
    };
    const float sx = fade(cx.r0);
    const float sy = fade(cy.r0);
    const float sz = fade(cz.r0);

    // Face at rz0.
    float a = lerp(sx, dot(b00 + cz.b0, cx.r0, cy.r0, cz.r0), dot(b10 + cz.b0, cx.r1, cy.r0, cz.r0));
    float b = lerp(sx, dot(b01 + cz.b0, cx.r0, cy.r1, cz.r0), dot(b11 + cz.b0, cx.r1, cy.r1, cz.r0));
    const float nearFace = lerp(sy, a, b);
    // Face at rz1.
    a = lerp(sx, dot(b00 + cz.b1, cx.r0, cy.r0, cz.r1), dot(b10 + cz.b1, cx.r1, cy.r0, cz.r1));
    b = lerp(sx, dot(b01 + cz.b1, cx.r0, cy.r1, cz.r1), dot(b11 + cz.b1, cx.r1, cy.r1, cz.r1));
    const float farFace = lerp(sy, a, b);
    return lerp(sz, nearFace, farFace);
}

float Perlin::turbulence(float x, float y, float z, float frequency) const
{
    // An infinite frequency would never halve below 1; the largest finite
    // one takes 128 octaves.
    float f = std::isinf(frequency) && frequency > 0.0f ? 3.4028235e38f : frequency;
    float total = 0.0f;
    while (f >= 1.0f) {
        // Each octave is weighted by 1/f, so lower frequencies weigh more. Example: frequency 4
        // sums octaves 4, 2 and 1. A frequency below 1, negative or NaN gives 0.
        total += std::fabs(noise3(f * x, f * y, f * z)) / f;
        f = f * 0.5f;
    }
    return total;
}

} // namespace Math
