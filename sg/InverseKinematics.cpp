#include "sg/InverseKinematics.h"
#include "math/Matrix4.h"
#include <algorithm>
#include <cmath>

namespace SG {

namespace {

// A counted list of node names (a plain string per item).
void nameList(Core::FieldVisitor& v, const char* name, std::vector<std::string>& names)
{
    const uint32_t count = v.beginList(name, static_cast<uint32_t>(names.size()));
    if (v.reading()) {
        names.clear();
        // The count comes from outside: names stop where the input does.
        for (uint32_t i = 0; i < count && v.more(); ++i) {
            std::string text;
            v.string(nullptr, text);
            names.push_back(text);
        }
    } else {
        for (std::string& text : names)
            v.string(nullptr, text);
    }
    v.endList();
}

template <class T>
std::vector<std::string> namesOf(const std::vector<Ref<T>>& nodes)
{
    std::vector<std::string> names;
    for (const Ref<T>& node : nodes)
        names.push_back(node->name());
    return names;
}

// The world direction in which the bone moves as position component i
// grows by 1: the position is given in the parent's frame, so it is axis i
// of that frame, as long as the frame's scale makes it.
Math::Vector3 moveAxis(const Node& bone, int i)
{
    Math::Vector3 axis;
    axis.data()[i] = 1.0f;
    if (const Node* parent = bone.sceneParent())
        axis = parent->worldMatrix().transformDirection(axis);
    return axis;
}

// The world axis (of unit length) about which the bone turns as rotation
// component i (heading, pitch, bank) changes. The rotation is
// RotY(heading) * RotX(pitch) * RotZ(bank): the heading turns about the
// parent's Y, the pitch about the X that the heading has turned, the bank
// about the Z that both have turned; the parent's frame carries that axis
// into the world. A mirroring parent reverses the sense of every turn,
// which the axis takes by pointing the other way.
Math::Vector3 turnAxis(const Node& bone, int i)
{
    const Math::Vector3& angles = bone.rotation();
    Math::Vector3 axis;
    if (i == 0)
        axis = {0, 1, 0};
    else if (i == 1)
        axis = Math::Matrix4::RotY(angles.x).transformDirection({1, 0, 0});
    else
        axis = (Math::Matrix4::RotY(angles.x) * Math::Matrix4::RotX(angles.y)).transformDirection({0, 0, 1});
    if (const Node* parent = bone.sceneParent()) {
        const Math::Matrix4& frame = parent->worldMatrix();
        axis = frame.transformDirection(axis);
        const Math::Vector3 x = frame.transformDirection({1, 0, 0});
        const Math::Vector3 y = frame.transformDirection({0, 1, 0});
        const Math::Vector3 z = frame.transformDirection({0, 0, 1});
        if (x.dot(y.cross(z)) < 0.0f)
            axis = -axis;
    }
    return axis.normalised();
}

// The right-handed turn by `angle` about the unit axis a.
Math::Matrix4 axisAngle(const Math::Vector3& a, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    Math::Matrix4 r = Math::Matrix4::identity();
    r.m[0] = c + t * a.x * a.x;
    r.m[1] = t * a.x * a.y - s * a.z;
    r.m[2] = t * a.x * a.z + s * a.y;
    r.m[4] = t * a.x * a.y + s * a.z;
    r.m[5] = c + t * a.y * a.y;
    r.m[6] = t * a.y * a.z - s * a.x;
    r.m[8] = t * a.x * a.z - s * a.y;
    r.m[9] = t * a.y * a.z + s * a.x;
    r.m[10] = c + t * a.z * a.z;
    return r;
}

// A value inside the open interval (low, high) stays; one outside stops at
// the bound it reached.
float limited(float value, float low, float high, bool& inside)
{
    inside = low < value && value < high;
    if (inside)
        return value;
    return value <= low ? low : high;
}

void appendSubtree(Node& node, std::vector<Node*>& out)
{
    out.push_back(&node);
    for (const Ref<Core::Node>& child : node.children())
        if (auto* scene = dynamic_cast<Node*>(child.get()))
            appendSubtree(*scene, out);
}

} // namespace

// ---------------------------------------------------------------- joint

void IKJoint::fields(Core::FieldVisitor& v)
{
    Node::fields(v);
    for (uint8_t& axis : translateAxes)
        v.u8("translateAxes", axis);
    v.floats("translateMin", translateMin.data(), 3);
    v.floats("translateMax", translateMax.data(), 3);
    v.floats("translateFactor", translateFactor.data(), 3);
    for (uint8_t& axis : rotateAxes)
        v.u8("rotateAxes", axis);
    v.floats("rotateMin", rotateMin.data(), 3);
    v.floats("rotateMax", rotateMax.data(), 3);
    v.floats("rotateFactor", rotateFactor.data(), 3);
}

// ---------------------------------------------------------------- goal

void IKGoal::fields(Core::FieldVisitor& v)
{
    Node::fields(v);
    // What is written is what the goal is linked to; a name that found
    // nothing is written back as read, so that tools passing a scene
    // through (JSON to package and back) keep it for the author to see.
    if (!v.reading()) {
        if (target_)
            targetName_ = target_->name();
        if (effector_)
            effectorName_ = effector_->name();
    }
    v.string("target", targetName_);
    v.string("effector", effectorName_);
    v.f32("weight", weight);
}

void IKGoal::link(const Ref<Node>& root)
{
    if (Ref<Node> found = refCast<Node>(root->findNode(targetName_)))
        target_ = found;
    if (Ref<Node> found = refCast<Node>(root->findNode(effectorName_)))
        effector_ = found;
}

void IKGoal::releaseBackReferences()
{
    Node::releaseBackReferences();
    target_.reset();
    effector_.reset();
}

// ---------------------------------------------------------------- controller

void IKController::fields(Core::FieldVisitor& v)
{
    Node::fields(v);
    if (v.reading()) {
        joints_.clear();
        goals_.clear();
        nameList(v, "joints", jointNames_);
        nameList(v, "goals", goalNames_);
    } else {
        // Names that found nothing follow the linked ones, kept as read.
        std::vector<std::string> joints = namesOf(joints_);
        std::vector<std::string> goals = namesOf(goals_);
        joints.insert(joints.end(), jointNames_.begin(), jointNames_.end());
        goals.insert(goals.end(), goalNames_.begin(), goalNames_.end());
        nameList(v, "joints", joints);
        nameList(v, "goals", goals);
    }
}

void IKController::link(const Ref<Node>& root)
{
    joints_.clear();
    std::vector<std::string> unlinkedJoints;
    for (const std::string& name : jointNames_) {
        if (Ref<IKJoint> joint = refCast<IKJoint>(root->findNode(name)))
            addJoint(joint);
        else
            unlinkedJoints.push_back(name);
    }
    jointNames_ = std::move(unlinkedJoints);
    goals_.clear();
    std::vector<std::string> unlinkedGoals;
    for (const std::string& name : goalNames_) {
        if (Ref<IKGoal> goal = refCast<IKGoal>(root->findNode(name)))
            addGoal(goal);
        else
            unlinkedGoals.push_back(name);
    }
    goalNames_ = std::move(unlinkedGoals);
}

void IKController::addJoint(const Ref<IKJoint>& joint)
{
    if (joint && std::find(joints_.begin(), joints_.end(), joint) == joints_.end())
        joints_.push_back(joint);
}

void IKController::addGoal(const Ref<IKGoal>& goal)
{
    if (goal && std::find(goals_.begin(), goals_.end(), goal) == goals_.end())
        goals_.push_back(goal);
}

void IKController::releaseBackReferences()
{
    Node::releaseBackReferences();
    joints_.clear();
    goals_.clear();
}

float IKController::error() const
{
    float sum = 0.0f;
    for (const Ref<IKGoal>& goal : goals_) {
        if (!goal->complete())
            continue;
        const Math::Vector3 d = goal->target()->worldPosition() - goal->effector()->worldPosition();
        sum += d.dot(d);
    }
    return sum;
}

void IKController::collectMoved()
{
    moved_.clear();
    movedStart_.clear();
    for (const Ref<IKJoint>& joint : joints_) {
        movedStart_.push_back(moved_.size());
        if (Node* bone = joint->bone())
            appendSubtree(*bone, moved_);
    }
    movedStart_.push_back(moved_.size());
}

void IKController::refreshMoved(size_t joint)
{
    for (size_t i = movedStart_[joint]; i < movedStart_[joint + 1]; ++i)
        moved_[i]->computeTransforms();
}

void IKController::onUpdate(float)
{
    // The tree may have changed since the last frame; the lists keep
    // their room, so this allocates nothing once warm.
    collectMoved();
    for (size_t k = 0; k < joints_.size(); ++k)
        refreshMoved(k);
    float current = error();
    for (int32_t pass = 0; pass < iterations; ++pass) {
        for (size_t k = 0; k < joints_.size(); ++k) {
            const IKJoint& joint = *joints_[k];
            Node* bone = joint.bone();
            if (!bone)
                continue; // a joint without a scene node above it moves nothing
            for (int axis = 0; axis < 3; ++axis)
                if (joint.translateAxes[axis] && translateStep(joint, *bone, axis, current))
                    refreshMoved(k);
            for (int axis = 0; axis < 3; ++axis)
                if (joint.rotateAxes[axis] && rotateStep(joint, *bone, axis, current))
                    refreshMoved(k);
        }
    }
}

bool IKController::translateStep(const IKJoint& joint, Node& bone, int i, float& error) const
{
    // A unit of position moves the bone by a in the world; the step is the
    // weighted least-squares one along a (a parent's scale makes a longer
    // or shorter than 1).
    const Math::Vector3 a = moveAxis(bone, i);
    const float reach = a.dot(a);
    float num = 0.0f, den = 0.0f;
    for (const Ref<IKGoal>& goal : goals_) {
        if (!goal->complete())
            continue;
        const Math::Vector3 d = goal->target()->worldPosition() - goal->effector()->worldPosition();
        num += goal->weight * a.dot(d);
        den += goal->weight * reach;
    }
    if (std::fabs(den) <= 1e-8f)
        return false;
    float step = num / den;
    if (joint.translateFactor.data()[i] < 1.0f)
        step *= joint.translateFactor.data()[i];
    if (std::isnan(step))
        return false; // NaN would land on a bound below
    Math::Vector3 position = bone.position();
    bool inside = false;
    const float value = limited(position.data()[i] + step, joint.translateMin.data()[i],
                                joint.translateMax.data()[i], inside);
    if (!inside)
        step = value - position.data()[i];

    float predicted = 0.0f;
    for (const Ref<IKGoal>& goal : goals_) {
        if (!goal->complete())
            continue;
        const Math::Vector3 d = goal->target()->worldPosition() - (goal->effector()->worldPosition() + a * step);
        predicted += d.dot(d);
    }
    if (!(predicted < error))
        return false;
    error = predicted;
    position.data()[i] = value;
    bone.setPosition(position);
    return true;
}

bool IKController::rotateStep(const IKJoint& joint, Node& bone, int i, float& error) const
{
    const Math::Vector3 pivot = bone.worldPosition();
    const Math::Vector3 a = turnAxis(bone, i);
    float num = 0.0f, den = 0.0f;
    for (const Ref<IKGoal>& goal : goals_) {
        if (!goal->complete())
            continue;
        const Math::Vector3 r = goal->effector()->worldPosition() - pivot;
        const Math::Vector3 e = goal->target()->worldPosition() - pivot;
        const Math::Vector3 c = a.cross(r);
        const Math::Vector3 q = a.cross(c);
        num += goal->weight * c.dot(e);
        den -= goal->weight * q.dot(e);
    }
    if (num * num + den * den <= 1e-8f)
        return false;
    float turn = std::atan2(num, den);
    if (joint.rotateFactor.data()[i] < 1.0f)
        turn *= joint.rotateFactor.data()[i];
    if (std::isnan(turn))
        return false;
    // The node's elementary rotations turn by minus their angle (RotY(h)
    // turns by -h about Y), so turning the bone by `turn` about the axis
    // takes that much off the angle.
    Math::Vector3 rotation = bone.rotation();
    bool inside = false;
    const float value = limited(rotation.data()[i] - turn, joint.rotateMin.data()[i], joint.rotateMax.data()[i],
                                inside);
    if (!inside)
        turn = rotation.data()[i] - value;

    const Math::Matrix4 r = axisAngle(a, turn);
    float predicted = 0.0f;
    for (const Ref<IKGoal>& goal : goals_) {
        if (!goal->complete())
            continue;
        const Math::Vector3 reached = pivot + r.transformDirection(goal->effector()->worldPosition() - pivot);
        const Math::Vector3 d = goal->target()->worldPosition() - reached;
        predicted += d.dot(d);
    }
    if (!(predicted < error))
        return false;
    error = predicted;
    rotation.data()[i] = value;
    bone.setRotation(rotation);
    return true;
}

} // namespace SG
