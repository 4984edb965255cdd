// Per-frame and creation costs of the effects that build geometry.
#include "anim/Variable.h"
#include "efx/TunnelEffect.h"
#include "rend/Registries.h"
#include "rend/Textures.h"
#include <benchmark/benchmark.h>

namespace {

// The tunnel ------------------------------------------------------------------------

// The update rewrites every vertex of a tube of `range(0)` rings and
// columns: 64 x 64 is the default tube.
void BM_TunnelUpdate(benchmark::State& state)
{
    const int size = int(state.range(0));
    // Only found by name: the tube is built without a GL context.
    Ref<Rend::InternalTexture> texture(new Rend::InternalTexture);
    texture->setName("tube");
    Rend::TextureRegistry::instance().add(texture);
    Ref<EFX::TunnelEffect> tunnel(new EFX::TunnelEffect);
    for (const char* count : {"Rows", "Cols"})
        dynamic_cast<Core::IntegerVariable&>(*tunnel->getVariable(count)).setValue(size);
    dynamic_cast<Core::StringVariable&>(*tunnel->getVariable("Texture")).setValue("tube");
    tunnel->createResources();
    if (tunnel->tubeVertices.size() != size_t(size) * size_t(size))
        state.SkipWithError("no tube");

    float time = 0;
    for (auto _ : state) {
        tunnel->update(time);
        time += 0.02f;
        benchmark::DoNotOptimize(tunnel->tubeVertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * size * size);
    Rend::TextureRegistry::instance().clear();
}
BENCHMARK(BM_TunnelUpdate)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

} // namespace
