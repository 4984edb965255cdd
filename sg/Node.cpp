/*
 * Moves scene nodes each frame and keeps their world transforms and bounds current. update runs
 * the node's own onUpdate, then its controllers, then computeTransforms and updateBounds, and
 * finally recurses into each child that is a scene node. Because of that order, a parent's world
 * matrix is always fresh before a child combines it with its own. addController makes the node the
 * owner of each controller, and releaseBackReferences drops those owner links again.
 */
#include "sg/Node.h"
#include "anim/Variable.h"
#include <algorithm>
#include <cmath>

namespace SG {

Node::Node() = default;

void Node::fields(Core::FieldVisitor& v)
{
    Core::Node::fields(v);
    v.boolean("lit", lit);
    v.floats("pivot", pivot_.data(), 3);
    v.floats("position", position_.data(), 3);
    v.floats("scale", scale_.data(), 3);
    v.floats("rotation", rotation_.data(), 3);
    // Controllers read from a stream go through addController, so they get the same duplicate
    // check and owner setup as controllers added in code.
    Core::objectListField<Controller>(v, "controllers", controllers_,
                                      [this](const Ref<Controller>& controller) { addController(controller); });
}

void Node::addController(const Ref<Controller>& controller)
{
    // A null controller is ignored, and so is one already in the list; adding it twice would run
    // its update twice per frame.
    if (!controller || std::find(controllers_.begin(), controllers_.end(), controller) != controllers_.end())
        return;
    controller->setOwner(Ref<Core::Node>(this));
    controllers_.push_back(controller);
    // When several controllers drive the transform, the one added last is the one used.
    if (controller->drivesTransform())
        transformController_ = controller;
}

Node* Node::sceneParent() const { return dynamic_cast<Node*>(parent()); }

void Node::update(float time)
{
    onUpdate(time);
    for (size_t i = 0; i < controllers_.size(); ++i)
        controllers_[i]->update(time);
    // The matrices are built after the controllers run, so whatever the controllers changed this
    // frame shows up in them.
    computeTransforms();
    updateBounds();
    // Children update after their parent because computeTransforms reads the parent's worldMatrix_
    // and worldScale_.
    for (const Ref<Core::Node>& child : children())
        if (auto* node = dynamic_cast<Node*>(child.get()))
            node->update(time);
}

void Node::linkTree(const Ref<Node>& root)
{
    link(root);
    for (const Ref<Core::Node>& child : children())
        if (auto* node = dynamic_cast<Node*>(child.get()))
            node->linkTree(root);
}

void Node::setBounds(const Vis::BoundingSphere& sphere)
{
    localBounds_.centre = sphere.centre;
    localBounds_.radius = sphere.radius;
}

void Node::computeTransforms()
{
    // T(position) * T(pivot) * R * S * T(-pivot): a point is moved by
    // -pivot, scaled, rotated, moved back and translated. Built as R * S
    // with the translation position + pivot - R * S * pivot, which saves
    // four matrix products per node and frame.
    localMatrix_ = Math::Matrix4::hpbRotation(rotation_);
    // Multiplying column j of the rotation by scale component j gives R * S. For scale (2,1,1),
    // only the first column is doubled.
    for (int row = 0; row < 3; ++row) {
        localMatrix_.at(row, 0) *= scale_.x;
        localMatrix_.at(row, 1) *= scale_.y;
        localMatrix_.at(row, 2) *= scale_.z;
    }
    // Example with no rotation, scale (2,2,2), pivot (1,0,0) and position zero: offset = (1,0,0) -
    // (2,0,0) = (-1,0,0). The pivot then maps to 2 - 1 = 1, so it stays in place.
    const Math::Vector3 offset = position_ + pivot_ - localMatrix_.transformDirection(pivot_);
    localMatrix_.at(0, 3) = offset.x;
    localMatrix_.at(1, 3) = offset.y;
    localMatrix_.at(2, 3) = offset.z;
    if (const Node* parent = sceneParent()) {
        worldMatrix_ = parent->worldMatrix_ * localMatrix_;
        worldScale_ = parent->worldScale_ * scale_;
        // The angles are summed rather than composed as rotations, which is why this can differ
        // from the rotation inside worldMatrix_.
        worldRotation_ = rotation_ + parent->worldRotation_;
    } else {
        worldMatrix_ = localMatrix_;
        worldScale_ = scale_;
        worldRotation_ = rotation_;
    }
    worldPosition_ = worldMatrix_.translationPart();
}

void Node::updateBounds()
{
    // A mirrored axis (negative scale) is as large as a plain one: the
    // largest absolute factor bounds the node either way.
    const float largest =
        std::max({std::fabs(worldScale_.x), std::fabs(worldScale_.y), std::fabs(worldScale_.z)});
    worldBounds_.centre = worldMatrix_.transformPoint(localBounds_.centre);
    // Example: local radius 1 with world scale (2,-3,1) gives a world radius of 3.
    worldBounds_.radius = localBounds_.radius * largest;
}

Math::Vector3 Node::valueAt(const char* variable, float time, const Math::Vector3& stored) const
{
    // Without a transform controller, every time gives the stored value.
    if (!transformController_)
        return stored;
    Core::Vector3Value value(0, 0, 0);
    transformController_->evaluate(variable, time, &value);
    return {value.x, value.y, value.z};
}

Math::Vector3 Node::pivotAt(float time) const { return valueAt("PivotPoint", time, pivot_); }
Math::Vector3 Node::positionAt(float time) const { return valueAt("Position", time, position_); }
Math::Vector3 Node::rotationAt(float time) const { return valueAt("Rotation", time, rotation_); }

void Node::releaseBackReferences()
{
    // Each controller drops its owner reference, which was set to this node in addController.
    for (const Ref<Controller>& controller : controllers_)
        controller->releaseOwners();
}

} // namespace SG
