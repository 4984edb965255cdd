#include "sg/Controller.h"
#include "core/Value.h"
#include "sg/Node.h"

namespace SG {

void Controller::fields(Core::FieldVisitor& v)
{
    Core::VariableMap::fields(v);
    v.string("name", name_);
}

Node* Controller::target() const { return dynamic_cast<Node*>(owner()); }

int32_t Controller::integerAt(const char* variable, float time) const
{
    Core::IntegerValue value(0);
    evaluate(variable, time, &value);
    return value.value;
}

float Controller::floatAt(const char* variable, float time) const
{
    Core::FloatValue value(0.0f);
    evaluate(variable, time, &value);
    return value.value;
}

Math::Vector3 Controller::vectorAt(const char* variable, float time) const
{
    Core::Vector3Value value(0.0f, 0.0f, 0.0f);
    evaluate(variable, time, &value);
    return {value.x, value.y, value.z};
}

} // namespace SG
