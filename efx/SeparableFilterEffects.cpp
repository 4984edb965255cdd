/*
 * Runs GPU filters in horizontal and vertical passes. createResources finds the textures through
 * the base class, then the program. draw caps the iterations and binds the program once. Each
 * iteration calls drawPass twice, and each pass draws into a scratch area and copies it back into
 * the destination, so the next pass reads the last result. iterationBound holds the pass pixels of
 * a frame under kMaxPassPixelsPerFrame. foreseeLimits evaluates the same bound ahead of time
 * without drawing. Blur and glow supply only their program names and parameters.
 */
#include "efx/SeparableFilterEffects.h"
#include "anim/DeclareVariable.h"
#include "rend/DrawingSpaces.h"
#include "rend/Registries.h"
#include "rend/Renderer.h"
#include "rend/TextureScopes.h"
#include "rend/Textures.h"
#include <GL/glew.h>
#include <algorithm>
#include <optional>

namespace EFX {

SeparableFilterEffect::SeparableFilterEffect(const char* glslName, const char* fragmentName, bool inputOnThreeUnits)
    : glslName_(glslName), fragmentName_(fragmentName), inputOnThreeUnits_(inputOnThreeUnits)
{
}

void SeparableFilterEffect::createResources()
{
    TextureBlurEffect::createResources();
    program.find(glslName_, fragmentName_);
}

void SeparableFilterEffect::drawPass(Rend::Renderer& renderer, Rend::Texture* input, Rend::InternalTexture& target,
                                     int areaX, int areaY, float scaleX, float scaleY)
{
    const float scale[2] = {scaleX, scaleY};
    // The texel step of the pass: (1 / width, 0) for horizontal, (0, 1 / height) for vertical.
    program.set("scale", 1, 2, scale);
    // GLSL: the unit of sampler "Texture0". ARB: unit 0, and for the blur,
    // whose program samples its three taps from units 2, 1 and 0, all three.
    int units[3] = {program.unit("Texture0", 0), 0, 0};
    int unitCount = 1;
    // Only the ARB blur needs the input on three units; GLSL programs, and the ARB glow, read it
    // on a single unit.
    if (!program.isGLSL() && inputOnThreeUnits_) {
        units[0] = 2;
        units[1] = 1;
        unitCount = 3;
    }
    {
        // Unbound in reverse order of binding as the array ends.
        std::optional<Rend::TextureInput> bound[3];
        for (int i = 0; i < unitCount; ++i) {
            // Each emplace binds the input on its unit; the optional's destruction at the end of
            // the block unbinds it.
            bound[i].emplace(renderer, units[i], input);
            bound[i]->modulate(GL_CLAMP);
        }
        drawTexturedQuad(static_cast<float>(target.width), static_cast<float>(target.height));
    }
    // Runs after the bindings are released. It copies the area just drawn into the whole target,
    // so the target holds this pass's result.
    target.copyFromFramebuffer(0, 0, areaX, areaY, target.width, target.height);
}

void SeparableFilterEffect::draw(Rend::Renderer* renderer, float time)
{
    Rend::InternalTexture* target = drawableDestination();
    if (!target || !program.found())
        return;
    Core::IntegerValue iterations(1);
    iterationsVar_.evaluate(time, &iterations);
    // For example, "Iterations" 5 on a 640 x 480 destination fits under the cap (1747), so all 5
    // run; noticeLimit is given the result either way.
    const BoundedCount bounded = iterationBound(iterations.value, target->width, target->height);
    noticeLimit(bounded);
    const int count = int(bounded.count);

    // Passes draw into this area of the current viewport; its corner is where drawPass copies
    // from.
    Rend::ScratchArea area(target->width, target->height, Rend::ScratchArea::YAxis::Up);
    Rend::ARBProgramBindingScope programBinding;
    program.bind(*renderer);
    setFirstParameters(time);
    const float width = static_cast<float>(target->width);
    const float height = static_cast<float>(target->height);
    for (int i = 0; i < count; ++i) {
        // Only the first horizontal pass reads the source; every later pass reads the destination
        // it filters in place.
        drawPass(*renderer, i == 0 ? source.get() : target, *target, area.x(), area.y(), 1.0f / width, 0.0f);
        // Runs once, between the first two passes, so Glow's first-pass parameters apply to that
        // pass alone.
        if (i == 0)
            afterFirstPass(time);
        drawPass(*renderer, target, *target, area.x(), area.y(), 0.0f, 1.0f / height);
    }
    program.unbind(*renderer);
}

BoundedCount SeparableFilterEffect::iterationBound(int iterations, int width, int height)
{
    BoundedCount bounded;
    bounded.bound = "Iterations";
    // Zero or negative iterations return before any count is set, with no notice.
    if (iterations <= 0)
        return bounded;
    // Small destinations count as 256 x 256: a 100 x 100 destination gives pass 65536 and fitting
    // 2^30 / 131072 = 8192; 640 x 480 gives 307200 and fitting 1747.
    const int64_t pass = std::max(int64_t(width) * int64_t(height), kLeastPassPixels);
    const int64_t fitting = kMaxPassPixelsPerFrame / (2 * pass);
    bounded.count = std::min<int64_t>(iterations, fitting);
    // The notice exists only when the cap actually cuts the requested count.
    if (iterations > fitting)
        bounded.notice = "Iterations " + std::to_string(iterations) + " of a " + std::to_string(width) + "x" +
                         std::to_string(height) + " destination is more than " +
                         std::to_string(kMaxPassPixelsPerFrame) + " pixels of passes a frame; " +
                         std::to_string(fitting) + " iterations";
    return bounded;
}

void SeparableFilterEffect::foreseeLimits(const LimitFacts& facts, LimitNotices& notices) const
{
    Core::StringValue source, destination;
    sourceVar_.evaluate(0.0f, &source);
    destinationVar_.evaluate(0.0f, &destination);
    int width = 0, height = 0;
    // What makes the draw do nothing makes no passes either.
    if (!facts.hasTexture(source.value) || !facts.internalTextureSize(destination.value, width, height) ||
        width <= 0 || height <= 0 || !(facts.hasProgram(glslName_) || facts.hasProgram(fragmentName_)))
        return;
    // Checks the start, each envelope key strictly inside the effect's time span, and the end,
    // since the count can change only at keys.
    std::vector<float> times = {startTime};
    if (auto* scalar = dynamic_cast<Core::ScalarVariable*>(iterationsVar_.variable()))
        if (const Math::Envelope* envelope = scalar->envelope())
            for (int i = 0; i < envelope->keyCount(); ++i)
                if (envelope->key(i).time > startTime && envelope->key(i).time < endTime)
                    times.push_back(envelope->key(i).time);
    times.push_back(endTime);
    for (float time : times) {
        Core::IntegerValue iterations(1);
        iterationsVar_.evaluate(time, &iterations);
        const BoundedCount bounded = iterationBound(iterations.value, width, height);
        // Each checked time hands its bound to notices, which decides what to keep.
        notices.add(bounded);
    }
}

// Blur ---------------------------------------------------------------------------

BlurEffect::BlurEffect() : SeparableFilterEffect("blur.glsl", "blur.fp", true)
{
    using namespace Core;
    factorVar_ = declareVariable<FloatVariable>(*this, "Factor", "factor", 1.0f);
    // Constant, so the count cannot be animated; the declared default is 1.
    iterationsVar_ = declareVariable<IntegerVariable>(*this, "Iterations", "iterations", 1, kConstant);
}

void BlurEffect::setFirstParameters(float time)
{
    Core::FloatValue factor(1.0f);
    factorVar_.evaluate(time, &factor);
    // For blur, "Factor" stays set for every pass, since afterFirstPass is not overridden.
    program.set("factor", 0, factor.value);
}

// Glow ---------------------------------------------------------------------------

GlowEffect::GlowEffect() : SeparableFilterEffect("glow.glsl", "glow.fp", false)
{
    using namespace Core;
    multiplyVar_ = declareVariable<FloatVariable>(*this, "Multiply", "multiply", 1.0f);
    factorVar_ = declareVariable<FloatVariable>(*this, "Factor", "factor", 1.0f);
    iterationsVar_ = declareVariable<IntegerVariable>(*this, "Iterations", "iterations", 1, kConstant);
    colorVar_ = declareVariable<Vector4Variable>(*this, "Color", "color", Vector4Value(0, 0, 0, 0), kConstant);
}

void GlowEffect::setFirstParameters(float time)
{
    Core::FloatValue multiply(1.0f);
    Core::Vector4Value color(0, 0, 0, 0);
    multiplyVar_.evaluate(time, &multiply);
    colorVar_.evaluate(time, &color);
    // The first pass scales by "Multiply" and adds "Color"; afterFirstPass swaps these for
    // "Factor" and black.
    program.set("factor", 0, multiply.value);
    const float rgb[3] = {color.x, color.y, color.z};
    program.set("color", 2, 3, rgb);
}

void GlowEffect::afterFirstPass(float time)
{
    Core::FloatValue factor(1.0f);
    factorVar_.evaluate(time, &factor);
    program.set("factor", 0, factor.value);
    const float black[3] = {0, 0, 0};
    // Black for every pass after the first, so "Color" enters the glow only once.
    program.set("color", 2, 3, black);
}

} // namespace EFX
