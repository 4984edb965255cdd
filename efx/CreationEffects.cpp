/*
 * Builds bursts of moving elements ahead of time and draws them frame by frame. createResources
 * spaces births evenly over the effect's span, evaluates the variables at each birth, jitters them
 * with the shared generator and hands each flight to the derived class, which stores it as a ray
 * or a quad and then sorts by birth. draw finds the elements born by the current time with a
 * binary search, skips those whose life is over, and places each along its path by its age while
 * its alpha fades from full to none. createResources and foreseeLimits bound the element count the
 * same way.
 */
#include "efx/CreationEffects.h"
#include "anim/DeclareVariable.h"
#include "core/Random.h"
#include "rend/DrawingSpaces.h"
#include "rend/Registries.h"
#include "rend/Renderer.h"
#include "rend/TextureScopes.h"
#include <GL/glew.h>
#include <algorithm>
#include <cmath>
#include <sstream>

namespace EFX {

namespace {

// Multiplying rand01 by this gives an angle in radians from 0 to 2π inclusive.
constexpr float kTwoPi = 6.2831855f;

// The unit square with y down and the effect's texture on unit 0, clamped
// and modulating the vertex colours; all of it put back at the end.
class TexturedUnitSquare {
public:
    TexturedUnitSquare(Rend::Renderer& renderer, Rend::Texture* texture) : input_(renderer, 0, texture)
    {
        input_.modulate(GL_CLAMP);
    }

private:
    // Declared before the texture input, so the overlay is set up first and torn down last.
    Rend::UnitSquareOverlay overlay_;
    Rend::TextureInput input_;
};

// The elements born by `time`: they are sorted by birth.
template <class Element>
typename std::vector<Element>::const_iterator bornBy(const std::vector<Element>& elements, float time)
{
    // With this comparator, upper_bound returns the first element born after time, so a birth
    // equal to time counts as born; the range must already be sorted by birth.
    return std::upper_bound(elements.begin(), elements.end(), time,
                            [](float t, const Element& element) { return t < element.birth; });
}

template <class Element>
void sortByBirth(std::vector<Element>& elements)
{
    // Stable, so elements with equal births keep the order in which they were added.
    std::stable_sort(elements.begin(), elements.end(),
                     [](const Element& a, const Element& b) { return a.birth < b.birth; });
}

// (x, y) scaled to length 1; a zero vector stays zero.
void normalise(float& x, float& y)
{
    const float length = std::sqrt(x * x + y * y);
    if (length > 0) {
        x /= length;
        y /= length;
    }
}

} // namespace

BoundedCount creationElementBound(float span, float frequency)
{
    BoundedCount bounded;
    bounded.bound = "Frequency";
    // Example: a span of 2 s at frequency 5 gives 10 elements; 2.1 s gives ceil(10.5) = 11.
    const float count = std::ceil(span * frequency);
    // The negated test also rejects NaN, which compares false with everything, and leaves the
    // count as the object was built.
    if (!(count > 0))
        return bounded;
    // Compared as a float before converting, so an infinite or huge product never reaches the
    // int64_t conversion.
    if (count <= float(kMaxCreationElements)) {
        bounded.count = int64_t(count);
        return bounded;
    }
    bounded.count = kMaxCreationElements;
    std::ostringstream notice;
    notice << "Frequency " << frequency << " over " << span << " s makes " << count << " elements, more than "
           << kMaxCreationElements << "; " << kMaxCreationElements << " spread over the span";
    bounded.notice = notice.str();
    return bounded;
}

bool creationAge(float time, float birth, float lifetime, float& age)
{
    // Example: birth 2 s, lifetime 0.4 s and time 2.1 s give age 0.25. Both ends of the life are
    // included, and a lifetime that is NaN or not positive never yields an age.
    if (!(lifetime > 0) || time < birth || time > birth + lifetime)
        return false;
    age = (time - birth) / lifetime;
    return true;
}

// CreationEffect ---------------------------------------------------------------------

CreationEffect::CreationEffect()
{
    using namespace Core;
    exposeDrawMode();
    positionVar_ = declareVariable<Vector2Variable>(*this, "Position", "position", Vector2Value(0.5f, 0.5f), kRebuild);
    colorVar_ = declareVariable<Vector4Variable>(*this, "Color", "RGBA Color", Vector4Value(1, 1, 1, 1), kRebuild);
    sizeVar_ = declareVariable<FloatVariable>(*this, "Size", "ray size", 0.2f, kRebuild);
    frequencyVar_ = declareVariable<FloatVariable>(*this, "Frequency", "ray frequency", 5.0f, kConstant | kRebuild);
    durationVar_ = declareVariable<FloatVariable>(*this, "Duration", "ray duration", 0.4f, kRebuild);
    radiusVar_ = declareVariable<FloatVariable>(*this, "Radius", "ray radius", 0.6f, kRebuild);
    randomnessVar_ = declareVariable<FloatVariable>(*this, "Randomness", "randomness", 0.4f, kRebuild);
    textureVar_ = declareVariable<StringVariable>(*this, "Texture", "texture", std::string(), kConstant | kRebuild);
}

void CreationEffect::createResources()
{
    readDrawMode();
    texture = textureNamedBy(textureVar_);

    // Cleared first so a rebuild replaces the elements instead of adding to them.
    clearElements();
    Core::FloatValue frequency(0);
    frequencyVar_.evaluate(0.0f, &frequency);
    const float span = endTime - startTime;
    const BoundedCount bounded = creationElementBound(span, frequency.value);
    noticeLimit(bounded);
    const int count = int(bounded.count);
    for (int i = 0; i < count; ++i) {
        // Births start at startTime and step by span / count, so the last comes one step before
        // endTime: 10 elements over 2 s are born 0.2 s apart.
        const float birth = startTime + span * (float(i) / float(count));
        Core::Vector2Value position(0, 0);
        Core::FloatValue size(0), duration(0), radius(0), randomness(0);
        positionVar_.evaluate(birth, &position);
        sizeVar_.evaluate(birth, &size);
        durationVar_.evaluate(birth, &duration);
        radiusVar_.evaluate(birth, &radius);
        randomnessVar_.evaluate(birth, &randomness);
        // The floor comes before the jitter: a large randomness can still
        // leave a lifetime at or below 0, and such elements are never drawn.
        duration.value = std::max(duration.value, 0.01f);

        // The order of the draws makes a seed give the same burst.
        const float q = randomness.value;
        const float angle = Core::rand01() * kTwoPi;
        // Each offset is uniform in −q/2 to q/2; the duration's jitter is ten times smaller, at
        // most ±0.05 q.
        position.x += (Core::rand01() - 0.5f) * q;
        position.y += (Core::rand01() - 0.5f) * q;
        size.value += (Core::rand01() - 0.5f) * q;
        duration.value += (Core::rand01() - 0.5f) * q * 0.1f;
        radius.value += (Core::rand01() - 0.5f) * q;

        const float rx = radius.value * std::cos(angle);
        // The sine is negated so that, with y down, a growing angle turns anticlockwise on screen:
        // angle π/2 points up.
        const float ry = radius.value * -std::sin(angle);
        CreationFlight flight;
        flight.angle = angle;
        // The path is centred on the jittered position: radius 0.6 at angle 0 runs from x − 0.3 to
        // x + 0.3.
        flight.x0 = position.x - rx / 2;
        flight.y0 = position.y - ry / 2;
        flight.x1 = flight.x0 + rx;
        flight.y1 = flight.y0 + ry;
        flight.size = size.value;
        flight.birth = birth;
        flight.lifetime = duration.value;
        addElement(flight);
    }
    sortElements();
}

void CreationEffect::foreseeLimits(const LimitFacts&, LimitNotices& notices) const
{
    Core::FloatValue frequency(0);
    frequencyVar_.evaluate(0.0f, &frequency);
    // Uses the same span and frequency as createResources, so the foreseen notice matches the
    // bound a build will apply.
    const BoundedCount bounded = creationElementBound(endTime - startTime, frequency.value);
    notices.add(bounded);
}

// CreationRaysEffect ------------------------------------------------------------------

CreationRaysEffect::CreationRaysEffect()
{
    lineSizeVar_ = Core::declareVariable<Core::FloatVariable>(*this, "LineSize", "line size", 1.0f, Core::kConstant);
}

void CreationRaysEffect::addElement(const CreationFlight& flight)
{
    // The brace list fills the members in declaration order, so the element type's field order
    // decides which of these values become the path and which the texture coordinates.
    elements.push_back({flight.x0, flight.y0, flight.x1, flight.y1, flight.x0, flight.y0, flight.x1, flight.y1,
                        flight.size, flight.birth, flight.lifetime});
}

void CreationRaysEffect::sortElements() { sortByBirth(elements); }

void CreationRaysEffect::draw(Rend::Renderer* renderer, float time)
{
    if (!texture || elements.empty())
        return;
    Core::FloatValue lineSize(0);
    Core::Vector4Value color(0, 0, 0, 1);
    lineSizeVar_.evaluate(time, &lineSize);
    colorVar_.evaluate(time, &color);

    TexturedUnitSquare square(*renderer, texture.get());
    Rend::ColorScope colorState;
    // Rays are drawn once, with the single-draw blending of their mode even
    // when the mode has two passes.
    Rend::BlendScope blending;
    beginDrawMode(drawMode);
    Rend::LineScope lines(lineSize.value, true);
    glBegin(GL_LINES);
    // Elements past end are not born yet; those before it may have died, and creationAge drops
    // them.
    for (auto ray = elements.cbegin(), end = bornBy(elements, time); ray != end; ++ray) {
        float age = 0;
        if (!creationAge(time, ray->birth, ray->lifetime, age))
            continue;
        const float pathX = ray->x1 - ray->x0, pathY = ray->y1 - ray->y0;
        const float length = std::sqrt(pathX * pathX + pathY * pathY);
        // A ray of zero length has no direction to lay its stroke along.
        if (!(length > 0))
            continue;
        // The stroke is centred on the point that is age of the way along the path and is size
        // long in the path's direction.
        const float centreX = ray->x0 + age * pathX, centreY = ray->y0 + age * pathY;
        const float halfX = pathX / length * ray->size / 2, halfY = pathY / length * ray->size / 2;
        // Alpha falls linearly with age, from the colour's alpha at birth to 0 at the end of life.
        glColor4f(color.x, color.y, color.z, color.w * (1 - age));
        glTexCoord2f(ray->s0, ray->t0);
        glVertex2f(centreX - halfX, centreY - halfY);
        glTexCoord2f(ray->s1, ray->t1);
        glVertex2f(centreX + halfX, centreY + halfY);
    }
    glEnd();
    endDrawMode(drawMode);
}

// CreationQuadsEffect -----------------------------------------------------------------

void CreationQuadsEffect::addElement(const CreationFlight& flight)
{
    // d is the flight direction, with y down as for the rays, and e is d turned a quarter turn;
    // both are unit vectors.
    float dx = std::cos(flight.angle), dy = -std::sin(flight.angle);
    float ex = std::sin(flight.angle), ey = std::cos(flight.angle);
    normalise(dx, dy);
    normalise(ex, ey);
    const float h = flight.size / 2;
    CreationQuad quad;
    quad.x0 = flight.x0;
    quad.y0 = flight.y0;
    quad.x1 = flight.x1;
    quad.y1 = flight.y1;
    // h × (±e ± d) puts the corners on a square of side size turned by angle: at angle 0 with size
    // 0.2 they are (−0.1, 0.1), (0.1, 0.1), (0.1, −0.1) and (−0.1, −0.1), in drawing order round
    // the square.
    const float corners[4][2] = {{ex - dx, ey - dy}, {ex + dx, ey + dy}, {dx - ex, dy - ey}, {-dx - ex, -dy - ey}};
    for (int i = 0; i < 4; ++i) {
        quad.offsets[i][0] = h * corners[i][0];
        quad.offsets[i][1] = h * corners[i][1];
        // The texture coordinates are the corners placed at the start point, so each quad keeps
        // showing the patch of texture where it was born while it moves.
        quad.texCoords[i][0] = flight.x0 + quad.offsets[i][0];
        quad.texCoords[i][1] = flight.y0 + quad.offsets[i][1];
    }
    quad.size = flight.size;
    quad.birth = flight.birth;
    quad.lifetime = flight.lifetime;
    elements.push_back(quad);
}

void CreationQuadsEffect::sortElements() { sortByBirth(elements); }

void CreationQuadsEffect::draw(Rend::Renderer* renderer, float time)
{
    if (!texture || elements.empty())
        return;
    Core::Vector4Value color(0, 0, 0, 1);
    colorVar_.evaluate(time, &color);

    TexturedUnitSquare square(*renderer, texture.get());
    Rend::ColorScope colorState;
    Rend::LineScope lines(2, true); // the rays' line state; quads do not use it
    // Found once, outside the drawing lambda, so the search is not repeated each time the lambda
    // runs.
    const auto end = bornBy(elements, time);
    drawWithMode(drawMode, [&] {
        glBegin(GL_QUADS);
        for (auto quad = elements.cbegin(); quad != end; ++quad) {
            float age = 0;
            if (!creationAge(time, quad->birth, quad->lifetime, age))
                continue;
            // The centre moves from the start point at age 0 to the end point at age 1.
            const float centreX = quad->x0 + age * (quad->x1 - quad->x0);
            const float centreY = quad->y0 + age * (quad->y1 - quad->y0);
            glColor4f(color.x, color.y, color.z, color.w * (1 - age));
            for (int i = 0; i < 4; ++i) {
                glTexCoord2f(quad->texCoords[i][0], quad->texCoords[i][1]);
                glVertex2f(centreX + quad->offsets[i][0], centreY + quad->offsets[i][1]);
            }
        }
        glEnd();
    });
}

} // namespace EFX
