/*
 * Checks five wave functions that share a minimum, maximum, phase, frequency and pause.
 * evaluateWave copies a Wave into a fresh instance of the chosen class and evaluates it once, so
 * no state carries from one case to the next. The last test makes each class by name through
 * CreatorRegistry, writes it, pins the body's bytes and reads it back, which fixes the field order
 * on disk.
 */
#include "anim/CoreClasses.h"
#include "core/CreatorRegistry.h"
#include "math/MathClasses.h"
#include "math/PeriodicFunctions.h"
#include "TestFiles.h"
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

using namespace Math;

namespace {

// Defaults: a range of 0 to 1, no phase shift, one cycle per second and no pause.
struct Wave {
    float minimum = 0.0f, maximum = 1.0f, phase = 0.0f, frequency = 1.0f, pause = 0.0f;
};

template <class F>
float evaluateWave(const Wave& w, float time)
{
    F function;
    function.minimum = w.minimum;
    function.maximum = w.maximum;
    function.phase = w.phase;
    function.frequency = w.frequency;
    function.pause = w.pause;
    return function.evaluate(time);
}

struct Case {
    Wave wave;
    float time;
    float expected;
};

} // namespace

TEST(PeriodicFunction, Sinus)
{
    // Sinus starts a period at the minimum and peaks half-way, so 0.25 gives 0.5; times 1.5 and
    // -0.5 both wrap to half a period. With pause 0.5 the whole wave runs in the first half
    // second, so 0.25 is its peak and 0.75 rests at the minimum, which is 2 for the range 2 to 4.
    const Case cases[] = {
        {{}, 0.0f, 0.0f},
        {{}, 0.25f, 0.5f},
        {{}, 0.5f, 1.0f},
        {{}, 1.5f, 1.0f},
        {{}, -0.5f, 1.0f},
        {{0, 1, 0, 1, 0.5f}, 0.25f, 1.0f}, // pause: the wave is squeezed into the first half
        {{0, 1, 0, 1, 0.5f}, 0.75f, 0.0f}, // and rests at the minimum in the second
        {{2, 4, 0, 1, 0.5f}, 0.75f, 2.0f},
    };
    // A tolerance is used because the sine of float phases is not exact.
    for (const Case& c : cases)
        EXPECT_NEAR(evaluateWave<SinusFunction>(c.wave, c.time), c.expected, 1e-7f) << c.time;
}

TEST(PeriodicFunction, EnvelopeWaves)
{
    const Wave defaults;
    const Wave halfPhase{0, 1, 0.5f, 1, 0};
    const Wave fast{2, 4, 0, 2, 0};
    // Phase 0.5 starts the ramp half-way up. With frequency 2 the period is 0.5: at 0.125, a
    // quarter in, 2 + 2 * 0.25 = 2.5; at 0.25, half-way, 3. Time 1.25 wraps to 0.25.
    EXPECT_EQ(evaluateWave<SawToothFunction>(halfPhase, 0.0f), 0.5f);
    EXPECT_EQ(evaluateWave<SawToothFunction>(fast, 0.125f), 2.5f);
    EXPECT_EQ(evaluateWave<SawToothFunction>(fast, 0.25f), 3.0f);
    EXPECT_EQ(evaluateWave<SawToothFunction>(defaults, 1.25f), 0.25f);
    EXPECT_EQ(evaluateWave<InvSawToothFunction>(defaults, 0.25f), 0.75f);
    // The triangle peaks half-way through its period, so a quarter before and a quarter after both
    // give 0.5; for the fast wave 0.125 is half-way up, 3, and 0.25 is the peak, 4.
    EXPECT_EQ(evaluateWave<TriangleFunction>(defaults, 0.25f), 0.5f);
    EXPECT_EQ(evaluateWave<TriangleFunction>(defaults, 0.75f), 0.5f);
    EXPECT_EQ(evaluateWave<TriangleFunction>(fast, 0.125f), 3.0f);
    EXPECT_EQ(evaluateWave<TriangleFunction>(fast, 0.25f), 4.0f);
    // Quad holds the minimum before half the period and the maximum from the half onward; 1.0
    // wraps back to the start.
    EXPECT_EQ(evaluateWave<QuadFunction>(defaults, 0.25f), 0.0f);
    EXPECT_EQ(evaluateWave<QuadFunction>(defaults, 0.5f), 1.0f);
    EXPECT_EQ(evaluateWave<QuadFunction>(defaults, 0.75f), 1.0f);
    EXPECT_EQ(evaluateWave<QuadFunction>(defaults, 1.0f), 0.0f);
    // With a pause the ramp runs over the active part only.
    EXPECT_EQ(evaluateWave<SawToothFunction>(Wave{0, 1, 0, 1, 0.5f}, 0.25f), 0.5f);
    EXPECT_EQ(evaluateWave<SawToothFunction>(Wave{0, 1, 0, 1, 0.5f}, 0.75f), 0.0f);
}

TEST(PeriodicFunction, DegeneratePeriodRestsAtTheMinimum)
{
    // A zero, negative, infinite or NaN frequency gives no usable period, and a pause of a whole
    // period or more leaves no active time; both are expected to give the minimum, 3.
    for (float frequency : {0.0f, -1.0f, INFINITY, NAN})
        EXPECT_EQ(evaluateWave<SinusFunction>(Wave{3, 4, 0, frequency, 0}, 0.3f), 3.0f);
    for (float pause : {1.0f, 2.0f})
        EXPECT_EQ(evaluateWave<TriangleFunction>(Wave{3, 4, 0, 1, pause}, 0.3f), 3.0f);
}

TEST(PeriodicFunction, BodiesRoundTripWithFrequencyBeforePhase)
{
    // The registry is a singleton: destroying it first starts registration afresh, and destroying
    // it at the end keeps these classes out of later tests.
    CreatorRegistry::destroyInstance();
    Core::registerCoreClasses();
    registerMathClasses();
    for (const char* name : {"SinusFunction", "SawToothFunction", "InvSawToothFunction", "TriangleFunction", "QuadFunction"}) {
        Ref<PeriodicFunction> function = refCast<PeriodicFunction>(CreatorRegistry::instance().create(name));
        ASSERT_TRUE(function) << name;
        function->combineMode = 2;
        function->minimum = 1.0f;
        function->maximum = 2.0f;
        function->frequency = 3.0f;
        function->phase = 4.0f;
        function->pause = 0.25f;
        std::ostringstream out;
        CreatorRegistry::instance().writeObject(out, function.get());
        // writeObject puts the class name and one more byte before the body; cutting the name's
        // length + 1 leaves the body alone.
        const std::string body = out.str().substr(std::string(name).size() + 1);
        // Four-byte little-endian fields in this order: combine mode, minimum, maximum, frequency,
        // phase, pause.
        EXPECT_EQ(TestFiles::hex(body), "02 00 00 00 00 00 80 3F 00 00 00 40 00 00 40 40 00 00 80 40 00 00 80 3E") << name;
        std::istringstream in(out.str());
        Ref<Core::Function> copy = CreatorRegistry::instance().readTyped<Core::Function>(in);
        ASSERT_TRUE(copy);
        std::ostringstream again;
        CreatorRegistry::instance().writeObject(again, copy.get());
        EXPECT_EQ(again.str(), out.str()) << name;
    }
    CreatorRegistry::destroyInstance();
}
