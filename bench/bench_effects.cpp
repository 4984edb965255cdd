// What the procedural effects compute on the processor, without the GL:
// the tunnel's per-frame update, the bitmap explosion's preparation of its
// sprites for a frame, and the knife explosion's creation of its shards.
#include "anim/Variable.h"
#include "core/Random.h"
#include "efx/ExplosionEffects.h"
#include "efx/TunnelEffect.h"
#include "img/Image.h"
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


// The explosions ----------------------------------------------------------------

Ref<Img::Image2D> picture(int side)
{
    Ref<Img::Image2D> image(new Img::Image2D(side, side, Img::kRGBA));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image->setPixel(x, y, uint32_t(x * 7 + y * 13) * 0x01030507u | 0xFFu);
    return image;
}

// One frame's sprites of a side x side picture, "Explode" moving on from
// frame to frame. With range(1) set, "Color" changes every frame too (a
// fade), which rewrites every sprite's colour as well.
void BitmapExplosionPrepare(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const bool fading = state.range(1) != 0;
    Core::seedRandom(1);
    Ref<EFX::BitmapExplosionEffect> effect(new EFX::BitmapExplosionEffect);
    effect->makeParticles(*picture(side));
    EFX::SpriteFrame frame;
    frame.right = {0.8f, -0.6f, 0};
    frame.up = {0.6f, 0.8f, 0};
    float explode = 0;
    for (auto _ : state) {
        frame.explode = explode;
        explode += 0.001f;
        if (fading)
            frame.color[3] = 1.0f - explode;
        effect->prepareSprites(frame);
        benchmark::DoNotOptimize(effect->spriteCorners().data());
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = static_cast<double>(effect->particles().size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(effect->particles().size()));
}
BENCHMARK(BitmapExplosionPrepare)
    ->ArgNames({"side", "fading"})
    ->Args({256, 0})
    ->Args({512, 0})
    ->Args({256, 1})
    ->Args({512, 1})
    ->Unit(benchmark::kMillisecond);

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

} // namespace
