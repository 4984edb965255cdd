// Scene traversal: update + collect + sort of 1,000 and 10,000 nodes (with
// the allocations a warm frame makes, which should be none), and drawing N
// static models that share one mesh through the renderer (needs a display;
// run under xvfb-run).
#include "AllocationCounter.h"
#include "math/Matrix4.h"
#include "platform/ApplicationAdapter.h"
#include "sg/Camera.h"
#include "sg/Collector.h"
#include "sg/Containers.h"
#include "sg/DrawPass.h"
#include "sg/MeshGeometry.h"
#include "sg/Model.h"
#include "sg/Scene.h"
#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <new>


namespace {

// A root holding groups of ten models each, spread on a square grid two
// units apart; the view below sees about half of them.
Ref<SG::Node> modelGrid(int count, const Ref<SG::Mesh>& mesh)
{
    Ref<SG::Node> root(new SG::Group);
    Ref<SG::Node> group;
    int side = 1;
    while (side * side < count)
        ++side;
    for (int i = 0; i < count; ++i) {
        if (i % 10 == 0) {
            group = Ref<SG::Node>(new SG::Group);
            root->addChild(group);
        }
        Ref<SG::Model> model(new SG::Model);
        if (mesh)
            model->setMesh(mesh);
        model->setPosition({float(i % side) * 2.0f - side, float(i / side) * 2.0f - side, 0});
        model->setRotation({0.001f * float(i), 0, 0});
        group->addChild(model);
    }
    return root;
}

// An orthographic view of the quarter of the grid with x < 0 and y < 0.
// Bounds count as visible until they are outside two planes, so about
// three quarters are collected.
Math::Frustum halfView(int count)
{
    int side = 1;
    while (side * side < count)
        ++side;
    Math::Matrix4 clip = Math::Matrix4::identity();
    clip.at(0, 0) = 2.0f / float(side);
    clip.at(0, 3) = 1.0f;
    clip.at(1, 1) = 2.0f / float(side);
    clip.at(1, 3) = 1.0f;
    clip.at(2, 2) = -0.01f;
    return Math::Frustum::fromClipMatrix(clip);
}

void BM_UpdateCollectSort(benchmark::State& state)
{
    const int count = int(state.range(0));
    Ref<SG::Node> root = modelGrid(count, Ref<SG::Mesh>());
    SG::CameraCollector collector({0.3f, 0.2f, 1});
    collector.frustum = halfView(count);
    SG::DrawPass pass;
    float time = 0;
    // Warm up: the lists reach their size.
    root->update(time);
    pass.collectAndSort(root.get(), collector);
    const int64_t before = allocationCount();
    for (auto _ : state) {
        time += 0.016f;
        root->update(time);
        pass.collectAndSort(root.get(), collector);
        benchmark::DoNotOptimize(pass.nodes().data());
    }
    state.counters["collected"] = double(pass.nodes().size());
    state.counters["allocs_per_frame"] = double(allocationCount() - before) / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(BM_UpdateCollectSort)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

class BenchRenderer : public Rend::ApplicationAdapter {
public:
    void update(float) override {}
};

Rend::Renderer* renderer()
{
    static std::unique_ptr<BenchRenderer> made;
    static bool tried = false;
    if (!tried) {
        tried = true;
        auto created = std::make_unique<BenchRenderer>();
        created->displaySettings.width = 256;
        created->displaySettings.height = 256;
        created->displaySettings.hidden = true;
        try {
            created->init();
            created->resetViewport();
            made = std::move(created);
        } catch (const std::exception&) {
        }
    }
    return made.get();
}

void BM_DrawStaticModels(benchmark::State& state)
{
    Rend::Renderer* r = renderer();
    if (!r) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    const int count = int(state.range(0));
    Ref<SG::Mesh> box = SG::meshFromGeometry(SG::makeBox({1, 1, 1}), "box");
    Ref<SG::Scene> scene(new SG::Scene);
    Ref<SG::Node> root = modelGrid(count, box);
    Ref<SG::OrthographicCamera> camera(new SG::OrthographicCamera);
    camera->setName("eye");
    camera->width = camera->height = 2.0f * float(count > 1 ? count : 1);
    camera->setPosition({0, 0, 10});
    root->addChild(camera);
    scene->setRoot(root);
    scene->addCamera("eye", 0);
    r->resetStates();
    float time = 0;
    for (auto _ : state) {
        time += 0.016f;
        r->clearBuffers(3);
        scene->update(time);
        SG::CameraCollector collector(camera->worldPosition());
        scene->draw(collector, *r, false);
        glFinish();
    }
    state.counters["drawn"] = double(scene->drawPass().nodes().size());
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(BM_DrawStaticModels)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
