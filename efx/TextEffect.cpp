/*
 * Draws a string in a registered font. createResources looks up the font, and draw does nothing
 * until one is found. Each frame draw reads the text, placement and colour at the frame's time and
 * builds a transform that scales and rotates about a pivot. It then draws the text at that
 * transform's origin between the font's begin and end calls.
 */
#include "efx/TextEffect.h"
#include "anim/DeclareVariable.h"
#include "rend/DrawingSpaces.h"
#include "rend/Registries.h"
#include <GL/glew.h>

namespace EFX {

TextEffect::TextEffect()
{
    using namespace Core;
    exposeDrawMode();
    fontVar_ = declareVariable<StringVariable>(*this, "Font", "font", std::string(), kConstant | kRebuild);
    textVar_ = declareVariable<StringVariable>(*this, "Text", "text", std::string(), kConstant);
    colorVar_ = declareVariable<Vector4Variable>(*this, "Color", "RGBA color", Vector4Value(1, 1, 1, 1));
    positionVar_ = declareVariable<Vector2Variable>(*this, "Position", "position", Vector2Value(320, 240));
    pivotPointVar_ = declareVariable<Vector2Variable>(*this, "PivotPoint", "pivot point", Vector2Value(0, 0));
    scaleVar_ = declareVariable<Vector2Variable>(*this, "Scale", "scale", Vector2Value(1, 1));
    angleVar_ = declareVariable<FloatVariable>(*this, "Angle", "rotation", 0.0f);
}

void TextEffect::createResources()
{
    Core::StringValue name;
    fontVar_.evaluate(0.0f, &name);
    font = Rend::FontRegistry::instance().find(name.value);
    readDrawMode();
}

void TextEffect::draw(Rend::Renderer*, float time)
{
    if (!font)
        return;
    Core::Vector2Value position(320, 240), pivot(0, 0), scale(1, 1);
    Core::FloatValue angle(0);
    Core::Vector4Value color(1, 1, 1, 1);
    textVar_.evaluate(time, &text);
    positionVar_.evaluate(time, &position);
    pivotPointVar_.evaluate(time, &pivot);
    scaleVar_.evaluate(time, &scale);
    angleVar_.evaluate(time, &angle);
    colorVar_.evaluate(time, &color);

    Rend::ScreenOverlay overlay;
    int32_t width = 0, height = 0;
    font->measureText(text.value, width, height);
    // Whole pixels, rounded toward zero: a 101-pixel line moves left by 50.
    const float hw = static_cast<float>(width / 2);
    const float hh = static_cast<float>(height / 2);
    // Read last to first, these steps move the pivot point, which sits pivot away from the text's
    // centre, to the origin. They then scale, rotate by Angle degrees, and put that point at
    // Position + pivot. With no rotation or scaling the centre lands on Position.
    glTranslatef(position.x - hw, position.y - hh, 0);
    glTranslatef(pivot.x + hw, pivot.y + hh, 0);
    glRotatef(angle.value, 0, 0, 1);
    glScalef(scale.x, scale.y, 1);
    glTranslatef(-(pivot.x + hw), -(pivot.y + hh), 0);

    // beginText and endText bracket drawWithMode, so the draw mode's setup runs inside the font's.
    font->beginText();
    drawWithMode(drawMode, [&] {
        glColor4f(color.x, color.y, color.z, color.w);
        font->drawText(0, 0, text.value);
    });
    font->endText();
}

} // namespace EFX
