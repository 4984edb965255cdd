#pragma once
#include "anim/VariableHandle.h"
#include "core/CreatorRegistry.h"
#include "efx/Effect.h"
#include "rend/Texture.h"
#include <vector>

namespace EFX {

// Wipes a picture away along a path: the "Brush" texture is stamped into
// the destination alpha at the places "Position" has passed since the
// effect's start ("Segments" stamps a second), then the "Texture" picture
// is drawn over the 640 x 480 screen weighted by one minus that alpha, so
// that what was drawn before shows through where the brush went. The path
// is walked afresh every frame.
class SplineBrushEffect : public Effect {
public:
    // The most stamps one frame lays: a path longer than this is sampled
    // at this count, evenly over the time since the start.
    static constexpr int kMaxStamps = 100000;

    SplineBrushEffect();
    // Reads the drawing mode (which the drawing does not apply) and finds
    // both textures; an unknown name keeps the texture found before.
    void createResources() override;
    void destroyResources() override {}
    void draw(Rend::Renderer* renderer, float time) override;

    // Lays the stamps of the path up to `time` into the vertex arrays the
    // drawing hands to the GL and returns how many there are: one at each
    // startTime + k / "Segments" up to `time`, none before the start, and
    // one at the start alone when "Segments" is not positive.
    int layStamps(float time);

    Ref<Rend::Texture> texture;
    Ref<Rend::Texture> brushTexture;

private:
    // The sample times of the path up to `time`.
    template <class Visit>
    int walkPath(float time, float segments, Visit visit) const;

    // Kept from frame to frame, so that a frame allocates nothing once the
    // path has reached its longest.
    std::vector<float> corners_;   // 2 floats a corner, 4 corners a stamp
    std::vector<float> texCoords_; // the same, fixed per stamp

protected:
    Core::VariableHandle<Core::StringValue> textureVar_;
    Core::VariableHandle<Core::StringValue> brushVar_;
    Core::VariableHandle<Core::FloatValue> brushSizeVar_;
    Core::VariableHandle<Core::FloatValue> dissolveVar_;
    Core::VariableHandle<Core::Vector4Value> colorVar_;
    Core::VariableHandle<Core::Vector2Value> positionVar_;
    Core::VariableHandle<Core::FloatValue> segmentsVar_;
};

ZORVO_CREATOR(SplineBrushEffect);

} // namespace EFX
