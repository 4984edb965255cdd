/*
 * Gives controllers a serialised label, and helpers that evaluate a declared variable at a time
 * into a value preset to zero.
 */
#include "sg/Controller.h"
#include "core/Value.h"
#include "sg/Node.h"

namespace SG {

void Controller::fields(Core::FieldVisitor& v)
{
    // The base's variables go into the stream first, then the name.
    Core::VariableMap::fields(v);
    v.string("name", name_);
}

// Null when there is no owner or the owner is not an SG node.
Node* Controller::target() const { return dynamic_cast<Node*>(owner()); }

int32_t Controller::integerAt(const Core::VariableHandle<Core::IntegerValue>& variable, float time)
{
    // If evaluate leaves the value unwritten, zero comes back.
    Core::IntegerValue value(0);
    variable.evaluate(time, &value);
    return value.value;
}

float Controller::floatAt(const Core::VariableHandle<Core::FloatValue>& variable, float time)
{
    Core::FloatValue value(0.0f);
    variable.evaluate(time, &value);
    return value.value;
}

Math::Vector3 Controller::vectorAt(const Core::VariableHandle<Core::Vector3Value>& variable, float time)
{
    Core::Vector3Value value(0.0f, 0.0f, 0.0f);
    variable.evaluate(time, &value);
    return {value.x, value.y, value.z};
}

} // namespace SG
