#pragma once
#include "core/CreatorRegistry.h"
#include "efx/Effect.h"
#include "rend/Texture.h"

namespace EFX {

// A textured, coloured, transformed rectangle in the 640 x 480 overlay
// (y down), centred on "Position".
class ImageEffect : public Effect {
public:
    ImageEffect();
    // Finds "Texture" in the texture registry (keeps the old one when the
    // name is unknown) and reads the drawing mode.
    void createResources() override;
    void destroyResources() override {}
    void draw(Rend::Renderer* renderer, float time) override;

    Ref<Rend::Texture> texture;
};

ZORVO_CREATOR(ImageEffect);

} // namespace EFX
