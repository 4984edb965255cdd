/*
 * Blurs one texture into an internal texture by repeated fixed-function passes, each drawn into a
 * scratch corner of the frame buffer and copied back into the destination so the next pass reads
 * it. Both kinds of blur share the radius arithmetic: a radius R gives passes at distances 1, 2, 4
 * up to the largest power of two not above R. The box blur averages the image with a narrowed copy
 * of itself through two texture units, horizontally then vertically, in each round. The zoom blurs
 * draw the image enlarged by the round's distance, half transparent over the previous result, with
 * a turn added for the spiral. createResources must run before draw so the textures are found, and
 * draw does nothing while either is missing.
 */
#include "efx/BlurEffects.h"
#include "anim/DeclareVariable.h"
#include "rend/DrawingSpaces.h"
#include "rend/Registries.h"
#include "rend/Renderer.h"
#include "rend/TextureScopes.h"
#include "rend/Textures.h"
#include <GL/glew.h>
#include <cstdint>

namespace EFX {

// Doubles from 1 while the doubled value would still stay within the radius. For R = 7, radius / 2
// is 3, so 1 becomes 2, then 4, and 4 > 3 stops it at 4. For R = 8 it stops at 8. Even for the
// largest int the result stops at 2^30, so the doubling never overflows.
int blurDistance(int radius)
{
    if (radius <= 0)
        return 0;
    // Whole-number search: a floating-point log2 overshoots just below
    // large powers of two and its 2^31 would not fit an int.
    int distance = 1;
    while (distance <= radius / 2)
        distance *= 2;
    return distance;
}

// Counts the halvings of the pass distance down to 1: R = 8 gives d = 8, then 8, 4, 2, 1, so 4
// rounds; R = 1 gives 1 round.
int blurRounds(int radius)
{
    int rounds = 0;
    for (int distance = blurDistance(radius); distance > 0; distance /= 2)
        ++rounds;
    return rounds;
}

// Shared ------------------------------------------------------------------------

TextureBlurEffect::TextureBlurEffect()
{
    using namespace Core;
    sourceVar_ = declareVariable<StringVariable>(*this, "Source", "texture", std::string(), kConstant | kRebuild);
    destinationVar_ = declareVariable<StringVariable>(*this, "Destination", "internal texture", std::string(), kConstant | kRebuild);
}

// Both names are read at time 0: they are declared constant, and changing them rebuilds the
// resources.
void TextureBlurEffect::createResources()
{
    Core::StringValue name;
    sourceVar_.evaluate(0.0f, &name);
    source = Rend::TextureRegistry::instance().find(name.value);
    // Emptied so that, when the map has no Destination variable, the lookup uses an empty name
    // rather than the source's name left in the holder.
    name.value.clear();
    destinationVar_.evaluate(0.0f, &name);
    destination = Rend::TextureRegistry::instance().find(name.value);
}

Rend::InternalTexture* TextureBlurEffect::drawableDestination() const
{
    // The cast yields null for a destination that is not an internal texture, because the passes
    // copy the frame buffer into an internal texture.
    auto* target = dynamic_cast<Rend::InternalTexture*>(destination.get());
    // An empty destination would divide the pass offsets by zero.
    if (!source || !target || target->width <= 0 || target->height <= 0)
        return nullptr;
    return target;
}

namespace {

Core::VariableHandle<Core::IntegerValue> declareRadius(Core::VariableMap& map)
{
    return Core::declareVariable<Core::IntegerVariable>(map, "Radius", "blur radius (in pixels)", 8);
}

int radiusAt(const Core::VariableHandle<Core::IntegerValue>& variable, float time)
{
    // The fallback of 8 equals the declared default of Radius.
    Core::IntegerValue radius(8);
    variable.evaluate(time, &radius);
    return radius.value;
}

} // namespace

// Box blur ----------------------------------------------------------------------

BoxBlurEffect::BoxBlurEffect() { radiusVar_ = declareRadius(*this); }

namespace {

// Unit 0: primary colour x texture.
void setModulatingUnit()
{
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
}

// Unit 1: the average of unit 0's result and its own sample (interpolation
// by a constant one half).
void setAveragingUnit()
{
    const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    // GL_INTERPOLATE computes source0 × source2 + source1 × (1 − source2), so the constant 0.5
    // makes an even mix of the previous unit's result and this unit's texel.
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, half);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_COLOR);
}

// One averaging pass. Unit 1's coordinates run from the offset to one minus
// the offset, so its sample is the image narrowed towards its centre.
void drawBoxPass(Rend::Renderer& renderer, Rend::Texture* input, Rend::InternalTexture& target,
                 const Rend::ScratchArea& area, float offsetS, float offsetT)
{
    const float width = static_cast<float>(target.width);
    const float height = static_cast<float>(target.height);
    {
        // The texture inputs live in this block so their scopes end before the copy reads the
        // frame buffer.
        Rend::TextureInput unit0(renderer, 0, input);
        setModulatingUnit();
        Rend::TextureInput unit1(renderer, 1, input);
        setAveragingUnit();
        // White primary colour makes unit 0's modulation pass the input texel through unchanged.
        glColor4f(1, 1, 1, 1);
        glBegin(GL_QUADS);
        glMultiTexCoord2fARB(GL_TEXTURE0_ARB, 0, 0);
        glMultiTexCoord2fARB(GL_TEXTURE1_ARB, offsetS, offsetT);
        glVertex2f(0, 0);
        glMultiTexCoord2fARB(GL_TEXTURE0_ARB, 0, 1);
        glMultiTexCoord2fARB(GL_TEXTURE1_ARB, offsetS, 1 - offsetT);
        glVertex2f(0, height);
        glMultiTexCoord2fARB(GL_TEXTURE0_ARB, 1, 1);
        glMultiTexCoord2fARB(GL_TEXTURE1_ARB, 1 - offsetS, 1 - offsetT);
        glVertex2f(width, height);
        glMultiTexCoord2fARB(GL_TEXTURE0_ARB, 1, 0);
        glMultiTexCoord2fARB(GL_TEXTURE1_ARB, 1 - offsetS, offsetT);
        glVertex2f(width, 0);
        glEnd();
    }
    // Copies the drawn rectangle from the scratch area back into the target, whose size the quad
    // matched, so the next pass reads this pass's result.
    target.copyFromFramebuffer(0, 0, area.x(), area.y(), target.width, target.height);
}

} // namespace

void BoxBlurEffect::draw(Rend::Renderer* renderer, float time)
{
    Rend::InternalTexture* target = drawableDestination();
    // Without ARB multitexture the second unit cannot be set, so nothing is drawn.
    if (!target || !GLEW_ARB_multitexture)
        return;
    const int rounds = blurRounds(radiusAt(radiusVar_, time));
    Rend::ScratchArea area(target->width, target->height, Rend::ScratchArea::YAxis::Up);
    for (int round = 0; round < rounds; ++round) {
        // Example: width 256 and round 2 give an offset of 4 / 512 in texture units, so unit 1
        // samples 2 texels in from each side edge.
        const float distance = static_cast<float>(int64_t(1) << round);
        // Only the first pass reads the source; every later pass, including each vertical pass,
        // reads what the previous copy left in the target.
        Rend::Texture* input = round == 0 ? source.get() : target;
        drawBoxPass(*renderer, input, *target, area, distance / (2.0f * static_cast<float>(target->width)), 0.0f);
        drawBoxPass(*renderer, target, *target, area, 0.0f, distance / (2.0f * static_cast<float>(target->height)));
    }
}

// Radial and spiral blurs --------------------------------------------------------

ZoomBlurEffect::ZoomBlurEffect()
{
    using namespace Core;
    radiusVar_ = declareRadius(*this);
    centerVar_ = declareVariable<Vector2Variable>(*this, "Center", "position", Vector2Value(0.5f, 0.5f));
    originVar_ = declareVariable<Vector2Variable>(*this, "Origin", "position", Vector2Value(0.49f, 0.49f));
}

void ZoomBlurEffect::drawZoomPasses(Rend::Renderer& renderer, float time, bool spiral)
{
    Rend::InternalTexture* target = drawableDestination();
    if (!target)
        return;
    // The fallbacks equal the declared defaults, and twist stays 0 for the radial blur, whose
    // twist handle is only declared by the spiral blur.
    Core::Vector2Value center(0.5f, 0.5f), origin(0.49f, 0.49f);
    Core::FloatValue twist(0.0f);
    centerVar_.evaluate(time, &center);
    originVar_.evaluate(time, &origin);
    if (spiral)
        twistVar_.evaluate(time, &twist);
    const int radius = radiusAt(radiusVar_, time);
    const int rounds = blurRounds(radius);
    const int distance = blurDistance(radius);

    const float width = static_cast<float>(target->width);
    const float height = static_cast<float>(target->height);
    // Both drift components are scaled by the width.
    const float drift = 2.0f * static_cast<float>(distance) / width;
    // Example: radius 8 and width 256 give d = 8 and drift 16 / 256 = 0.0625; with Center 0.5 and
    // Origin 0.49 the radial blur moves x by (0.49 − 0.5) × 0.0625 = −0.000625 over the whole
    // blur.
    const float driftX = (spiral ? center.x - origin.x : origin.x - center.x) * drift;
    const float driftY = (spiral ? center.y - origin.y : origin.y - center.y) * drift;
    const float halfWidth = width / 2, halfHeight = height / 2;
    // Half a texel inset keeps the edge samples on the outermost texel centres.
    const float s0 = 0.5f / width, t0 = 0.5f / height;

    Rend::ScratchArea area(target->width, target->height, Rend::ScratchArea::YAxis::Down);
    Rend::BlendScope blending;
    // The loop runs only when distance is positive, so the division for t never divides by zero.
    for (int round = 0; round < rounds; ++round) {
        const float h = static_cast<float>(int64_t(1) << round);
        // t runs 1/d, 2/d, up to 1: the last and largest pass sits at the full drift and, for the
        // spiral, the full twist.
        const float t = h / static_cast<float>(distance);
        const float x = width * (center.x + t * driftX);
        const float y = height * (center.y + t * driftY);
        Rend::Texture* input = round == 0 ? source.get() : target;

        {
            Rend::TextureInput unit0(renderer, 0, input);
            unit0.modulate(spiral ? GL_CLAMP : GL_REPEAT);
            // The equation is the one a drawing mode would start from.
            glEnable(GL_BLEND);
            Rend::InheritedBlend::apply();
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            if (spiral) {
                glPushMatrix();
                glTranslatef(x, y, 0);
                glRotatef(t * twist.value, 0, 0, 1);
                glTranslatef(-x, -y, 0);
            }
            // The first pass is opaque so it replaces whatever was in the scratch corner; later
            // passes mix half and half with the previous result.
            glColor4f(1, 1, 1, round == 0 ? 1.0f : 0.5f);
            glBegin(GL_QUADS);
            // Each quad is the destination's size grown by h pixels on every side and centred on
            // (x, y); the vertex at the lower y takes t near 1 and the one at the higher y takes t
            // near 0.
            glTexCoord2f(s0, 1 - t0); glVertex2f(x - halfWidth - h, y - halfHeight - h);
            glTexCoord2f(s0, t0); glVertex2f(x - halfWidth - h, y + halfHeight + h);
            glTexCoord2f(1 - s0, t0); glVertex2f(x + halfWidth + h, y + halfHeight + h);
            glTexCoord2f(1 - s0, 1 - t0); glVertex2f(x + halfWidth + h, y - halfHeight - h);
            glEnd();
            if (spiral)
                glPopMatrix();
        }
        // The copy makes this round's result the input of the next round.
        target->copyFromFramebuffer(0, 0, area.x(), area.y(), target->width, target->height);
    }
    // The blending scope puts the GL's factors back, but the next drawing
    // mode that sets none of its own blends with those of the passes.
    if (rounds > 0)
        Rend::InheritedBlend::recordFactors(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void RadialBlurEffect::draw(Rend::Renderer* renderer, float time) { drawZoomPasses(*renderer, time, false); }

SpiralBlurEffect::SpiralBlurEffect()
{
    twistVar_ = Core::declareVariable<Core::FloatVariable>(*this, "Twist", "rotation angle", 0.0f);
}

void SpiralBlurEffect::draw(Rend::Renderer* renderer, float time) { drawZoomPasses(*renderer, time, true); }

} // namespace EFX
