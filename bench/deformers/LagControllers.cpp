// The lag controllers: vertices per second on a torus (few distinct
// distances from the origin, so many vertices share one lagged pose) and
// on a grid (mostly distinct distances), at about 10,000 and 100,000
// vertices, with the node's rotation and position animated.
#include "anim/Variable.h"
#include "math/Envelope.h"
#include "sg/LagControllers.h"
#include "sg/MeshGeometry.h"
#include "sg/Model.h"
#include <benchmark/benchmark.h>

namespace {

Ref<Math::Envelope> ramp(float slope)
{
    Ref<Math::Envelope> envelope(new Math::Envelope);
    envelope->insertKey(Math::EnvelopeKey::linear(0.0f, 0.0f));
    envelope->insertKey(Math::EnvelopeKey::linear(100.0f * slope, 100.0f));
    return envelope;
}

// Drives its node's transform from animated variables, as the transform
// controller does.
class Driving : public SG::Controller {
public:
    Driving()
    {
        for (const char* name : {"Position", "PivotPoint", "Rotation"}) {
            Ref<Core::Vector3Variable> variable(new Core::Vector3Variable);
            Ref<Math::Vector3Envelope> envelope(new Math::Vector3Envelope);
            for (int i = 0; i < 3; ++i)
                envelope->setComponent(i, ramp(0.1f * static_cast<float>(i + 1)));
            variable->setEnvelope(envelope);
            addVariable(name, variable, name);
        }
    }
    bool drivesTransform() const override { return true; }
    void update(float time) override
    {
        SG::Node* node = target();
        node->setPosition(node->positionAt(time));
        node->setPivot(node->pivotAt(time));
        node->setRotation(node->rotationAt(time));
    }
};

template <class LagT>
void runLag(benchmark::State& state, const SG::MeshGeometry& geometry)
{
    Ref<SG::Mesh> mesh = SG::meshFromGeometry(geometry, "bench");
    mesh->setFlags(SG::Mesh::kNormals | SG::Mesh::kTexCoords | SG::Mesh::kDeformable);
    Ref<SG::Model> model(new SG::Model);
    model->setMesh(mesh);
    model->addController(Ref<SG::Controller>(new Driving));
    model->addController(Ref<SG::Controller>(new LagT));
    float time = 1.0f;
    model->update(time); // warm: captures the source positions
    for (auto _ : state) {
        time += 0.02f;
        model->update(time);
        benchmark::DoNotOptimize(mesh->vertices().data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(mesh->vertices().size()));
    state.counters["vertices"] = double(mesh->vertices().size());
}

// (n + 1)^2 points each.
SG::MeshGeometry torus(int n) { return SG::makeTorus(3.0f, 1.0f, n, n); }
SG::MeshGeometry grid(int n) { return SG::makeGrid(n, n, 10.0f, 10.0f); }

void BM_VectorSlimeTorus(benchmark::State& state) { runLag<SG::VectorSlimeController>(state, torus(int(state.range(0)))); }
void BM_VectorSlimeGrid(benchmark::State& state) { runLag<SG::VectorSlimeController>(state, grid(int(state.range(0)))); }
void BM_LazyPointsTorus(benchmark::State& state) { runLag<SG::LazyPointsController>(state, torus(int(state.range(0)))); }
void BM_LazyPointsGrid(benchmark::State& state) { runLag<SG::LazyPointsController>(state, grid(int(state.range(0)))); }

// 99 -> 10,000 points, 315 -> 99,856 points.
BENCHMARK(BM_VectorSlimeTorus)->Arg(99)->Arg(315)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorSlimeGrid)->Arg(99)->Arg(315)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LazyPointsTorus)->Arg(99)->Arg(315)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LazyPointsGrid)->Arg(99)->Arg(315)->Unit(benchmark::kMillisecond);

} // namespace
