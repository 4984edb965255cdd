#pragma once
#include "anim/VariableHandle.h"
#include "core/CreatorRegistry.h"
#include "efx/Effect.h"
#include "rend/Texture.h"

namespace EFX {

// Copies the rectangle of the current frame buffer that is centred on
// "Position" (in the 640 x 480 frame, y down) and as large as the
// destination into the destination internal texture.
class CopyTextureEffect : public Effect {
public:
    CopyTextureEffect();
    // Finds "Destination" in the texture registry; an unknown name keeps
    // the texture found before.
    void createResources() override;
    void destroyResources() override {}
    void draw(Rend::Renderer* renderer, float time) override;

    Ref<Rend::Texture> destination;

protected:
    Core::VariableHandle<Core::Vector2Value> positionVar_;
    Core::VariableHandle<Core::StringValue> destinationVar_;
};

ZORVO_CREATOR(CopyTextureEffect);

} // namespace EFX
