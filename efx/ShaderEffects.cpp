/*
 * Implements full-screen quads drawn through GPU programs. Each effect declares its variables,
 * then finds its textures and program in createResources. In draw it returns while any of them is
 * missing; otherwise it evaluates its variables at the frame time and passes its inputs,
 * projection and a parameter-setting lambda to drawThroughProgram. That function builds the frame,
 * blending, draw mode and program binding, binds the inputs, draws the quad and undoes each step.
 * The anonymous-namespace helpers declare the shared texture and colour variables and read colour
 * and string values.
 */
#include "efx/ShaderEffects.h"
#include "anim/DeclareVariable.h"
#include "rend/DrawingSpaces.h"
#include "rend/Registries.h"
#include "rend/Renderer.h"
#include "rend/TextureScopes.h"
#include <GL/glew.h>
#include <optional>

namespace EFX {

namespace {

// A 640 x 480 frame with y up; kScreenDown swaps bottom and top, so the quad is drawn with y down.
constexpr float kScreenUp[4] = {0, 640, 0, 480};   // left, right, bottom, top
constexpr float kScreenDown[4] = {0, 640, 480, 0};

// 1 / size, or 0 for a zero size (no neighbour offset rather than infinity).
float texelSize(float size) { return size != 0.0f ? 1.0f / size : 0.0f; }

// Texture names are constant and rebuild the effect, like the program-name variables of Filter and
// Blend.
Core::VariableHandle<Core::StringValue> declareTexture(Core::VariableMap& map, const char* name)
{
    return Core::declareVariable<Core::StringVariable>(map, name, "texture", std::string(), Core::kConstant | Core::kRebuild);
}

Core::VariableHandle<Core::Vector4Value> declareColor(Core::VariableMap& map)
{
    return Core::declareVariable<Core::Vector4Variable>(map, "Color", "color", Core::Vector4Value(1, 1, 1, 1));
}

// Starts from white, matching the default that declareColor gives "Color".
Core::Vector4Value colorAt(const Core::VariableHandle<Core::Vector4Value>& variable, float time)
{
    Core::Vector4Value color(1, 1, 1, 1);
    variable.evaluate(time, &color);
    return color;
}

// Names are read at time 0 only, so a name change takes effect only when createResources runs
// again.
std::string stringAt(const Core::VariableHandle<Core::StringValue>& variable)
{
    Core::StringValue value;
    variable.evaluate(0.0f, &value);
    return value.value;
}

// Each effect passes the local parameter index its program uses for "Color": 2 for displacement, 1
// for pixelate and posterize, and 0 for the others.
void setColor(EffectProgram& program, uint32_t local, const Core::Vector4Value& color)
{
    const float rgba[4] = {color.x, color.y, color.z, color.w};
    program.set("Color", local, 4, rgba);
}

} // namespace

ShaderQuadEffect::ShaderQuadEffect()
{
    exposeDrawMode();
}

void ShaderQuadEffect::findTexture(const Core::VariableHandle<Core::StringValue>& variable, Ref<Rend::Texture>& texture)
{
    // Assigns whatever the registry returns; draw then checks the pointer before drawing.
    texture = Rend::TextureRegistry::instance().find(stringAt(variable));
}

template <class SetParameters>
void ShaderQuadEffect::drawThroughProgram(Rend::Renderer& renderer, const Input* inputs, int inputCount,
                                          const float ortho[4], float quadWidth, float quadHeight,
                                          SetParameters setParameters)
{
    // These scopes are undone in reverse order when the function returns, after the program is
    // unbound and the draw mode is ended.
    Rend::QuadFrame frame(ortho[0], ortho[1], ortho[2], ortho[3]);
    Rend::BlendScope blending;
    Rend::ARBProgramBindingScope programBinding;
    beginDrawMode(drawMode);
    program.bind(renderer);
    // Parameters are set only after program.bind, while the program is bound.
    setParameters();
    {
        // Unbound in reverse order of binding as the array ends.
        std::optional<Rend::TextureInput> bound[kMaxInputs];
        for (int i = 0; i < inputCount && i < kMaxInputs; ++i) {
            // The unit is chosen by program.unit from the sampler name, falling back to the
            // input's fragment unit.
            bound[i].emplace(renderer, program.unit(inputs[i].sampler, inputs[i].fragmentUnit), inputs[i].texture);
            // Inputs with prepare false are only bound: no modulation or wrap mode is set.
            if (inputs[i].prepare)
                bound[i]->modulate(inputs[i].wrap);
        }
        // Two-pass modes draw the quad once under the first-pass setting, then again under the
        // second.
        if (isTwoPassMode(drawMode)) {
            firstPassDrawMode(drawMode);
            drawTexturedQuad(quadWidth, quadHeight);
            secondPassDrawMode(drawMode);
        }
        drawTexturedQuad(quadWidth, quadHeight);
    }
    program.unbind(renderer);
    endDrawMode(drawMode);
}

// Displacement -------------------------------------------------------------------

DisplacementEffect::DisplacementEffect()
{
    using namespace Core;
    displacementMapVar_ = declareTexture(*this, "Displacement Map");
    textureVar_ = declareTexture(*this, "Texture");
    displacementScaleVar_ = declareVariable<Vector2Variable>(*this, "Displacement Scale", "displacement scale", Vector2Value(1, 1));
    colorVar_ = declareColor(*this);
    widthVar_ = declareVariable<FloatVariable>(*this, "Width", "width", 640.0f);
    heightVar_ = declareVariable<FloatVariable>(*this, "Height", "height", 480.0f);
}

void DisplacementEffect::createResources()
{
    findTexture(displacementMapVar_, displacementMap);
    findTexture(textureVar_, texture);
    program.find("displacement.glsl", "displacement.fp");
    readDrawMode();
}

void DisplacementEffect::draw(Rend::Renderer* renderer, float time)
{
    if (!displacementMap || !texture || !program.found())
        return;
    Core::Vector2Value scale(1, 1);
    Core::FloatValue width(640), height(480);
    displacementScaleVar_.evaluate(time, &scale);
    widthVar_.evaluate(time, &width);
    heightVar_.evaluate(time, &height);
    const Core::Vector4Value color = colorAt(colorVar_, time);
    // A zero-sized frame has no projection (glOrtho refuses it).
    if (width.value == 0.0f || height.value == 0.0f)
        return;

    // The displacement map keeps its own wrap mode (wrap 0); the texture repeats, so displaced
    // texels wrap around the edges.
    const Input inputs[2] = {
        {displacementMap.get(), "DisplacementMap", 0, true, 0},
        {texture.get(), "Texture", 1, true, GL_REPEAT},
    };
    // The frame spans exactly the quad, so the quad fills it whatever "Width" and "Height" are.
    const float ortho[4] = {0, width.value, 0, height.value};
    drawThroughProgram(*renderer, inputs, 2, ortho, width.value, height.value, [&] {
        // For example, a "Width" of 640 gives a texel of 1 / 640 = 0.0015625, the unit that
        // "Displacement Scale" multiplies.
        const float texel[2] = {texelSize(width.value), texelSize(height.value)};
        const float displacement[2] = {scale.x, scale.y};
        program.set("TexelSize", 0, 2, texel);
        program.set("DisplacementScale", 1, 2, displacement);
        setColor(program, 2, color);
    });
}

// Tonemapping, pixelate, posterize ------------------------------------------------

TonemappingEffect::TonemappingEffect()
{
    textureVar_ = declareTexture(*this, "Texture");
    colorVar_ = declareColor(*this);
}

void TonemappingEffect::createResources()
{
    findTexture(textureVar_, texture);
    program.find("tonemapping.glsl", "tonemapping.fp");
    readDrawMode();
}

void TonemappingEffect::draw(Rend::Renderer* renderer, float time)
{
    if (!texture || !program.found())
        return;
    const Core::Vector4Value color = colorAt(colorVar_, time);
    const Input input = {texture.get(), "Texture", 0, true, 0};
    // kScreenDown flips y, as the header notes for this effect.
    drawThroughProgram(*renderer, &input, 1, kScreenDown, 640, 480, [&] { setColor(program, 0, color); });
}

PixelateEffect::PixelateEffect()
{
    textureVar_ = declareTexture(*this, "Texture");
    colorVar_ = declareColor(*this);
    // Defaults to 32; the program receives the value exactly as evaluated.
    pixelateSizeVar_ = Core::declareVariable<Core::FloatVariable>(*this, "PixelateSize", "pixelate size (1..256)", 32.0f);
}

void PixelateEffect::createResources()
{
    findTexture(textureVar_, texture);
    program.find("pixelate.glsl", "pixelate.fp");
    readDrawMode();
}

void PixelateEffect::draw(Rend::Renderer* renderer, float time)
{
    if (!texture || !program.found())
        return;
    const Core::Vector4Value color = colorAt(colorVar_, time);
    Core::FloatValue size(32);
    pixelateSizeVar_.evaluate(time, &size);
    const Input input = {texture.get(), "Texture", 0, true, 0};
    drawThroughProgram(*renderer, &input, 1, kScreenUp, 640, 480, [&] {
        setColor(program, 1, color);
        program.set("PixelateSize", 0, size.value);
    });
}

PosterizeEffect::PosterizeEffect()
{
    textureVar_ = declareTexture(*this, "Texture");
    colorVar_ = declareColor(*this);
    posterizeLevelVar_ = Core::declareVariable<Core::FloatVariable>(*this, "PosterizeLevel", "posterize leve", 16.0f);
}

void PosterizeEffect::createResources()
{
    findTexture(textureVar_, texture);
    program.find("posterize.glsl", "posterize.fp");
    readDrawMode();
}

void PosterizeEffect::draw(Rend::Renderer* renderer, float time)
{
    if (!texture || !program.found())
        return;
    const Core::Vector4Value color = colorAt(colorVar_, time);
    Core::FloatValue level(16);
    // The level is evaluated every frame, so it can be animated, unlike the constant name
    // variables.
    posterizeLevelVar_.evaluate(time, &level);
    const Input input = {texture.get(), "Texture", 0, true, 0};
    drawThroughProgram(*renderer, &input, 1, kScreenUp, 640, 480, [&] {
        program.set("PosterizeLevel", 0, level.value);
        setColor(program, 1, color);
    });
}

// Filter and blend -----------------------------------------------------------------

FilterEffect::FilterEffect()
{
    using namespace Core;
    textureVar_ = declareTexture(*this, "Texture");
    filterVar_ = declareVariable<StringVariable>(*this, "Filter", "program", std::string(), kConstant | kRebuild);
    colorVar_ = declareColor(*this);
    widthVar_ = declareVariable<FloatVariable>(*this, "Width", "texture width", 256.0f);
    heightVar_ = declareVariable<FloatVariable>(*this, "Height", "texture height", 256.0f);
}

void FilterEffect::createResources()
{
    findTexture(textureVar_, texture);
    // The empty second name gives no ARB fallback, so only a GLSL program can make draw proceed.
    program.find(stringAt(filterVar_), std::string());
    readDrawMode();
}

void FilterEffect::draw(Rend::Renderer* renderer, float time)
{
    // Checks isGLSL rather than found, so only a GLSL program lets the effect draw.
    if (!texture || !program.isGLSL())
        return;
    const Core::Vector4Value color = colorAt(colorVar_, time);
    Core::FloatValue width(256), height(256);
    widthVar_.evaluate(time, &width);
    heightVar_.evaluate(time, &height);
    const Input input = {texture.get(), "Texture", 0, true, 0};
    drawThroughProgram(*renderer, &input, 1, kScreenUp, 640, 480, [&] {
        setColor(program, 0, color);
        // "Width" and "Height" set only the texel size; the quad is still drawn over the fixed 640
        // x 480 frame.
        const float texel[2] = {texelSize(width.value), texelSize(height.value)};
        program.set("TexelSize", 0, 2, texel);
    });
}

BlendEffect::BlendEffect()
{
    using namespace Core;
    colorVar_ = declareColor(*this);
    baseVar_ = declareTexture(*this, "Base");
    decalVar_ = declareTexture(*this, "Decal");
    blenderVar_ = declareVariable<StringVariable>(*this, "Blender", "program", std::string(), kConstant | kRebuild);
}

void BlendEffect::createResources()
{
    findTexture(baseVar_, base);
    findTexture(decalVar_, decal);
    program.find(stringAt(blenderVar_), std::string());
    readDrawMode();
}

void BlendEffect::draw(Rend::Renderer* renderer, float time)
{
    if (!base || !decal || !program.isGLSL())
        return;
    const Core::Vector4Value color = colorAt(colorVar_, time);
    // Neither texture is prepared, so both are bound with their own environment and wrap modes.
    const Input inputs[2] = {
        {base.get(), "Texture0", 0, false, 0},
        {decal.get(), "Texture1", 1, false, 0},
    };
    // Only "Color" is set as a parameter; the program reads the two textures through samplers
    // "Texture0" and "Texture1".
    drawThroughProgram(*renderer, inputs, 2, kScreenUp, 640, 480, [&] { setColor(program, 0, color); });
}

} // namespace EFX
