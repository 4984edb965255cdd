#pragma once
#include "anim/VariableHandle.h"
#include "core/CreatorRegistry.h"
#include "efx/Effect.h"
#include "efx/LimitNotice.h"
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
    // A frame draws every joint as a quad and an outline under a matrix of
    // its own: a million joints take 14 seconds a frame with software GL
    // (and some 50 MiB).
    static constexpr int kMaxJoints = 1 << 20;
    // An iteration turns each joint but the last and moves all joints
    // after it: (n - 1) turns and n (n - 1) / 2 moves for n joints, some
    // 10 ns each. A frame of more than this many (over a second of them)
    // gets as many whole iterations as fit.
    static constexpr int64_t kMaxJointMovesPerFrame = int64_t(1) << 27;

    // The joints made for a "Num. Joints" of `joints`: none for 0 or less,
    // at most kMaxJoints, with the notice when that bound acts.
    static BoundedCount jointBound(int joints);
    // The iterations a frame runs for a "Num. Iterations" of `iterations`
    // on a chain of `joints` joints, with the notice when the frame's
    // bound acts.
    static BoundedCount iterationBound(int iterations, int joints);

    TentacleEffect();
    // Builds the chain anew from the variables at time 0, straight along
    // "Direction".
    void createResources() override;
    void destroyResources() override;
    // Lays the chain out afresh at or before the start and at or after the
    // end; then "Num. Iterations" steps toward "Effector".
    void update(float time) override;
    void draw(Rend::Renderer* renderer, float time) override;
    void foreseeLimits(const LimitFacts& facts, LimitNotices& notices) const override;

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

protected:
    Core::VariableHandle<Core::StringValue> textureVar_;
    Core::VariableHandle<Core::FloatValue> lengthVar_;
    Core::VariableHandle<Core::FloatValue> spacingVar_;
    Core::VariableHandle<Core::FloatValue> startSizeVar_;
    Core::VariableHandle<Core::FloatValue> endSizeVar_;
    Core::VariableHandle<Core::FloatValue> widthVar_;
    Core::VariableHandle<Core::FloatValue> heightVar_;
    Core::VariableHandle<Core::IntegerValue> numJointsVar_;
    Core::VariableHandle<Core::IntegerValue> numIterationsVar_;
    Core::VariableHandle<Core::FloatValue> directionVar_;
    Core::VariableHandle<Core::FloatValue> maxChangeVar_;
    Core::VariableHandle<Core::FloatValue> minAngleVar_;
    Core::VariableHandle<Core::FloatValue> maxAngleVar_;
    Core::VariableHandle<Core::Vector2Value> positionVar_;
    Core::VariableHandle<Core::Vector2Value> effectorVar_;
    Core::VariableHandle<Core::Vector4Value> colorVar_;
};

ZORVO_CREATOR(TentacleEffect);

} // namespace EFX
