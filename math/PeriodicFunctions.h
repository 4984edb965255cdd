#pragma once
#include "core/CreatorRegistry.h"
#include "core/Function.h"
#include "math/Envelope.h"

namespace Math {

// Waves repeating every 1 / frequency, resting at minimum during the
// paused fraction at the end of each period.
class PeriodicFunction : public Core::Function {
public:
    void fields(Core::FieldVisitor& v) override;
    float evaluate(float time) override;

    float minimum = 0.0f;
    float maximum = 1.0f;
    float phase = 0.0f;     // in periods
    float frequency = 1.0f; // periods per unit of time
    float pause = 0.0f;     // fraction of each period

protected:
    // The wave at `position` within the active part of the period (of
    // length `active`), between 0 and 1.
    virtual float wave(float position, float period, float active) = 0;
};

class SinusFunction : public PeriodicFunction {
protected:
    float wave(float position, float period, float active) override;
};

// The waves drawn by a private envelope whose last keys follow the period.
class EnvelopeWaveFunction : public PeriodicFunction {
protected:
    float wave(float position, float period, float active) override;
    // Moves the keys after the first onto the period.
    virtual void fitKeys(float period) = 0;
    Envelope shape_;
};

class SawToothFunction : public EnvelopeWaveFunction {
public:
    SawToothFunction();

protected:
    void fitKeys(float period) override;
};

class InvSawToothFunction : public EnvelopeWaveFunction {
public:
    InvSawToothFunction();

protected:
    void fitKeys(float period) override;
};

class TriangleFunction : public EnvelopeWaveFunction {
public:
    TriangleFunction();

protected:
    void fitKeys(float period) override;
};

// A square wave: the triangle's keys, stepped.
class QuadFunction : public EnvelopeWaveFunction {
public:
    QuadFunction();

protected:
    void fitKeys(float period) override;
};

ZORVO_CREATOR(SinusFunction);
ZORVO_CREATOR(SawToothFunction);
ZORVO_CREATOR(InvSawToothFunction);
ZORVO_CREATOR(TriangleFunction);
ZORVO_CREATOR(QuadFunction);

} // namespace Math
