/*
 * Fills the registry with every class of the effect tree, each paired with its creator type under
 * a string equal to its class name. The headers included above declare those classes and their
 * creators. A class that is not registered here is unknown to the registry under its name, so a
 * new effect needs its header included and a call added below.
 */
#include "efx/EFXClasses.h"
#include "efx/BlurEffects.h"
#include "efx/CopyTextureEffect.h"
#include "efx/CreationEffects.h"
#include "efx/ExplosionEffects.h"
#include "efx/GridEffects.h"
#include "efx/ImageEffect.h"
#include "efx/RenderTargetEffect.h"
#include "efx/SceneEffect.h"
#include "efx/SeparableFilterEffects.h"
#include "efx/SplineBrushEffect.h"
#include "efx/ShaderEffects.h"
#include "efx/TentacleEffect.h"
#include "efx/TextEffect.h"
#include "efx/TrackResource.h"
#include "efx/TunnelEffect.h"

namespace EFX {

// Makes thirty calls, one per class, each with a distinct name string. Their order is the fixed
// registration order that EFXClasses.h states.
void registerEFXClasses()
{
    // Every registration goes to the one instance() registry, so the pairs set here are the ones
    // any later lookup by these names reaches.
    CreatorRegistry& registry = CreatorRegistry::instance();
    registry.registerClass<Track, TrackCreator>("Track");
    registry.registerClass<Sequence, SequenceCreator>("Sequence");
    registry.registerClass<ImageEffect, ImageEffectCreator>("ImageEffect");
    registry.registerClass<TextEffect, TextEffectCreator>("TextEffect");
    registry.registerClass<RenderTargetEffect, RenderTargetEffectCreator>("RenderTargetEffect");
    registry.registerClass<BoxBlurEffect, BoxBlurEffectCreator>("BoxBlurEffect");
    registry.registerClass<CopyTextureEffect, CopyTextureEffectCreator>("CopyTextureEffect");
    registry.registerClass<RadialBlurEffect, RadialBlurEffectCreator>("RadialBlurEffect");
    registry.registerClass<SpiralBlurEffect, SpiralBlurEffectCreator>("SpiralBlurEffect");
    registry.registerClass<DiffusionEffect, DiffusionEffectCreator>("DiffusionEffect");
    // Only the two concrete burst classes from CreationEffects.h are registered. Their base
    // CreationEffect has a protected constructor and pure virtual element hooks, so it gets no
    // entry.
    registry.registerClass<CreationRaysEffect, CreationRaysEffectCreator>("CreationRaysEffect");
    registry.registerClass<CreationQuadsEffect, CreationQuadsEffectCreator>("CreationQuadsEffect");
    registry.registerClass<BlocksEffect, BlocksEffectCreator>("BlocksEffect");
    registry.registerClass<DistortEffect, DistortEffectCreator>("DistortEffect");
    registry.registerClass<BitmapExplosionEffect, BitmapExplosionEffectCreator>("BitmapExplosionEffect");
    registry.registerClass<KnifeExplosionEffect, KnifeExplosionEffectCreator>("KnifeExplosionEffect");
    registry.registerClass<SplineBrushEffect, SplineBrushEffectCreator>("SplineBrushEffect");
    registry.registerClass<DeformerEffect, DeformerEffectCreator>("DeformerEffect");
    registry.registerClass<TunnelEffect, TunnelEffectCreator>("TunnelEffect");
    registry.registerClass<SceneEffect, SceneEffectCreator>("SceneEffect");
    registry.registerClass<TrackResource, TrackResourceCreator>("TrackResource");
    registry.registerClass<TentacleEffect, TentacleEffectCreator>("TentacleEffect");
    registry.registerClass<BlurEffect, BlurEffectCreator>("BlurEffect");
    registry.registerClass<GlowEffect, GlowEffectCreator>("GlowEffect");
    registry.registerClass<DisplacementEffect, DisplacementEffectCreator>("DisplacementEffect");
    registry.registerClass<TonemappingEffect, TonemappingEffectCreator>("TonemappingEffect");
    registry.registerClass<PixelateEffect, PixelateEffectCreator>("PixelateEffect");
    registry.registerClass<PosterizeEffect, PosterizeEffectCreator>("PosterizeEffect");
    registry.registerClass<FilterEffect, FilterEffectCreator>("FilterEffect");
    registry.registerClass<BlendEffect, BlendEffectCreator>("BlendEffect");
}

} // namespace EFX
