// What the procedural effects compute on the processor, without the GL:
// the tunnel's per-frame update, the bitmap explosion's preparation of its
// sprites for a frame, the knife explosion's creation of its shards, the
// grid effects' per-frame meshes, the brush's path and the tentacle's
// reach.
#include "anim/Variable.h"
#include "core/Random.h"
#include "efx/ExplosionEffects.h"
#include "efx/GridEffects.h"
#include "efx/SplineBrushEffect.h"
#include "efx/TentacleEffect.h"
#include "efx/TunnelEffect.h"
#include "img/Image.h"
#include "rend/Registries.h"
#include "rend/Textures.h"
#include <algorithm>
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


// The explosions ----------------------------------------------------------------

Ref<Img::Image2D> picture(int side)
{
    Ref<Img::Image2D> image(new Img::Image2D(side, side, Img::kRGBA));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image->setPixel(x, y, uint32_t(x * 7 + y * 13) * 0x01030507u | 0xFFu);
    return image;
}

// One frame's sprites of a side x side picture, batch after batch as the
// draw prepares them, "Explode" moving on from frame to frame.
void BitmapExplosionPrepare(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    Core::seedRandom(1);
    Ref<EFX::BitmapExplosionEffect> effect(new EFX::BitmapExplosionEffect);
    effect->makeParticles(*picture(side));
    EFX::SpriteFrame frame;
    frame.right = {0.8f, -0.6f, 0};
    frame.up = {0.6f, 0.8f, 0};
    float explode = 0;
    const size_t count = effect->particleCount();
    for (auto _ : state) {
        frame.explode = explode;
        explode += 0.001f;
        for (size_t first = 0; first < count; first += EFX::BitmapExplosionEffect::kSpriteBatch) {
            effect->prepareSprites(frame, first, std::min(EFX::BitmapExplosionEffect::kSpriteBatch, count - first));
            benchmark::DoNotOptimize(effect->spriteCorners().data());
            benchmark::ClobberMemory();
        }
    }
    state.counters["particles"] = static_cast<double>(count);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BitmapExplosionPrepare)->ArgName("side")->Arg(256)->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond);

// createResources of a knife explosion with "Knives" cuts: the cutting and
// every shard's launch.
void KnifeExplosionCreate(benchmark::State& state)
{
    Ref<Rend::InternalTexture> texture(new Rend::InternalTexture);
    texture->setName("picture");
    Rend::TextureRegistry::instance().add(texture);
    Ref<EFX::KnifeExplosionEffect> effect(new EFX::KnifeExplosionEffect);
    static_cast<Core::StringVariable*>(effect->getVariable("Texture").get())->setValue(std::string("picture"));
    static_cast<Core::IntegerVariable*>(effect->getVariable("Knives").get())
        ->setValue(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        Core::seedRandom(1);
        effect->createResources();
        benchmark::DoNotOptimize(effect->shards.size());
    }
    state.counters["shards"] = static_cast<double>(effect->shards.size());
    Rend::TextureRegistry::instance().clear();
}
BENCHMARK(KnifeExplosionCreate)->ArgName("knives")->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);


// The grids, the brush and the tentacle -------------------------------------------

template <class VariableT, class ValueT>
void setValue(EFX::Effect& effect, const char* name, const ValueT& value)
{
    dynamic_cast<VariableT&>(*effect.getVariable(name)).setValue(value);
}

// The deformer's update at a time when about range(0) stamps live: 16
// stamps a second that last until the effect ends, a brush of radius 0.25
// over the default 24 x 32 mesh.
void DeformerUpdate(benchmark::State& state)
{
    const float stamps = float(state.range(0));
    Ref<EFX::DeformerEffect> effect(new EFX::DeformerEffect);
    effect->texture = Ref<Rend::Texture>(new Rend::InternalTexture);
    effect->endTime = stamps / 16;
    setValue<Core::FloatVariable>(*effect, "Radius", 0.25f);
    setValue<Core::IntegerVariable>(*effect, "Operator", 1);
    Core::seedRandom(1);
    effect->createResources();
    int live = 0;
    for (const EFX::DeformerStamp& stamp : effect->stamps)
        live += stamp.liveAt(effect->endTime) ? 1 : 0;
    for (auto _ : state) {
        effect->update(effect->endTime);
        benchmark::DoNotOptimize(effect->texCoordGrid.data());
        benchmark::ClobberMemory();
    }
    state.counters["live stamps"] = live;
}
BENCHMARK(DeformerUpdate)->ArgName("stamps")->Arg(1000)->Unit(benchmark::kMicrosecond);

// One frame's warp of a range(0) x range(0) diffusion mesh by the turning
// warp of type 5.
void DiffusionWarp(benchmark::State& state)
{
    const int resolution = int(state.range(0));
    Ref<EFX::DiffusionEffect> effect(new EFX::DiffusionEffect);
    setValue<Core::IntegerVariable>(*effect, "Resolution", resolution);
    setValue<Core::IntegerVariable>(*effect, "Type", 5);
    float time = 0;
    for (auto _ : state) {
        effect->warp(time);
        time += 0.02f;
        benchmark::DoNotOptimize(effect->texCoordGrid.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * (resolution + 1) * (resolution + 1));
}
BENCHMARK(DiffusionWarp)->ArgName("resolution")->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond);

// The brush's path range(0) seconds into the effect at "Segments" 1000:
// "Position" follows a keyed path, evaluated once a stamp.
void BrushPath(benchmark::State& state)
{
    const float seconds = float(state.range(0));
    Ref<EFX::SplineBrushEffect> effect(new EFX::SplineBrushEffect);
    effect->endTime = seconds;
    setValue<Core::FloatVariable>(*effect, "Segments", 1000.0f);
    Ref<Math::Vector2Envelope> path(new Math::Vector2Envelope);
    for (int key = 0; key <= 12; ++key) {
        const float time = seconds * float(key) / 12;
        path->component(0).insertKey(Math::EnvelopeKey::linear(float(key % 2) * 640, time));
        path->component(1).insertKey(Math::EnvelopeKey::linear(float(key) * 40, time));
    }
    dynamic_cast<Core::Vector2Variable&>(*effect->getVariable("Position")).setEnvelope(path);
    int stamps = 0;
    for (auto _ : state) {
        stamps = effect->layStamps(seconds);
        benchmark::DoNotOptimize(stamps);
    }
    state.counters["stamps"] = stamps;
    state.SetItemsProcessed(int64_t(state.iterations()) * stamps);
}
BENCHMARK(BrushPath)->ArgName("seconds")->Arg(60)->Unit(benchmark::kMicrosecond);

// One frame of a range(0)-joint tentacle reaching for a moving target with
// the default 10 iterations.
void TentacleUpdate(benchmark::State& state)
{
    Ref<EFX::TentacleEffect> effect(new EFX::TentacleEffect);
    effect->endTime = 1e6f;
    setValue<Core::IntegerVariable>(*effect, "Num. Joints", int32_t(state.range(0)));
    setValue<Core::FloatVariable>(*effect, "Max. Change", 0.01f);
    Ref<Math::Vector2Envelope> target(new Math::Vector2Envelope);
    target->component(0).insertKey(Math::EnvelopeKey::linear(600, 0));
    target->component(0).insertKey(Math::EnvelopeKey::linear(100, 1e5f));
    target->component(1).insertKey(Math::EnvelopeKey::linear(0, 0));
    target->component(1).insertKey(Math::EnvelopeKey::linear(480, 1e5f));
    dynamic_cast<Core::Vector2Variable&>(*effect->getVariable("Effector")).setEnvelope(target);
    float time = 1;
    for (auto _ : state) {
        effect->update(time);
        time += 0.02f;
        benchmark::DoNotOptimize(effect->joints.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(TentacleUpdate)->ArgName("joints")->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

} // namespace
