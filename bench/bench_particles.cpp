// One particle simulation step at 1,000, 10,000 and 100,000 live particles
// for each emitter kind, without and with the five cheap operators, and the
// mesh reflection of 10,000 particles against a 1,000-face mesh; with the
// allocations a warm step makes, which should be none.
#include "AllocationCounter.h"
#include "core/Random.h"
#include "sg/Containers.h"
#include "sg/MeshGeometry.h"
#include "sg/ParticleEmitters.h"
#include "sg/ParticleOperators.h"
#include "sg/Particles.h"
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>


namespace {

// Every step advances one sixtieth of a second.
constexpr float kFrame = 1.0f / 60.0f;

// Kinds 0 to 5 pick emitters in kKinds order and any other value, 6 here, the Brownian one; the
// two lists must stay in step because BM_Step labels runs with kKinds[kind].
Ref<SG::ParticleEmitter> makeEmitter(int kind)
{
    switch (kind) {
    case 0: return Ref<SG::ParticleEmitter>(new SG::BubbleEmitter);
    case 1: return Ref<SG::ParticleEmitter>(new SG::FireEmitter);
    case 2: return Ref<SG::ParticleEmitter>(new SG::NewtonEmitter);
    case 3: return Ref<SG::ParticleEmitter>(new SG::RainEmitter);
    case 4: return Ref<SG::ParticleEmitter>(new SG::SmokeEmitter);
    case 5: return Ref<SG::ParticleEmitter>(new SG::SphereEmitter);
    default: return Ref<SG::ParticleEmitter>(new SG::BrownianEmitter);
    }
}

const char* const kKinds[] = {"bubble", "fire", "newton", "rain", "smoke", "sphere", "brownian"};

// A system of `count` particles that stay alive for the whole run (no
// decay, no ageing limits), under `root`.
Ref<SG::Particles> liveSystem(SG::Node& root, int kind, int count)
{
    Ref<SG::ParticleEmitter> emitter = makeEmitter(kind);
    SG::ParticleEmitterProps& props = emitter->props;
    props.lifeBase = 1e9f;
    props.energyBase = 1e9f;
    props.energyDecay = 0.0f;
    props.sizeRate = 0.0f;
    props.jitter = 0.5f;
    props.drift = {0.0f, 0.01f, 0.0f};
    props.upper = 1e30f;
    props.lower = -1e30f;
    props.speedBase = 0.5f;
    // Pending is set to the whole count so the system starts full rather than growing during the
    // timed steps.
    props.pending = float(count);
    Ref<SG::Particles> particles(new SG::Particles);
    root.addChild(emitter);
    root.addChild(particles);
    particles->addEmitter(emitter);
    // The update at time 0 and the zero-length step both run before returning, so the caller's
    // first step is not the one that starts the system.
    root.update(0.0f);
    particles->step(0.0f);
    return particles;
}

// Each operator is added to the scene under root and to the particle system; the final update
// places them, the floor at y = -5, before any step.
void addOperators(SG::Node& root, SG::Particles& particles)
{
    Ref<SG::RadialForce> radial(new SG::RadialForce);
    radial->radius = 3.0f;
    Ref<SG::ReflectionPlane> floor(new SG::ReflectionPlane);
    floor->bounce = 1.5f;
    floor->setPosition({0, -5, 0});
    Ref<SG::ReflectionSphere> ball(new SG::ReflectionSphere);
    ball->bounce = 1.5f;
    Ref<SG::Force> wind(new SG::Force);
    wind->strength = 0.1f;
    const Ref<SG::ParticleOperator> all[] = {radial, floor, ball, wind, Ref<SG::ParticleOperator>(new SG::ForceToVelocity)};
    for (const Ref<SG::ParticleOperator>& op : all) {
        root.addChild(op);
        particles.addOperator(op);
    }
    root.update(0.0f);
}

void BM_Step(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const int count = int(state.range(1));
    // A nonzero third argument adds the five operators.
    const bool withOperators = state.range(2) != 0;
    Core::seedRandom(1);
    Ref<SG::Node> root(new SG::Group);
    Ref<SG::Particles> particles = liveSystem(*root, kind, count);
    if (withOperators)
        addOperators(*root, *particles);
    // The warm step stays outside the count, so growth on the first step is not charged to the
    // timed steps.
    particles->step(kFrame); // warm
    const int64_t before = allocationCount();
    for (auto _ : state)
        particles->step(kFrame);
    // New allocations divided by steps: 0 means the warm steps allocate nothing.
    state.counters["allocs_per_step"] = double(allocationCount() - before) / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    state.SetLabel(std::string(kKinds[kind]) + (withOperators ? " + operators" : ""));
    root->releaseTree();
}
// Seven kinds, three counts and two operator settings make 42 runs.
BENCHMARK(BM_Step)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {1000, 10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

void BM_ReflectionMesh(benchmark::State& state)
{
    const int count = int(state.range(0));
    Core::seedRandom(1);
    // 25 x 20 cells, two triangles each: 1,000 faces, 10 x 10 units in z = 0.
    Ref<SG::Mesh> mesh = SG::meshFromGeometry(SG::makeGrid(25, 20, 10, 10), "grid.msh");
    Ref<SG::Node> root(new SG::Group);
    // Kind 5 is the sphere emitter.
    Ref<SG::Particles> particles = liveSystem(*root, 5, count);
    Ref<SG::ReflectionMesh> reflect(new SG::ReflectionMesh);
    reflect->setMesh(mesh);
    reflect->bounce = 1.0f;
    root->addChild(reflect);
    particles->addOperator(reflect);
    particles->step(kFrame); // warm (face edges computed)
    const int64_t before = allocationCount();
    for (auto _ : state)
        particles->step(kFrame);
    state.counters["faces"] = double(mesh->faces().size());
    // As in BM_Step, a nonzero value means allocations remain after the warm step.
    state.counters["allocs_per_step"] = double(allocationCount() - before) / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    // The tree is released after the counters are read from the mesh and particles.
    root->releaseTree();
}
BENCHMARK(BM_ReflectionMesh)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
