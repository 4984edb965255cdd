/*
 * Controllers that set node state from animated variables on each update: TransformController
 * writes its target's transform, and FieldOfViewController writes the angle of the perspective
 * camera that owns it.
 */
#include "sg/TransformControllers.h"
#include "anim/DeclareVariable.h"
#include "sg/Camera.h"
#include <algorithm>
#include <cmath>

namespace SG {

using Core::declareVariable;

TransformController::TransformController() : Controller("Transform")
{
    positionVar_ = declareVariable<Core::Vector3Variable>(*this, "Position", "position", Core::Vector3Value(0, 0, 0));
    pivotPointVar_ = declareVariable<Core::Vector3Variable>(*this, "PivotPoint", "pivot point", Core::Vector3Value(0, 0, 0));
    rotationVar_ = declareVariable<Core::Vector3Variable>(*this, "Rotation", "rotation", Core::Vector3Value(0, 0, 0));
    scaleVar_ = declareVariable<Core::Vector3Variable>(*this, "Scale", "scale", Core::Vector3Value(1, 1, 1));
}

void TransformController::update(float time)
{
    Node* node = target();
    if (!node)
        return;
    auto held = [this]() { return Math::Vector3(holder_.x, holder_.y, holder_.z); };
    // Each value is evaluated into holder_ and copied out before the next evaluation overwrites
    // it, in the order position, pivot, rotation, scale.
    positionVar_.evaluate(time, &holder_);
    node->setPosition(held());
    pivotPointVar_.evaluate(time, &holder_);
    node->setPivot(held());
    rotationVar_.evaluate(time, &holder_);
    node->setRotation(held());
    scaleVar_.evaluate(time, &holder_);
    node->setScale(held());
}

FieldOfViewController::FieldOfViewController() : Controller("FOV")
{
    // The default angle is 45 degrees.
    fieldOfViewVar_ = declareVariable<Core::FloatVariable>(*this, "Field Of View", "field of view", 45.0f);
}

void FieldOfViewController::update(float time)
{
    // This uses owner(), where TransformController uses target().
    auto* camera = dynamic_cast<PerspectiveCamera*>(owner());
    if (!camera)
        return;
    const float degrees = floatAt(fieldOfViewVar_, time);
    // A NaN angle would pass both clamps and reach the projection.
    if (std::isnan(degrees))
        return;
    // The angle is clamped to 0.001..180 degrees: 200 gives 180, and 0 gives 0.001.
    camera->setFieldOfView(std::clamp(degrees, 0.001f, 180.0f));
}

} // namespace SG
