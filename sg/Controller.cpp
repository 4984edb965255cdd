#include "sg/Controller.h"
#include "sg/Node.h"

namespace SG {

void Controller::fields(Core::FieldVisitor& v)
{
    Core::VariableMap::fields(v);
    v.string("name", name_);
}

Node* Controller::target() const { return dynamic_cast<Node*>(owner()); }

} // namespace SG
