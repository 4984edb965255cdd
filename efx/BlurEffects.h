#pragma once
#include "anim/VariableHandle.h"
#include "core/CreatorRegistry.h"
#include "efx/Effect.h"
#include "rend/Texture.h"

namespace Rend { class InternalTexture; }

namespace EFX {

// The pass distance d of a blur of radius R: the largest power of two not
// above R, 0 (no pass) for R <= 0. The passes run at 1, 2, 4, ... d.
int blurDistance(int radius);
// Number of rounds for radius R: log2(d) + 1, or 0.
int blurRounds(int radius);

// Blurs "Source" into the internal texture "Destination" with fixed-function
// passes drawn in the lower-left corner of the current viewport, each copied
// back into the destination. Whatever was drawn in that corner is lost.
class TextureBlurEffect : public Effect {
public:
    // Finds "Source" and "Destination" in the texture registry; an unknown
    // name keeps the texture found before.
    void createResources() override;
    void destroyResources() override {}

    Ref<Rend::Texture> source;
    Ref<Rend::Texture> destination;

protected:
    TextureBlurEffect();
    // The destination when both textures are there and it is a non-empty
    // internal texture; null means draw nothing.
    Rend::InternalTexture* drawableDestination() const;
    Core::VariableHandle<Core::StringValue> sourceVar_;
    Core::VariableHandle<Core::StringValue> destinationVar_;
    // "Radius", declared by the blurs that read it.
    Core::VariableHandle<Core::IntegerValue> radiusVar_;
};

// Averages the image with a copy of itself shifted by doubling distances,
// horizontally then vertically, using two texture units.
class BoxBlurEffect : public TextureBlurEffect {
public:
    BoxBlurEffect();
    void draw(Rend::Renderer* renderer, float time) override;
};

// The passes shared by the radial and spiral blurs: the image drawn over
// itself enlarged by doubling distances, half transparent, its centre
// drifting along the line through "Center" and "Origin" (fractions of the
// destination).
class ZoomBlurEffect : public TextureBlurEffect {
protected:
    ZoomBlurEffect();
    // The spiral drifts from "Origin" away from "Center" (the radial blur the
    // other way), clamps instead of repeating and turns pass h by
    // h / d * "Twist" degrees about the pass centre.
    void drawZoomPasses(Rend::Renderer& renderer, float time, bool spiral);
    Core::VariableHandle<Core::Vector2Value> centerVar_;
    Core::VariableHandle<Core::Vector2Value> originVar_;
    Core::VariableHandle<Core::FloatValue> twistVar_; // the spiral blur's
};

// Zoom blur drifting from "Center" towards "Origin".
class RadialBlurEffect : public ZoomBlurEffect {
public:
    void draw(Rend::Renderer* renderer, float time) override;
};

// Zoom blur with rotation: each pass also turns by up to "Twist" degrees.
class SpiralBlurEffect : public ZoomBlurEffect {
public:
    SpiralBlurEffect();
    void draw(Rend::Renderer* renderer, float time) override;
};

ZORVO_CREATOR(BoxBlurEffect);
ZORVO_CREATOR(RadialBlurEffect);
ZORVO_CREATOR(SpiralBlurEffect);

} // namespace EFX
