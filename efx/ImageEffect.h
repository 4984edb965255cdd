#pragma once
#include "anim/VariableHandle.h"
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

protected:
    Core::VariableHandle<Core::Vector4Value> colorVar_;
    Core::VariableHandle<Core::Vector2Value> positionVar_;
    Core::VariableHandle<Core::Vector2Value> pivotPointVar_;
    Core::VariableHandle<Core::Vector2Value> scaleVar_;
    Core::VariableHandle<Core::FloatValue> angleVar_;
    Core::VariableHandle<Core::IntegerValue> widthVar_;
    Core::VariableHandle<Core::IntegerValue> heightVar_;
    Core::VariableHandle<Core::StringValue> textureVar_;
};

ZORVO_CREATOR(ImageEffect);

} // namespace EFX
