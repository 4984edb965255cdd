#pragma once
#include "anim/VariableHandle.h"
#include "core/CreatorRegistry.h"
#include "efx/Effect.h"
#include "efx/LimitNotice.h"
#include "rend/Texture.h"
#include <vector>

namespace EFX {

// The most elements one burst holds. A burst has ceil(span x "Frequency")
// elements; beyond this (a day-long effect, a wild frequency) the births
// are spread over the span at this count instead. Making an element takes
// about a microsecond (five variables evaluated) and a quad 92 bytes, so
// this many take some 5 seconds to make, twice as a show loads, and
// 370 MiB; four times as many would take 20 seconds and 1.5 GiB.
constexpr int kMaxCreationElements = 1 << 22;

// ceil(span x frequency) as a count: 0 when that is not a positive number
// (NaN, negative, zero), at most kMaxCreationElements, with the notice
// when that bound acts.
BoundedCount creationElementBound(float span, float frequency);
inline int creationElementCount(float span, float frequency)
{
    return int(creationElementBound(span, frequency).count);
}

// Where an element of a burst flies and when, as drawn at creation: the
// angle of its path, its start and end points, size, birth and lifetime.
struct CreationFlight {
    float angle;
    float x0, y0, x1, y1;
    float size;
    float birth;
    float lifetime;
};

// How far an element of that birth and lifetime is through its life at
// `time`, 0 at birth to 1 at its end; false while it is not alive. An
// element whose lifetime is not above 0 is never alive: it would have no
// age to fade by.
bool creationAge(float time, float birth, float lifetime, float& age);

// The base of the two burst effects: at resource creation it scatters
// ceil((end - start) x "Frequency") elements over the effect's span, each
// flying straight from its start to its end point over its lifetime and
// fading out; the drawing draws those alive, textured, in the unit square
// (y down). Everything random is drawn then, from the engine's generator.
class CreationEffect : public Effect {
public:
    // Reads the drawing mode, finds "Texture" (an unknown name keeps the
    // texture found before) and builds the elements anew.
    void createResources() override;
    void destroyResources() override {}
    void foreseeLimits(const LimitFacts& facts, LimitNotices& notices) const override;

    Ref<Rend::Texture> texture;

protected:
    CreationEffect();

    virtual void clearElements() = 0;
    virtual void addElement(const CreationFlight& flight) = 0;
    // Elements in order of birth, equal births in creation order.
    virtual void sortElements() = 0;
    Core::VariableHandle<Core::Vector2Value> positionVar_;
    Core::VariableHandle<Core::Vector4Value> colorVar_;
    Core::VariableHandle<Core::FloatValue> sizeVar_;
    Core::VariableHandle<Core::FloatValue> frequencyVar_;
    Core::VariableHandle<Core::FloatValue> durationVar_;
    Core::VariableHandle<Core::FloatValue> radiusVar_;
    Core::VariableHandle<Core::FloatValue> randomnessVar_;
    Core::VariableHandle<Core::StringValue> textureVar_;
};

// A ray: a short textured line stroke.
struct CreationRay {
    float x0, y0, x1, y1;
    float s0, t0, s1, t1; // texture coordinates of the start and the end
    float size;
    float birth;
    float lifetime;
};

// Short strokes of "LineSize" pixels width and "Size" length, sliding along
// their paths; the texture coordinates are the path's ends.
class CreationRaysEffect : public CreationEffect {
public:
    CreationRaysEffect();
    void draw(Rend::Renderer* renderer, float time) override;

    std::vector<CreationRay> elements;

protected:
    void clearElements() override { elements.clear(); }
    void addElement(const CreationFlight& flight) override;
    void sortElements() override;
    Core::VariableHandle<Core::FloatValue> lineSizeVar_;
};

// A quad: a small textured square turned along its path.
struct CreationQuad {
    float x0, y0, x1, y1;
    float offsets[4][2];   // corners relative to the centre, in drawing order
    float texCoords[4][2]; // the start point plus each offset
    float size;
    float birth;
    float lifetime;
};

// Squares of side "Size" turned to their paths, moving along them; each
// shows the part of the texture under its starting place.
class CreationQuadsEffect : public CreationEffect {
public:
    void draw(Rend::Renderer* renderer, float time) override;

    std::vector<CreationQuad> elements;

protected:
    void clearElements() override { elements.clear(); }
    void addElement(const CreationFlight& flight) override;
    void sortElements() override;
};

ZORVO_CREATOR(CreationRaysEffect);
ZORVO_CREATOR(CreationQuadsEffect);

} // namespace EFX
