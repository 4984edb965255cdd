/*
 * Declares the clear values, the clear mask and the target name. createResources reads the name
 * once, at time 0. draw selects that target every frame and, unless the mask is zero, clears the
 * masked buffers with the clear values evaluated at the frame time.
 */
#include "efx/RenderTargetEffect.h"
#include "anim/DeclareVariable.h"
#include "rend/Renderer.h"

namespace EFX {

RenderTargetEffect::RenderTargetEffect()
{
    using namespace Core;
    colorVar_ = declareVariable<Vector4Variable>(*this, "Color", "RGBA Color", Vector4Value(1, 1, 1, 1));
    accumVar_ = declareVariable<Vector4Variable>(*this, "Accum", "RGBA Accumulation color", Vector4Value(1, 1, 1, 1));
    depthVar_ = declareVariable<FloatVariable>(*this, "Depth", "Depth clear value", 1.0f);
    stencilVar_ = declareVariable<IntegerVariable>(*this, "Stencil", "Stencil clear value", 0);
    // The default 2 clears only the depth buffer.
    clearMaskVar_ = declareVariable<IntegerVariable>(*this, "ClearMask", "Buffer clear mask", 2);
    renderTargetVar_ = declareVariable<StringVariable>(*this, "RenderTarget", "render target", std::string("screen"),
                                    kConstant | kRebuild);
}

void RenderTargetEffect::createResources()
{
    // Starts from the current name, so the evaluation begins from the target already chosen.
    Core::StringValue name(targetName_);
    renderTargetVar_.evaluate(0.0f, &name);
    targetName_ = name.value;
}

void RenderTargetEffect::draw(Rend::Renderer* renderer, float time)
{
    Core::IntegerValue mask(2);
    clearMaskVar_.evaluate(time, &mask);
    // The target is switched before the mask test, so a zero mask still redirects drawing, just
    // without clearing.
    renderer->setRenderTarget(targetName_);
    if (mask.value == 0)
        return;
    Core::Vector4Value color(1, 1, 1, 1), accum(1, 1, 1, 1);
    Core::FloatValue depth(1.0f);
    Core::IntegerValue stencil(0);
    colorVar_.evaluate(time, &color);
    accumVar_.evaluate(time, &accum);
    depthVar_.evaluate(time, &depth);
    stencilVar_.evaluate(time, &stencil);
    // Every clear value is handed to the renderer before clearBuffers, which clears with whatever
    // values are set at that moment.
    renderer->setClearColor(color.x, color.y, color.z, color.w);
    renderer->setClearDepth(depth.value);
    renderer->setClearStencil(stencil.value);
    renderer->setClearAccum(accum.x, accum.y, accum.z, accum.w);
    renderer->clearBuffers(mask.value);
}

} // namespace EFX
