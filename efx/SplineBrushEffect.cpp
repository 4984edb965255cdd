/*
 * Wipes the picture away in three passes each frame. layStamps reads "Segments" and "BrushSize" at
 * the frame's time, walks the path with walkPath and fills corners_ with one square per sample of
 * "Position". draw then sets destination alpha to zero over the screen, adds alpha through those
 * squares with the brush texture, and draws the picture weighted by one minus that alpha. corners_
 * and texCoords_ are kept between frames, and texCoords_ only ever grows. draw does nothing until
 * createResources has found both textures.
 */
#include "efx/SplineBrushEffect.h"
#include "anim/DeclareVariable.h"
#include "rend/DrawingSpaces.h"
#include "rend/Renderer.h"
#include "rend/TextureScopes.h"
#include <GL/glew.h>

namespace EFX {

SplineBrushEffect::SplineBrushEffect()
{
    using namespace Core;
    textureVar_ = declareVariable<StringVariable>(*this, "Texture", "texture", std::string(), kConstant | kRebuild);
    brushVar_ = declareVariable<StringVariable>(*this, "Brush", "texture", std::string(), kConstant | kRebuild);
    brushSizeVar_ = declareVariable<FloatVariable>(*this, "BrushSize", "brush size", 32.0f);
    dissolveVar_ = declareVariable<FloatVariable>(*this, "Dissolve", "dissolve", 0.5f);
    colorVar_ = declareVariable<Vector4Variable>(*this, "Color", "RGBA Color", Vector4Value(1, 1, 1, 1));
    positionVar_ = declareVariable<Vector2Variable>(*this, "Position", "position", Vector2Value(320, 240));
    segmentsVar_ = declareVariable<FloatVariable>(*this, "Segments", "path segments per second", 16.0f);
}

void SplineBrushEffect::createResources()
{
    readDrawMode();
    // draw returns at once unless both of these lookups have produced a texture.
    brushTexture = textureNamedBy(brushVar_);
    texture = textureNamedBy(textureVar_);
}

// Calls visit once for each sample time and returns how many calls it made, which is the stamp
// count layStamps hands back.
template <class Visit>
int SplineBrushEffect::walkPath(float time, float segments, Visit visit) const
{
    // The negated test also returns 0 when time is NaN.
    if (!(time >= startTime))
        return 0;
    // No forward step: the brush stays at its start.
    if (!(segments > 0)) {
        visit(startTime);
        return 1;
    }
    const float span = time - startTime;
    // Example: startTime 2, time 3, segments 16 gives 16, below 99999, so the loop visits 2,
    // 2.0625, ..., 3 and returns 17; k = 17 gives 3.0625, which breaks the loop.
    if (span * segments < float(kMaxStamps - 1)) {
        // The count also ends a walk whose steps vanish against a large
        // start time.
        int count = 0;
        for (int k = 0; count < kMaxStamps; ++k, ++count) {
            const float sampleTime = startTime + float(k) / segments;
            if (sampleTime > time)
                break;
            visit(sampleTime);
        }
        return count;
    }
    if (span == 0) { // an infinite rate at the very start
        visit(startTime);
        return 1;
    }
    // Here the samples are spread evenly from startTime to time inclusive; k = kMaxStamps - 1
    // lands exactly on time.
    for (int k = 0; k < kMaxStamps; ++k)
        visit(startTime + span * (float(k) / float(kMaxStamps - 1)));
    return kMaxStamps;
}

// corners_ is cleared and rebuilt on each call, so after it holds 8 floats per returned stamp and
// nothing from earlier frames.
int SplineBrushEffect::layStamps(float time)
{
    Core::FloatValue segments(0), brushSize(0);
    segmentsVar_.evaluate(time, &segments);
    brushSizeVar_.evaluate(time, &brushSize);
    const float b = brushSize.value;
    corners_.clear();
    const int count = walkPath(time, segments.value, [&](float sampleTime) {
        Core::Vector2Value position(0, 0);
        positionVar_.evaluate(sampleTime, &position);
        const float px = position.x, py = position.y;
        // The corners go (+b,+b), (-b,+b), (-b,-b), (+b,-b): a square of side 2b, so BrushSize is
        // a half width. At (320, 240) with b = 32 it spans 288..352 in x and 208..272 in y.
        const float corners[8] = {px + b, py + b, px - b, py + b, px - b, py - b, px + b, py - b};
        corners_.insert(corners_.end(), corners, corners + 8);
    });
    static const float kStampTexCoords[8] = {1, 1, 0, 1, 0, 0, 1, 0};
    // Every stamp gets the same 8 values, so growing texCoords_ only to the size of corners_ keeps
    // one coordinate per corner for every quad drawn.
    while (texCoords_.size() < corners_.size())
        texCoords_.insert(texCoords_.end(), kStampTexCoords, kStampTexCoords + 8);
    return count;
}

void SplineBrushEffect::draw(Rend::Renderer* renderer, float time)
{
    if (!texture || !brushTexture)
        return;
    Core::FloatValue dissolve(0);
    Core::Vector4Value color(0, 0, 0, 1);
    dissolveVar_.evaluate(time, &dissolve);
    colorVar_.evaluate(time, &color);
    // The stamps are laid before any GL state changes.
    const int stampCount = layStamps(time);

    Rend::ScreenOverlay overlay;
    Rend::BlendScope blending;
    Rend::ColorScope currentColor;
    const float w = float(Rend::ScreenOverlay::kWidth), h = float(Rend::ScreenOverlay::kHeight);

    // Destination alpha to 0 over the screen; a clear does not blend.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glDisable(GL_BLEND);
    // With only the alpha channel writable, this quad writes alpha 0 and leaves the colour drawn
    // before untouched.
    glColor4f(0, 0, 0, 0);
    glBegin(GL_QUADS);
    glVertex2f(w, h);
    glVertex2f(0, h);
    glVertex2f(0, 0);
    glVertex2f(w, 0);
    glEnd();

    // The stamps add up alpha where the brush has been.
    glEnable(GL_BLEND);
    // The equation is set to add only when the extension is there; otherwise the GL's current
    // equation applies.
    if (GLEW_EXT_blend_minmax)
        glBlendEquationEXT(GL_FUNC_ADD_EXT);
    // Only alpha is written, and it gains the source alpha times itself because the source factor
    // is that alpha. A source alpha of 0.5 adds 0.25 per stamp.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // With no stamps the alpha stays zero everywhere, so the picture covers the whole screen.
    if (stampCount > 0) {
        Rend::TextureInput brush(*renderer, 0, brushTexture.get());
        brush.modulate(GL_REPEAT);
        glColor4f(0, 0, 0, dissolve.value);
        Rend::ClientArrayScope arrays;
        glVertexPointer(2, GL_FLOAT, 0, corners_.data());
        glTexCoordPointer(2, GL_FLOAT, 0, texCoords_.data());
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        // Four vertices per stamp, matching the 8 floats per stamp in corners_.
        glDrawArrays(GL_QUADS, 0, stampCount * 4);
    }

    // The picture where the brush has not been, what lies below where it has.
    Rend::TextureInput picture(*renderer, 0, texture.get());
    picture.modulate(GL_REPEAT);
    // Colour writing is turned back on so that the picture pass writes RGB.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // A pixel becomes picture * (1 - alpha) + previous * alpha. An alpha of 0.25 keeps 75% of the
    // picture and 25% of what was there before.
    glBlendFunc(GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA);
    // What the next drawing mode that sets no blending of its own blends
    // with, though the blending scope puts the GL's back.
    if (GLEW_EXT_blend_minmax)
        Rend::InheritedBlend::recordEquation(GL_FUNC_ADD);
    Rend::InheritedBlend::recordFactors(GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA);
    glColor4f(color.x, color.y, color.z, color.w);
    glBegin(GL_QUADS);
    glTexCoord2f(1, 1);
    glVertex2f(w, h);
    glTexCoord2f(0, 1);
    glVertex2f(0, h);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(w, 0);
    glEnd();
}

} // namespace EFX
