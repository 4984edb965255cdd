#pragma once
#include "core/CreatorRegistry.h"
#include "math/Vector3.h"
#include "sg/Node.h"
#include <cstdint>
#include <string>
#include <vector>

namespace SG {

// Marks its parent node, the bone, as movable by an IKController along
// and about chosen axes, within open intervals. A step along an axis is
// scaled by its factor when that is below 1.
class IKJoint : public Node {
public:
    void fields(Core::FieldVisitor& v) override;

    // The node this joint moves, or null when its parent is not a scene node.
    Node* bone() const { return sceneParent(); }

    uint8_t translateAxes[3] = {0, 0, 0};
    Math::Vector3 translateMin, translateMax, translateFactor;
    uint8_t rotateAxes[3] = {0, 0, 0}; // heading, pitch, bank
    Math::Vector3 rotateMin, rotateMax, rotateFactor;
};

// Pairs a node that a chain carries (the effector) with a node for it to
// reach (the target), found by name when the scene is linked.
class IKGoal : public Node {
public:
    void fields(Core::FieldVisitor& v) override;
    void link(const Ref<Node>& root) override;

    Node* target() const { return target_.get(); }
    Node* effector() const { return effector_.get(); }
    void setTargetName(const std::string& name) { targetName_ = name; }
    void setEffectorName(const std::string& name) { effectorName_ = name; }
    // Only a goal with both nodes takes part in solving.
    bool complete() const { return target_ && effector_; }

    float weight = 0.0f;

protected:
    void releaseBackReferences() override;

private:
    std::string targetName_;
    std::string effectorName_;
    Ref<Node> target_;
    Ref<Node> effector_;
};

// Every frame, moves the bones of its joints by greedy coordinate descent
// so that the goals' effectors come closer to their targets: one axis of
// one joint at a time, a step kept only when it lowers the predicted sum
// of squared distances.
class IKController : public Node {
public:
    void fields(Core::FieldVisitor& v) override;
    // Resolves the stored joint and goal names. Names that were found are
    // consumed (a second link leaves the lists empty); those that found
    // nothing stay and are written after the linked ones.
    void link(const Ref<Node>& root) override;
    void onUpdate(float time) override;

    // Appends unless null or already listed.
    void addJoint(const Ref<IKJoint>& joint);
    void addGoal(const Ref<IKGoal>& goal);
    const std::vector<Ref<IKJoint>>& joints() const { return joints_; }
    const std::vector<Ref<IKGoal>>& goals() const { return goals_; }
    void setJointNames(const std::vector<std::string>& names) { jointNames_ = names; }
    void setGoalNames(const std::vector<std::string>& names) { goalNames_ = names; }

    // The sum of the complete goals' squared distances, unweighted.
    float error() const;

    int32_t iterations = 128; // solver passes per frame

protected:
    void releaseBackReferences() override;

private:
    bool translateStep(const IKJoint& joint, Node& bone, int axis, float& error) const;
    bool rotateStep(const IKJoint& joint, Node& bone, int axis, float& error) const;
    void collectMoved();
    void refreshMoved(size_t joint);

    std::vector<Ref<IKJoint>> joints_;
    std::vector<Ref<IKGoal>> goals_;
    std::vector<std::string> jointNames_;
    std::vector<std::string> goalNames_;
    // Per joint, its bone's subtree in pre-order (moved_[movedStart_[k] ..
    // movedStart_[k + 1]]): what a step of that joint carries along,
    // effectors included.
    std::vector<Node*> moved_;
    std::vector<size_t> movedStart_;
};

ZORVO_CREATOR(IKController);
ZORVO_CREATOR(IKGoal);
ZORVO_CREATOR(IKJoint);

} // namespace SG
