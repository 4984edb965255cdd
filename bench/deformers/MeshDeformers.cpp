// The stateless deformers: one frame is the model's rest-pose restore, the
// deformer over every vertex, and the face planes and vertex normals
// recomputed. Reports vertices per second and the heap allocations per frame.
#include "DeformerBench.h"
#include "anim/Variable.h"
#include "math/Perlin.h"
#include "sg/Deformers.h"
#include <benchmark/benchmark.h>
#include <string>

namespace {

// The reference dynamic_cast throws std::bad_cast when the named variable is not a float variable,
// so a wrong type stops the benchmark at setup.
void setFloat(SG::Controller& controller, const char* name, float value)
{
    dynamic_cast<Core::FloatVariable&>(*controller.getVariable(name)).setValue(value);
}
// Same lookup as setFloat, for integer variables.
void setInteger(SG::Controller& controller, const char* name, int value)
{
    dynamic_cast<Core::IntegerVariable&>(*controller.getVariable(name)).setValue(value);
}

// Values that make every deformer move (nearly) every vertex of the grid.
template <class DeformerT>
void configure(DeformerT&) {}
// Each specialization replaces the empty primary template. WaveController has none, so it is
// benchmarked with the values it is constructed with.
template <>
void configure(SG::BendController& c) { setFloat(c, "Angle", 1.5f); }
template <>
void configure(SG::TwistController& c) { setFloat(c, "Angle", 2.0f); }
template <>
void configure(SG::Taper1DController& c)
{
    setFloat(c, "Radius", 2.0f);
    setFloat(c, "Factor", 2.0f);
}
template <>
void configure(SG::Taper2DController& c)
{
    setFloat(c, "Radius", 2.0f);
    setFloat(c, "FactorA", 2.0f);
    setFloat(c, "FactorB", 0.5f);
}
template <>
void configure(SG::Pole1DController& c)
{
    setFloat(c, "Radius", 3.0f);
    setFloat(c, "Factor", 1.0f);
}
template <>
void configure(SG::Pole2DController& c)
{
    setFloat(c, "Radius", 3.0f);
    setFloat(c, "FactorA", 1.0f);
    setFloat(c, "FactorB", 0.5f);
}
template <>
void configure(SG::VortexController& c)
{
    setFloat(c, "Radius", 3.0f);
    setFloat(c, "Angle", 2.0f);
    setInteger(c, "Axis", 3);
}
template <>
void configure(SG::SinWaveController& c)
{
    setFloat(c, "Amplitude 2", 0.5f);
    setFloat(c, "Flex", 0.2f);
}
template <>
void configure(SG::SinNormalController& c)
{
    setFloat(c, "Amplitude", 0.2f);
    setFloat(c, "Wavelength", 1.0f);
}
template <>
void configure(SG::PerlinController& c)
{
    setInteger(c, "Type", 3);
    setInteger(c, "Displace", 7);
    setFloat(c, "Frequency", 8.0f);
}
template <>
void configure(SG::MeltController& c)
{
    setFloat(c, "Bulge", 0.5f);
    setFloat(c, "YBR", 0.5f);
    setFloat(c, "Vis Value", 0.5f);
}

template <class DeformerT>
void BM_Deformer(benchmark::State& state)
{
    // The shared noise instance is initialized before any deformer is created or updated.
    Math::Perlin::instance().init(1);
    // state.range(0) is the Arg registered below: 10000 or 100000.
    Ref<SG::Model> model = DeformerBench::gridModel(state.range(0));
    Ref<DeformerT> deformer(new DeformerT);
    configure(*deformer);
    model->addController(deformer);
    // The count is read from the built mesh, so the rate reported below uses the real vertex count
    // and not the requested one.
    const int64_t vertices = int64_t(model->mesh()->vertices().size());
    float time = 0.0f;
    model->update(time); // settles anything made on the first frame
    // Counted outside the timing loop, which allocates on its own.
    const int countedFrames = 4;
    // Allocations are measured over several untimed frames and averaged. For example, 8
    // allocations over the 4 frames report 2 per frame.
    const int64_t allocationsBefore = allocationCount();
    for (int frame = 0; frame < countedFrames; ++frame)
        model->update(time += 0.02f);
    const int64_t frameAllocations = allocationCount() - allocationsBefore;
    for (auto _ : state) {
        // The timed frames continue from the counted ones, at 0.10, 0.12 and so on, so no frame
        // repeats an earlier time.
        time += 0.02f;
        model->update(time);
        // Using the vertex data keeps the update's result observable, so the work cannot be
        // optimized away.
        benchmark::DoNotOptimize(model->mesh()->vertices().data());
    }
    // Items are iterations times vertices, which gives vertices per second. For example, 50
    // iterations on a 100000-vertex grid count 5,000,000 items.
    state.SetItemsProcessed(int64_t(state.iterations()) * vertices);
    state.counters["vertices"] = double(vertices);
    state.counters["allocs_per_frame"] = double(frameAllocations) / countedFrames;
}

// Each deformer is registered at both sizes, with times reported in milliseconds.
#define DEFORMER_BENCHMARK(Class) \
    BENCHMARK_TEMPLATE(BM_Deformer, SG::Class)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)

DEFORMER_BENCHMARK(BendController);
DEFORMER_BENCHMARK(TwistController);
DEFORMER_BENCHMARK(Taper1DController);
DEFORMER_BENCHMARK(Taper2DController);
DEFORMER_BENCHMARK(Pole1DController);
DEFORMER_BENCHMARK(Pole2DController);
DEFORMER_BENCHMARK(VortexController);
DEFORMER_BENCHMARK(WaveController);
DEFORMER_BENCHMARK(SinWaveController);
DEFORMER_BENCHMARK(SinNormalController);
DEFORMER_BENCHMARK(PerlinController);
DEFORMER_BENCHMARK(MeltController);

} // namespace
