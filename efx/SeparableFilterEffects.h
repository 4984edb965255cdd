#pragma once
#include "anim/VariableHandle.h"
#include "core/CreatorRegistry.h"
#include "efx/BlurEffects.h"
#include "efx/LimitNotice.h"
#include "efx/PostProcess.h"
#include "rend/Texture.h"

namespace Rend { class InternalTexture; }

namespace EFX {

// GPU-program filters applied in horizontal then vertical passes, "Iterations"
// times, from "Source" into the internal texture "Destination". Like the
// fixed-function blurs, every pass is drawn in the lower-left corner of the
// current viewport and copied back into the destination.
class SeparableFilterEffect : public TextureBlurEffect {
public:
    // An iteration is two passes, each drawing the destination's pixels
    // and copying as many back, and however small a pass, its draw, its
    // program parameters and its copy cost about what 256 x 256 pixels do.
    // A frame of more than 2^30 such pixels (a second's fill of a GL that
    // fills a billion pixels a second, eight seconds of software GL) is
    // more than any frame could want: a few iterations smooth a picture.
    static constexpr int64_t kMaxPassPixelsPerFrame = int64_t(1) << 30;
    static constexpr int64_t kLeastPassPixels = 256 * 256;

    // The iterations a frame runs for an "Iterations" of `iterations` into
    // a width x height destination, with the notice when the frame's bound
    // acts.
    static BoundedCount iterationBound(int iterations, int width, int height);

    // Finds the textures (an unknown name keeps the one found before) and
    // the GLSL program, else the ARB fragment program.
    void createResources() override;
    void draw(Rend::Renderer* renderer, float time) override;
    // "Iterations" at the start, at its envelope's keys and at the end: the
    // first of these that the bound cuts short.
    void foreseeLimits(const LimitFacts& facts, LimitNotices& notices) const override;

    EffectProgram program;

protected:
    SeparableFilterEffect(const char* glslName, const char* fragmentName, bool inputOnThreeUnits);
    // Parameters set once the program is bound, before the first pass.
    virtual void setFirstParameters(float time) = 0;
    // Called after the first horizontal pass.
    virtual void afterFirstPass(float time) { (void)time; }

    // "Iterations", declared by each filter with its own default.
    Core::VariableHandle<Core::IntegerValue> iterationsVar_;

private:
    void drawPass(Rend::Renderer& renderer, Rend::Texture* input, Rend::InternalTexture& target, int areaX,
                  int areaY, float scaleX, float scaleY);

    const char* glslName_;
    const char* fragmentName_;
    bool inputOnThreeUnits_;
};

// Separable blur through "blur.glsl" (else "blur.fp"), scaled by "Factor".
class BlurEffect : public SeparableFilterEffect {
public:
    BlurEffect();

protected:
    void setFirstParameters(float time) override;
    Core::VariableHandle<Core::FloatValue> factorVar_;
};

// Glow through "glow.glsl" (else "glow.fp"): the first horizontal pass runs
// with "Multiply" and "Color", every later pass with "Factor" and black.
class GlowEffect : public SeparableFilterEffect {
public:
    GlowEffect();

protected:
    void setFirstParameters(float time) override;
    void afterFirstPass(float time) override;
    Core::VariableHandle<Core::FloatValue> multiplyVar_;
    Core::VariableHandle<Core::FloatValue> factorVar_;
    Core::VariableHandle<Core::Vector4Value> colorVar_;
};

ZORVO_CREATOR(BlurEffect);
ZORVO_CREATOR(GlowEffect);

} // namespace EFX
