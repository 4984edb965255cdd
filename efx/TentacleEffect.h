#pragma once
#include "core/CreatorRegistry.h"
#include "efx/Effect.h"
#include "rend/Texture.h"
#include <vector>

namespace EFX {

// One joint of a tentacle. Angles are radians, positive counter-clockwise
// on the screen (y down), so the joint points along (cos a, -sin a).
struct TentacleJoint {
    float x = 0, y = 0;              // where the joint starts, in pixels
    float directionX = 1, directionY = 0;
    float normalX = 0, normalY = 1;  // (sin a, cos a)
    float angle = 0;
    float minAngle = 0, maxAngle = 0; // the window the joint turns within
    float quadWidth = 0, quadHeight = 0;
    float length = 0;                 // to the next joint
};

// A chain of "Num. Joints" joints rooted at "Position", drawn as textured,
// outlined quads in the 640 x 480 overlay, that bends toward "Effector" by
// a bounded inverse-kinematics step every frame, carrying its pose over
// from frame to frame.
class TentacleEffect : public Effect {
public:
    // Every frame turns each joint and then moves all joints after it, so
    // a frame costs iterations x joints^2 / 2 joint moves.
    static constexpr int kMaxJoints = 256;
    static constexpr int kMaxIterations = 100;

    TentacleEffect();
    // Builds the chain anew from the variables at time 0, straight along
    // "Direction".
    void createResources() override;
    void destroyResources() override;
    // Lays the chain out afresh at or before the start and at or after the
    // end; then "Num. Iterations" steps toward "Effector".
    void update(float time) override;
    void draw(Rend::Renderer* renderer, float time) override;

    // The chain from joint `first` on laid straight along `angle` from
    // (x, y), each joint's window centred on its new angle.
    void layoutChain(size_t first, float x, float y, float angle);

    Ref<Rend::Texture> texture;
    // "Min. Angle" and "Max. Angle" at creation, in that order whichever
    // way round the show gives them.
    float minJointAngle = 0;
    float maxJointAngle = 0;
    std::vector<TentacleJoint> joints; // root first

private:
    // Turns joint `index` by up to `maxChange` toward (ex, ey) within its
    // window; the joints after it follow.
    void turnToward(size_t index, float ex, float ey, float maxChange);
    void drawJoints() const;
};

ZORVO_CREATOR(TentacleEffect);

} // namespace EFX
