#pragma once
#include "anim/VariableHandle.h"
#include "core/CreatorRegistry.h"
#include "core/Value.h"
#include "sg/Controller.h"

namespace SG {

// Drives its node's position, pivot, rotation and scale from the animated
// "Position", "PivotPoint", "Rotation" and "Scale". The node also reads
// these variables for other times (Node::positionAt and friends).
class TransformController : public Controller {
public:
    TransformController();
    void update(float time) override;
    bool drivesTransform() const override { return true; }

private:
    // The four values pass through this one holder, so a variable missing
    // from the map repeats the value evaluated before it.
    Core::Vector3Value holder_;

protected:
    Core::VariableHandle<Core::Vector3Value> positionVar_;
    Core::VariableHandle<Core::Vector3Value> pivotPointVar_;
    Core::VariableHandle<Core::Vector3Value> rotationVar_;
    Core::VariableHandle<Core::Vector3Value> scaleVar_;
};

// Drives the field of view of the perspective camera it is attached to
// from "Field Of View" (degrees); on any other node it does nothing.
class FieldOfViewController : public Controller {
public:
    FieldOfViewController();
    void update(float time) override;

protected:
    Core::VariableHandle<Core::FloatValue> fieldOfViewVar_;
};

ZORVO_CREATOR(TransformController);
ZORVO_CREATOR(FieldOfViewController);

} // namespace SG
