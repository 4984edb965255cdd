/*
 * Evaluates repeating waves. PeriodicFunction::evaluate folds the time into one period and asks a
 * subclass's wave() for a value from 0 to 1, which it stretches onto minimum..maximum. The
 * envelope-drawn waves refit their keys to the period on every call, so frequency may change
 * between calls.
 */
#include "math/PeriodicFunctions.h"
#include <cmath>

namespace Math {

namespace {

// v moved by whole periods into [lo, hi] (hi itself stays hi).
float wrap(float lo, float hi, float v)
{
    const float r = hi - lo;
    // Example with lo 0 and hi 2: v 5 becomes 5 - 2*2 = 1, and v 4 becomes 0. v -2 becomes -2 +
    // 2*2 = 2, so exact multiples below lo land on hi.
    if (v > hi)
        return v - r * std::floor((v - lo) / r);
    if (v < lo)
        return v + r * std::floor((hi - v) / r);
    return v;
}

} // namespace

void PeriodicFunction::fields(Core::FieldVisitor& v)
{
    Function::fields(v);
    v.f32("minimum", minimum);
    v.f32("maximum", maximum);
    v.f32("frequency", frequency);
    v.f32("phase", phase);
    v.f32("pause", pause);
}

float PeriodicFunction::evaluate(float time)
{
    const float period = 1.0f / frequency;
    // Example: frequency 2 and pause 0.25 give a period of 0.5, whose first 0.375 carries the
    // wave.
    const float active = period * (1.0f - pause);
    // Without a finite positive period and active part (a frequency of 0 or
    // below, or infinite; a pause of 1 or more) there is no wave: the
    // function rests at its minimum.
    if (!(active > 0.0f) || std::isinf(active))
        return minimum;
    const float position = wrap(0.0f, period, phase * period + time);
    if (position > active)
        return minimum;
    return minimum + (maximum - minimum) * wave(position, period, active);
}

float SinusFunction::wave(float position, float, float active)
{
    const float u = position / active;
    // sin(2πu - π/2) is -cos(2πu), so the wave is 0 at the start and end of the active part and 1
    // halfway.
    return (std::sin(6.2831855f * u - 1.5707964f) + 1.0f) * 0.5f;
}

float EnvelopeWaveFunction::wave(float position, float period, float)
{
    fitKeys(period);
    // Dividing by 1 - pause maps the active part [0, active] onto [0, period], the span the fitted
    // keys cover.
    return shape_.evaluate(position / (1.0f - pause));
}

SawToothFunction::SawToothFunction()
{
    shape_.insertKey(EnvelopeKey::linear(0.0f, 0.0f));
    shape_.insertKey(EnvelopeKey::linear(1.0f, 1.0f));
    shape_.setBehaviours(kBehaviourConstant, kBehaviourConstant);
}

void SawToothFunction::fitKeys(float period) { shape_.setKeyTime(1, period); }

InvSawToothFunction::InvSawToothFunction()
{
    shape_.insertKey(EnvelopeKey::linear(1.0f, 0.0f));
    shape_.insertKey(EnvelopeKey::linear(0.0f, 1.0f));
    shape_.setBehaviours(kBehaviourConstant, kBehaviourConstant);
}

void InvSawToothFunction::fitKeys(float period) { shape_.setKeyTime(1, period); }

TriangleFunction::TriangleFunction()
{
    shape_.insertKey(EnvelopeKey::linear(0.0f, 0.0f));
    shape_.insertKey(EnvelopeKey::linear(1.0f, 0.5f));
    shape_.insertKey(EnvelopeKey::linear(0.0f, 1.0f));
    shape_.setBehaviours(kBehaviourConstant, kBehaviourConstant);
}

void TriangleFunction::fitKeys(float period)
{
    // setKeyTime never reorders, so the list keeps its order 0, period/2, period for any positive
    // period.
    shape_.setKeyTime(1, period / 2.0f);
    shape_.setKeyTime(2, period);
}

QuadFunction::QuadFunction()
{
    shape_.insertKey(EnvelopeKey::stepped(0.0f, 0.0f));
    shape_.insertKey(EnvelopeKey::stepped(1.0f, 0.5f));
    shape_.insertKey(EnvelopeKey::stepped(0.0f, 1.0f));
    shape_.setBehaviours(kBehaviourRepeat, kBehaviourRepeat);
}

void QuadFunction::fitKeys(float period)
{
    shape_.setKeyTime(1, period / 2.0f);
    shape_.setKeyTime(2, period);
}

} // namespace Math
