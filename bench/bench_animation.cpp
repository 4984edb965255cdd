// Cost of one evaluation of the animation building blocks: variables with
// keyed envelopes of growing length, the periodic functions and SEL
// expressions. Every iteration is one evaluation, so the reported time is
// nanoseconds per evaluation. The envelopes are measured twice: at
// scattered times (random access, a search in the keys) and at successive
// frame times, as a show evaluates them, where a long envelope should cost
// about what a short one does.
#include "anim/SEL.h"
#include "anim/Variable.h"
#include "anim/VariableMap.h"
#include "math/Envelope.h"
#include "math/PeriodicFunctions.h"
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <vector>

namespace {

// TCB keys one time unit apart with pseudo-random values.
Ref<Math::Envelope> tcbEnvelope(int keys, unsigned seed)
{
    std::srand(seed);
    Ref<Math::Envelope> envelope(new Math::Envelope);
    for (int i = 0; i < keys; ++i) {
        std::unique_ptr<Math::EnvelopeKey> key(new Math::EnvelopeKey);
        key->shape = Math::kShapeTCB;
        key->time = static_cast<float>(i);
        key->value = static_cast<float>(std::rand() % 1000) / 100.0f;
        key->tension = 0.25f;
        envelope->insertKey(std::move(key));
    }
    return envelope;
}

// Evaluation times spread over the keyed range in a scattered order, so
// that consecutive evaluations land in unrelated segments.
std::vector<float> scatteredTimes(int keys)
{
    std::vector<float> times(4096);
    unsigned state = 12345;
    for (float& t : times) {
        state = state * 1664525u + 1013904223u;
        t = static_cast<float>(state >> 8) / 16777216.0f * static_cast<float>(keys - 1);
    }
    return times;
}

// Times a show at 60 frames per second asks for: a little later every
// frame, starting over at the first key after the last one.
class FrameClock {
public:
    explicit FrameClock(int keys) : end_(static_cast<float>(keys - 1)) {}
    float next()
    {
        time_ += 1.0f / 60.0f;
        if (time_ > end_)
            time_ -= end_;
        return time_;
    }

private:
    float end_;
    float time_ = 0.0f;
};

void FloatVariableTCB(benchmark::State& state)
{
    const int keys = static_cast<int>(state.range(0));
    Core::FloatVariable variable;
    variable.setEnvelope(tcbEnvelope(keys, 1));
    const std::vector<float> times = scatteredTimes(keys);
    Core::FloatValue out;
    size_t i = 0;
    for (auto _ : state) {
        variable.evaluate(times[i++ & 4095], &out);
        benchmark::DoNotOptimize(out.value);
    }
}
BENCHMARK(FloatVariableTCB)->Arg(4)->Arg(64)->Arg(1024);

void FloatVariableTCBFrames(benchmark::State& state)
{
    const int keys = static_cast<int>(state.range(0));
    Core::FloatVariable variable;
    variable.setEnvelope(tcbEnvelope(keys, 1));
    FrameClock clock(keys);
    Core::FloatValue out;
    for (auto _ : state) {
        variable.evaluate(clock.next(), &out);
        benchmark::DoNotOptimize(out.value);
    }
}
BENCHMARK(FloatVariableTCBFrames)->Arg(4)->Arg(64)->Arg(1024);

void Vector3VariableTCB(benchmark::State& state)
{
    const int keys = static_cast<int>(state.range(0));
    Ref<Math::Vector3Envelope> envelope(new Math::Vector3Envelope);
    for (int c = 0; c < 3; ++c)
        envelope->setComponent(c, tcbEnvelope(keys, 10u + static_cast<unsigned>(c)));
    Core::Vector3Variable variable;
    variable.setEnvelope(envelope);
    const std::vector<float> times = scatteredTimes(keys);
    Core::Vector3Value out;
    size_t i = 0;
    for (auto _ : state) {
        variable.evaluate(times[i++ & 4095], &out);
        benchmark::DoNotOptimize(out.x);
    }
}
BENCHMARK(Vector3VariableTCB)->Arg(4)->Arg(64)->Arg(1024);

void Vector3VariableTCBFrames(benchmark::State& state)
{
    const int keys = static_cast<int>(state.range(0));
    Ref<Math::Vector3Envelope> envelope(new Math::Vector3Envelope);
    for (int c = 0; c < 3; ++c)
        envelope->setComponent(c, tcbEnvelope(keys, 10u + static_cast<unsigned>(c)));
    Core::Vector3Variable variable;
    variable.setEnvelope(envelope);
    FrameClock clock(keys);
    Core::Vector3Value out;
    for (auto _ : state) {
        variable.evaluate(clock.next(), &out);
        benchmark::DoNotOptimize(out.x);
    }
}
BENCHMARK(Vector3VariableTCBFrames)->Arg(4)->Arg(64)->Arg(1024);

void VariableMapLookup(benchmark::State& state)
{
    Core::VariableMap map;
    const char* names[] = {"Angle", "Color", "DrawMode", "Position", "Scale", "Speed", "Texture", "Time"};
    for (const char* name : names)
        map.addVariable(name, Ref<Core::Variable>(new Core::FloatVariable), "");
    refCast<Core::FloatVariable>(map.getVariable("Position"))->setEnvelope(tcbEnvelope(64, 3));
    const std::vector<float> times = scatteredTimes(64);
    const std::string position = "Position";
    Core::FloatValue out;
    size_t i = 0;
    for (auto _ : state) {
        map.evaluate(position, times[i++ & 4095], &out);
        benchmark::DoNotOptimize(out.value);
    }
}
BENCHMARK(VariableMapLookup);

template <class F>
void Periodic(benchmark::State& state)
{
    F function;
    function.frequency = 3.0f;
    function.pause = 0.1f;
    const std::vector<float> times = scatteredTimes(100);
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(function.evaluate(times[i++ & 4095]));
}
BENCHMARK_TEMPLATE(Periodic, Math::SinusFunction);
BENCHMARK_TEMPLATE(Periodic, Math::SawToothFunction);
BENCHMARK_TEMPLATE(Periodic, Math::TriangleFunction);
BENCHMARK_TEMPLATE(Periodic, Math::QuadFunction);

void Expression(benchmark::State& state, const char* text)
{
    Core::SEL sel;
    sel.compile(text);
    const std::vector<float> times = scatteredTimes(10);
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(sel.evaluate(times[i++ & 4095]));
}
BENCHMARK_CAPTURE(Expression, wave, "sin(time*2)*0.5+0.5");
BENCHMARK_CAPTURE(Expression, branch, "if time <= 4 then 1 else fft(3)*10 endif");
BENCHMARK_CAPTURE(Expression, long, "abs(sin(time*3)^2*cos(time/2)+floor(time%2)-deg(rad(time))*0.5)");

} // namespace
