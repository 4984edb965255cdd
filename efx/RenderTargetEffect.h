#pragma once
#include "anim/VariableHandle.h"
#include "core/CreatorRegistry.h"
#include "efx/Effect.h"
#include <string>

namespace EFX {

// Selects where everything after it in the track is drawn: "screen" (the
// window) or a named off-screen buffer of the renderer, and clears the
// chosen buffers of it ("ClearMask": 1 colour, 2 depth, 4 stencil,
// 8 accumulation). The target stays selected until another
// RenderTargetEffect changes it.
class RenderTargetEffect : public Effect {
public:
    RenderTargetEffect();
    // Takes "RenderTarget" at time 0 as the target name.
    void createResources() override;
    void destroyResources() override {}
    void draw(Rend::Renderer* renderer, float time) override;

    const std::string& targetName() const { return targetName_; }

private:
    std::string targetName_ = "screen";

protected:
    Core::VariableHandle<Core::Vector4Value> colorVar_;
    Core::VariableHandle<Core::Vector4Value> accumVar_;
    Core::VariableHandle<Core::FloatValue> depthVar_;
    Core::VariableHandle<Core::IntegerValue> stencilVar_;
    Core::VariableHandle<Core::IntegerValue> clearMaskVar_;
    Core::VariableHandle<Core::StringValue> renderTargetVar_;
};

ZORVO_CREATOR(RenderTargetEffect);

} // namespace EFX
