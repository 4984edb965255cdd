#pragma once
#include "anim/VariableHandle.h"
#include "core/CreatorRegistry.h"
#include "efx/Effect.h"
#include "efx/PostProcess.h"
#include "rend/Texture.h"
#include <string>

namespace EFX {

// A full-screen textured quad drawn through a GPU program and blended into
// the picture by the drawing mode. The textures and the program are found
// by createResources (an unknown name keeps what was found before); draw
// does nothing while a texture or the program is missing.
class ShaderQuadEffect : public Effect {
public:
    void destroyResources() override {}

    EffectProgram program;

protected:
    // "DrawMode" is shown and rebuilds the effect, as for the image effect.
    ShaderQuadEffect();

    // A texture the program reads: GLSL sampler name or ARB unit; `prepare`
    // sets GL_MODULATE and no coordinate generation after the bind, and a
    // non-zero `wrap` its wrap mode.
    struct Input {
        Rend::Texture* texture;
        const char* sampler;
        int fragmentUnit;
        bool prepare;
        uint32_t wrap;
    };
    static constexpr int kMaxInputs = 2;

    // Looks the string variable `variable` up in the texture registry.
    static void findTexture(const Core::VariableHandle<Core::StringValue>& variable, Ref<Rend::Texture>& texture);
    // The whole drawing sequence: frame with glOrtho(left, right, bottom,
    // top), drawing mode, program with `setParameters()` run while it is
    // bound, inputs (at most kMaxInputs), the quad over (0, 0)..(quadWidth,
    // quadHeight) (twice in the two-pass modes), then everything undone in
    // reverse order.
    template <class SetParameters>
    void drawThroughProgram(Rend::Renderer& renderer, const Input* inputs, int inputCount, const float ortho[4],
                            float quadWidth, float quadHeight, SetParameters setParameters);

    // Every shader effect declares "Color".
    Core::VariableHandle<Core::Vector4Value> colorVar_;
};

// Moves the texels of "Texture" by the displacement map: red and green of
// the map, 0.5 meaning none, scaled by "Displacement Scale" texels
// (texel = 1 / "Width", 1 / "Height"). Drawn in a Width x Height frame.
class DisplacementEffect : public ShaderQuadEffect {
public:
    DisplacementEffect();
    void createResources() override;
    void draw(Rend::Renderer* renderer, float time) override;

    Ref<Rend::Texture> displacementMap;
    Ref<Rend::Texture> texture;

protected:
    Core::VariableHandle<Core::Vector2Value> displacementScaleVar_;
    Core::VariableHandle<Core::FloatValue> widthVar_;
    Core::VariableHandle<Core::FloatValue> heightVar_;
    Core::VariableHandle<Core::StringValue> displacementMapVar_;
    Core::VariableHandle<Core::StringValue> textureVar_;
};

// Single-texture effects through a program of a fixed name ("Texture" and
// "Color" plus, per effect, one scalar parameter).
class TonemappingEffect : public ShaderQuadEffect {
public:
    TonemappingEffect();
    void createResources() override;
    // Drawn with y down, so the picture is upside down relative to the
    // other quad effects.
    void draw(Rend::Renderer* renderer, float time) override;

    Ref<Rend::Texture> texture;

protected:
    Core::VariableHandle<Core::StringValue> textureVar_;
};

class PixelateEffect : public ShaderQuadEffect {
public:
    PixelateEffect();
    void createResources() override;
    void draw(Rend::Renderer* renderer, float time) override;

    Ref<Rend::Texture> texture;

protected:
    Core::VariableHandle<Core::FloatValue> pixelateSizeVar_;
    Core::VariableHandle<Core::StringValue> textureVar_;
};

class PosterizeEffect : public ShaderQuadEffect {
public:
    PosterizeEffect();
    void createResources() override;
    void draw(Rend::Renderer* renderer, float time) override;

    Ref<Rend::Texture> texture;

protected:
    Core::VariableHandle<Core::FloatValue> posterizeLevelVar_;
    Core::VariableHandle<Core::StringValue> textureVar_;
};

// "Texture" through the GLSL program named by "Filter" (no ARB fallback),
// with the texel size of a "Width" x "Height" texture.
class FilterEffect : public ShaderQuadEffect {
public:
    FilterEffect();
    void createResources() override;
    void draw(Rend::Renderer* renderer, float time) override;

    Ref<Rend::Texture> texture;

protected:
    Core::VariableHandle<Core::StringValue> filterVar_;
    Core::VariableHandle<Core::FloatValue> widthVar_;
    Core::VariableHandle<Core::FloatValue> heightVar_;
    Core::VariableHandle<Core::StringValue> textureVar_;
};

// "Base" and "Decal" combined by the GLSL program named by "Blender" (no
// ARB fallback).
class BlendEffect : public ShaderQuadEffect {
public:
    BlendEffect();
    void createResources() override;
    void draw(Rend::Renderer* renderer, float time) override;

    Ref<Rend::Texture> base;
    Ref<Rend::Texture> decal;

protected:
    Core::VariableHandle<Core::StringValue> blenderVar_;
    Core::VariableHandle<Core::StringValue> baseVar_;
    Core::VariableHandle<Core::StringValue> decalVar_;
};

ZORVO_CREATOR(DisplacementEffect);
ZORVO_CREATOR(TonemappingEffect);
ZORVO_CREATOR(PixelateEffect);
ZORVO_CREATOR(PosterizeEffect);
ZORVO_CREATOR(FilterEffect);
ZORVO_CREATOR(BlendEffect);

} // namespace EFX
