#include "efx/EFXClasses.h"
#include "efx/ImageEffect.h"
#include "efx/TextEffect.h"
#include "efx/TrackResource.h"

namespace EFX {

void registerEFXClasses()
{
    CreatorRegistry& registry = CreatorRegistry::instance();
    registry.registerClass<Track, TrackCreator>("Track");
    registry.registerClass<Sequence, SequenceCreator>("Sequence");
    registry.registerClass<ImageEffect, ImageEffectCreator>("ImageEffect");
    registry.registerClass<TextEffect, TextEffectCreator>("TextEffect");
    // RenderTargetEffect, BoxBlurEffect, CopyTextureEffect, RadialBlurEffect,
    // SpiralBlurEffect, DiffusionEffect, CreationRaysEffect, CreationQuadsEffect,
    // BlocksEffect, DistortEffect, BitmapExplosionEffect, KnifeExplosionEffect,
    // SplineBrushEffect, DeformerEffect, TunnelEffect, SceneEffect go here.
    registry.registerClass<TrackResource, TrackResourceCreator>("TrackResource");
    // TentacleEffect, BlurEffect, GlowEffect, DisplacementEffect, TonemappingEffect,
    // PixelateEffect, PosterizeEffect, FilterEffect, BlendEffect go here.
}

} // namespace EFX
