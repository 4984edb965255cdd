/*
 * Draws one rectangle of Width x Height centred on Position in the overlay space, tinted by Color
 * and optionally textured. The constructor declares the variables. createResources must run before
 * draw, because it reads the texture and drawing mode. draw evaluates every variable at the given
 * time, builds the transform and hands the quad to the drawing mode.
 */
#include "efx/ImageEffect.h"
#include "anim/DeclareVariable.h"
#include "rend/DrawingSpaces.h"
#include "rend/Registries.h"
#include "rend/Renderer.h"
#include "rend/TextureScopes.h"
#include <GL/glew.h>
#include <optional>

namespace EFX {

ImageEffect::ImageEffect()
{
    using namespace Core;
    exposeDrawMode();
    colorVar_ = declareVariable<Vector4Variable>(*this, "Color", "RGBA Color", Vector4Value(1, 1, 1, 1));
    positionVar_ = declareVariable<Vector2Variable>(*this, "Position", "position", Vector2Value(320, 240));
    pivotPointVar_ = declareVariable<Vector2Variable>(*this, "PivotPoint", "pivot point", Vector2Value(0, 0));
    scaleVar_ = declareVariable<Vector2Variable>(*this, "Scale", "scale", Vector2Value(1, 1));
    angleVar_ = declareVariable<FloatVariable>(*this, "Angle", "rotation", 0.0f);
    widthVar_ = declareVariable<IntegerVariable>(*this, "Width", "width (in pixels)", 320, kConstant);
    heightVar_ = declareVariable<IntegerVariable>(*this, "Height", "height (in pixels)", 240, kConstant);
    textureVar_ = declareVariable<StringVariable>(*this, "Texture", "texture", std::string(), kConstant | kRebuild);
}

void ImageEffect::createResources()
{
    texture = textureNamedBy(textureVar_);
    readDrawMode();
}

void ImageEffect::draw(Rend::Renderer* renderer, float time)
{
    // These start at the declared defaults, so any value that evaluate leaves untouched stays at
    // its default.
    Core::Vector4Value color(1, 1, 1, 1);
    Core::Vector2Value position(320, 240), pivot(0, 0), scale(1, 1);
    Core::FloatValue angle(0);
    Core::IntegerValue width(320), height(240);
    colorVar_.evaluate(time, &color);
    positionVar_.evaluate(time, &position);
    pivotPointVar_.evaluate(time, &pivot);
    scaleVar_.evaluate(time, &scale);
    angleVar_.evaluate(time, &angle);
    widthVar_.evaluate(time, &width);
    heightVar_.evaluate(time, &height);

    Rend::ScreenOverlay overlay;
    Rend::ColorScope colorState;
    // GL applies these to the vertices last-first: move by -pivot, scale, rotate, move back by
    // pivot, then move to Position. Scaling and rotation therefore turn about the pivot, measured
    // from the rectangle's centre. With Width 320, pivot (160, 0) turns the rectangle about the
    // middle of its right edge.
    glTranslatef(position.x, position.y, 0);
    glTranslatef(pivot.x, pivot.y, 0);
    glRotatef(angle.value, 0, 0, 1);
    glScalef(scale.x, scale.y, 1);
    glTranslatef(-pivot.x, -pivot.y, 0);

    std::optional<Rend::TextureInput> input;
    if (texture) {
        input.emplace(*renderer, 0, texture.get());
        input->modulate(GL_REPEAT);
    }

    const float w = static_cast<float>(width.value) * 0.5f;
    const float h = static_cast<float>(height.value) * 0.5f;
    drawWithMode(drawMode, [&] {
        glColor4f(color.x, color.y, color.z, color.w);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0); glVertex2f(-w, -h);
        glTexCoord2f(0, 1); glVertex2f(-w, h);
        glTexCoord2f(1, 1); glVertex2f(w, h);
        glTexCoord2f(1, 0); glVertex2f(w, -h);
        glEnd();
    });
}

} // namespace EFX
