#pragma once
#include "anim/VariableHandle.h"
#include "core/CreatorRegistry.h"
#include "math/Vector3.h"
#include <cstdint>
#include <string>

namespace SG {

class Node;

// An animatable object attached to a scene node. Every frame, after the
// node's own onUpdate and before its transforms are recomputed, the node
// updates each of its controllers at the frame time. The node the
// controller drives is the owner of its variable map, set when it is
// attached; a controller without one does nothing.
class Controller : public Core::VariableMap {
public:
    static constexpr const char* kTypeName = "SG::Controller";

    explicit Controller(const std::string& name = std::string()) : name_(name) {}
    void fields(Core::FieldVisitor& v) override;

    virtual void update(float time) = 0;
    // True for the controller that drives its node's pivot, position and
    // rotation; the node then reads those through it at other times.
    virtual bool drivesTransform() const { return false; }

    const std::string& name() const { return name_; }
    // The node this controller is attached to, or null.
    Node* target() const;

protected:
    // A declared variable's value at `time`; one of another kind counts as
    // 0, 0.0 or (0, 0, 0).
    static int32_t integerAt(const Core::VariableHandle<Core::IntegerValue>& variable, float time);
    static float floatAt(const Core::VariableHandle<Core::FloatValue>& variable, float time);
    static Math::Vector3 vectorAt(const Core::VariableHandle<Core::Vector3Value>& variable, float time);

private:
    std::string name_; // a label; read from the stream over the class's own
};

} // namespace SG
