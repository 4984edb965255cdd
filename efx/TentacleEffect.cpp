/*
 * Keeps a chain of joints in the joints vector. createResources builds it from variables read at
 * time 0, update moves it each frame, and draw renders it, so update and draw need createResources
 * first and return while the chain is empty. Within the effect's time range the pose carries over
 * between updates, and each update runs a bounded number of passes that turn joints toward the
 * effector. jointBound and iterationBound cap the joint count and the per-frame work.
 * foreseeLimits applies the same caps ahead of time to report them.
 */
#include "efx/TentacleEffect.h"
#include "anim/DeclareVariable.h"
#include "rend/DrawingSpaces.h"
#include "rend/Renderer.h"
#include "rend/TextureScopes.h"
#include <GL/glew.h>
#include <algorithm>
#include <cmath>
#include <optional>

namespace EFX {

namespace {

// Used to turn joint angles into the degrees glRotatef takes.
constexpr float kDegreesPerRadian = 57.29578f;

// Direction and normal of a joint from its angle.
void aim(TentacleJoint& joint)
{
    // The y of the direction is negated because y runs down. The normal (sin a, cos a) is
    // perpendicular to it: a = 0 gives direction (1, 0) and normal (0, 1).
    joint.directionX = std::cos(joint.angle);
    joint.directionY = -std::sin(joint.angle);
    joint.normalX = std::sin(joint.angle);
    joint.normalY = std::cos(joint.angle);
}

} // namespace

TentacleEffect::TentacleEffect()
{
    using namespace Core;
    exposeDrawMode();
    textureVar_ = declareVariable<StringVariable>(*this, "Texture", "texture", std::string(), kConstant | kRebuild);
    lengthVar_ = declareVariable<FloatVariable>(*this, "Length", "total tentacle length", 320.0f, kConstant | kRebuild);
    spacingVar_ = declareVariable<FloatVariable>(*this, "Spacing", "space between each joints", 1.0f, kConstant | kRebuild);
    startSizeVar_ = declareVariable<FloatVariable>(*this, "Start Size", "start quad size", 16.0f, kConstant | kRebuild);
    endSizeVar_ = declareVariable<FloatVariable>(*this, "End Size", "end quad size", 4.0f, kConstant | kRebuild);
    widthVar_ = declareVariable<FloatVariable>(*this, "Width", "quad width", 1.0f, kConstant | kRebuild);
    heightVar_ = declareVariable<FloatVariable>(*this, "Height", "quad height", 1.0f, kConstant | kRebuild);
    numJointsVar_ = declareVariable<IntegerVariable>(*this, "Num. Joints", "number of joints", 8, kConstant | kRebuild);
    numIterationsVar_ = declareVariable<IntegerVariable>(*this, "Num. Iterations", "number of IK iterations", 10, kConstant);
    directionVar_ = declareVariable<FloatVariable>(*this, "Direction", "initial direction", 0.0f, kConstant | kRebuild);
    maxChangeVar_ = declareVariable<FloatVariable>(*this, "Max. Change", "max change per iteration", 0.002f, kConstant);
    minAngleVar_ = declareVariable<FloatVariable>(*this, "Min. Angle", "min. joint angle", -0.3926991f, kConstant | kRebuild);
    maxAngleVar_ = declareVariable<FloatVariable>(*this, "Max. Angle", "max. joint angle", 0.3926991f, kConstant | kRebuild);
    positionVar_ = declareVariable<Vector2Variable>(*this, "Position", "position", Vector2Value(0, 240), kConstant | kRebuild);
    effectorVar_ = declareVariable<Vector2Variable>(*this, "Effector", "position", Vector2Value(320, 240));
    colorVar_ = declareVariable<Vector4Variable>(*this, "Color", "RGBA color", Vector4Value(1, 1, 1, 1));
}

void TentacleEffect::createResources()
{
    // A show's resources are created twice while it loads: start afresh.
    destroyResources();
    readDrawMode();
    texture = textureNamedBy(textureVar_);

    Core::IntegerValue jointCount(0);
    Core::FloatValue length(0), startSize(0), endSize(0), minAngle(0), maxAngle(0), width(0), height(0), direction(0);
    Core::Vector2Value position(0, 0);
    numJointsVar_.evaluate(0.0f, &jointCount);
    lengthVar_.evaluate(0.0f, &length);
    startSizeVar_.evaluate(0.0f, &startSize);
    endSizeVar_.evaluate(0.0f, &endSize);
    minAngleVar_.evaluate(0.0f, &minAngle);
    maxAngleVar_.evaluate(0.0f, &maxAngle);
    widthVar_.evaluate(0.0f, &width);
    heightVar_.evaluate(0.0f, &height);
    positionVar_.evaluate(0.0f, &position);
    directionVar_.evaluate(0.0f, &direction);
    // Limits given the wrong way round still make a window to turn in.
    minJointAngle = std::min(minAngle.value, maxAngle.value);
    maxJointAngle = std::max(minAngle.value, maxAngle.value);

    // Counts below 0 become 0 joints, and then the chain stays empty and update and draw return at
    // once.
    const BoundedCount bounded = jointBound(jointCount.value);
    noticeLimit(bounded);
    const int n = int(bounded.count);
    joints.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        TentacleJoint& joint = joints[size_t(i)];
        // The size steps by i / n, so the last joint stops one step short of End Size. The
        // defaults 16 and 4 over 8 joints give 16, 14.5, ..., 5.5.
        const float size = startSize.value + (float(i) / float(n)) * (endSize.value - startSize.value);
        // Each joint gets an equal share of Length: 320 over 8 joints gives 40 each.
        joint.length = length.value / float(n);
        joint.quadWidth = size * width.value;
        joint.quadHeight = size * height.value;
    }
    // The chain starts straight from Position along Direction, with each window centred on that
    // angle.
    layoutChain(0, position.x, position.y, direction.value);
}

BoundedCount TentacleEffect::jointBound(int joints)
{
    BoundedCount bounded;
    bounded.bound = "Num. Joints";
    // Negative counts clamp to 0 without a notice; only counts above kMaxJoints get one.
    bounded.count = std::clamp(joints, 0, kMaxJoints);
    if (joints > kMaxJoints)
        bounded.notice = "Num. Joints " + std::to_string(joints) + " is more than " + std::to_string(kMaxJoints) +
                         "; " + std::to_string(kMaxJoints) + " joints";
    return bounded;
}

BoundedCount TentacleEffect::iterationBound(int iterations, int joints)
{
    BoundedCount bounded;
    bounded.bound = "Num. Iterations";
    // A single joint never turns: iterations do nothing.
    if (iterations <= 0 || joints < 2)
        return bounded;
    // Each pass turns n - 1 joints and moves (n-1) + (n-2) + ... + 1 = n(n-1)/2 later joints. For
    // 8 joints that is 7 + 28 = 35, so 2^27 / 35 = 3834792 passes fit. For 2^20 joints the work
    // alone exceeds the bound, fitting is 0, and no pass runs.
    const int64_t n = joints;
    const int64_t work = (n - 1) + n * (n - 1) / 2;
    const int64_t fitting = kMaxJointMovesPerFrame / work;
    bounded.count = std::min<int64_t>(iterations, fitting);
    if (iterations > fitting)
        bounded.notice = "Num. Iterations " + std::to_string(iterations) + " of " + std::to_string(joints) +
                         " joints is more than " + std::to_string(kMaxJointMovesPerFrame) + " joint moves a frame; " +
                         std::to_string(fitting) + " iterations";
    return bounded;
}

// Reads the variables at time 0 as createResources and update do, so the notices match the bounds
// those methods apply, including skipping the iteration bound when update would.
void TentacleEffect::foreseeLimits(const LimitFacts&, LimitNotices& notices) const
{
    Core::IntegerValue jointCount(0), iterations(0);
    Core::FloatValue maxChange(0);
    numJointsVar_.evaluate(0.0f, &jointCount);
    numIterationsVar_.evaluate(0.0f, &iterations);
    maxChangeVar_.evaluate(0.0f, &maxChange);
    const BoundedCount joints = jointBound(jointCount.value);
    notices.add(joints);
    if (!(maxChange.value > 0))
        return; // no iteration runs
    const BoundedCount bounded = iterationBound(iterations.value, int(joints.count));
    notices.add(bounded);
}

// Swapping with an empty vector releases the storage, which clear alone would keep.
void TentacleEffect::destroyResources() { std::vector<TentacleJoint>().swap(joints); }

// Each joint starts where the one before ends, all at the same angle. From (0, 240) at angle 0
// with lengths 40, the joints start at x 0, 40, 80 and so on.
void TentacleEffect::layoutChain(size_t first, float x, float y, float angle)
{
    for (size_t i = first; i < joints.size(); ++i) {
        TentacleJoint& joint = joints[i];
        joint.x = x;
        joint.y = y;
        joint.angle = angle;
        joint.minAngle = angle + minJointAngle;
        joint.maxAngle = angle + maxJointAngle;
        aim(joint);
        x += joint.length * joint.directionX;
        y += joint.length * joint.directionY;
    }
}

void TentacleEffect::update(float time)
{
    if (joints.empty())
        return;
    Core::Vector2Value effector(0, 0), position(0, 0);
    Core::FloatValue direction(0), maxChange(0);
    Core::IntegerValue iterations(0);
    effectorVar_.evaluate(time, &effector);
    positionVar_.evaluate(time, &position);
    // Direction is read at time 0, as createResources reads it, so the straight layout matches the
    // one built there.
    directionVar_.evaluate(0.0f, &direction);
    // At or outside the ends the chain is relaid straight from Position at this time. Between them
    // the previous pose is kept and only bent further.
    if (time <= startTime || time >= endTime)
        layoutChain(0, position.x, position.y, direction.value);

    // Iterations and Max. Change are read at time 0, the same values foreseeLimits uses.
    numIterationsVar_.evaluate(0.0f, &iterations);
    maxChangeVar_.evaluate(0.0f, &maxChange);
    // A change of at most a negative amount is no change at all.
    if (!(maxChange.value > 0))
        return;
    const BoundedCount bounded = iterationBound(iterations.value, int(joints.size()));
    noticeLimit(bounded);
    for (int64_t iteration = 0; iteration < bounded.count; ++iteration) {
        // The last joint only follows; the others turn, last to first.
        for (size_t index = joints.size() - 1; index-- > 0;)
            turnToward(index, effector.x, effector.y, maxChange.value);
    }
}

void TentacleEffect::turnToward(size_t index, float ex, float ey, float maxChange)
{
    TentacleJoint& joint = joints[index];
    // g is the joint start's offset from the effector along the normal. At angle 0 with the
    // effector below (larger y), g is negative, the angle falls, and the direction (cos a, -sin a)
    // tips down toward it.
    const float g = joint.normalX * (joint.x - ex) + joint.normalY * (joint.y - ey);
    // The step is proportional to g and capped at maxChange. With maxChange 0.002, g = 0.5 gives
    // 0.001 and g = 30 gives 0.002.
    const float step = std::clamp(maxChange * g, -maxChange, maxChange);
    float angle = joint.angle + step;
    if (angle < joint.minAngle)
        angle = joint.minAngle;
    else if (angle > joint.maxAngle)
        angle = joint.maxAngle;
    // turn is the change actually applied after the window clamp, and it can be zero at the
    // window's edge.
    const float turn = angle - joint.angle;
    joint.angle = angle;
    aim(joint);
    // A turn of a millionth of a radian or less leaves the later joints in place and skips the
    // walk over the rest of the chain.
    if (!(std::fabs(turn) > 0.000001f))
        return;
    // Each later joint moves to the end of the one before and turns by the same amount, so the
    // angles between joints are kept; its window is recentred on the new angle.
    for (size_t k = index + 1; k < joints.size(); ++k) {
        const TentacleJoint& previous = joints[k - 1];
        TentacleJoint& next = joints[k];
        next.x = previous.x + previous.length * previous.directionX;
        next.y = previous.y + previous.length * previous.directionY;
        next.angle += turn;
        next.minAngle = next.angle + minJointAngle;
        next.maxAngle = next.angle + maxJointAngle;
        aim(next);
    }
}

void TentacleEffect::draw(Rend::Renderer* renderer, float time)
{
    if (joints.empty())
        return;
    Core::Vector4Value color(0, 0, 0, 1);
    colorVar_.evaluate(time, &color);

    Rend::ScreenOverlay overlay;
    // Without a texture, the quads are still drawn, untextured.
    std::optional<Rend::TextureInput> input;
    if (texture) {
        input.emplace(*renderer, 0, texture.get());
        // GL_CLAMP keeps the 0..1 coordinates from wrapping at the quad edges.
        input->modulate(GL_CLAMP);
    }
    Rend::ColorScope currentColor;
    Rend::LineScope lines(2, true);
    // The colour is set inside the callback, so it is the current colour when the joints are
    // drawn.
    drawWithMode(drawMode, [&] {
        glColor4f(color.x, color.y, color.z, color.w);
        drawJoints();
    });
}

void TentacleEffect::drawJoints() const
{
    for (const TentacleJoint& joint : joints) {
        // The quad runs from the joint start (0) to quadWidth along the joint and ±half the height
        // across. Size 16 with Width and Height 1 gives 16 by 16.
        const float w = joint.quadWidth, h = joint.quadHeight / 2;
        const float corners[4][4] = {{1, 1, w, h}, {0, 1, 0, h}, {0, 0, 0, -h}, {1, 0, w, -h}};
        // Push and pop keep each joint's translate and rotate from piling onto the next joint.
        glPushMatrix();
        glTranslatef(joint.x, joint.y, 0);
        // Rotating by -a turns the local x axis to (cos a, -sin a), the joint's direction in these
        // y-down coordinates.
        glRotatef(-joint.angle * kDegreesPerRadian, 0, 0, 1);
        // The same four corners are drawn twice, filled and then outlined.
        for (GLenum shape : {GL_QUADS, GL_LINE_LOOP}) {
            glBegin(shape);
            for (const auto& corner : corners) {
                glTexCoord2f(corner[0], corner[1]);
                glVertex2f(corner[2], corner[3]);
            }
            glEnd();
        }
        glPopMatrix();
    }
}

} // namespace EFX
