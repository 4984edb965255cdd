/*
 * Keeps variables in a std::map keyed by name, streams them through a FieldVisitor and answers
 * lookups by name. Every insertion, from addVariable or from reading a body in fields, goes
 * through add, which sets the owner, replaces any same-named entry and bumps generation_.
 */
#include "anim/VariableMap.h"

namespace Core {

void VariableMap::fields(FieldVisitor& v)
{
    // A visitor that handles the whole map itself returns true, and the list below is skipped.
    if (v.variableMap("variables", *this))
        return;
    const uint32_t stored = v.beginList("variables", static_cast<uint32_t>(variables_.size()));
    if (v.reading()) {
        // A signed count: zero or less holds no variables.
        const int32_t count = static_cast<int32_t>(stored);
        // v.more() ends the loop early when the body holds fewer objects than its count says.
        for (int32_t i = 0; i < count && v.more(); ++i) {
            Ref<Streamable> object;
            v.object(nullptr, object, objectTypeOf<Variable>());
            add(refCast<Variable>(object));
        }
    } else {
        // Written in std::map order, so sorted by name.
        for (const auto& entry : variables_) {
            Ref<Streamable> object(entry.second.get());
            v.object(nullptr, object, objectTypeOf<Variable>());
        }
    }
    v.endList();
}

void VariableMap::add(const Ref<Variable>& variable)
{
    // add never files a null, which releaseOwners relies on when it calls each entry.
    if (!variable)
        return;
    variable->setOwner(owner_);
    Ref<Variable>& slot = variables_[variable->name()];
    slot.reset();
    slot = variable;
    ++generation_;
}

void VariableMap::addVariable(const std::string& name, const Ref<Variable>& variable, const std::string& description)
{
    if (!variable)
        return;
    variable->setName(name);
    variable->setDescription(description);
    add(variable);
}

void VariableMap::releaseOwners()
{
    owner_.reset();
    for (const auto& entry : variables_)
        entry.second->releaseOwner();
}

Ref<Variable> VariableMap::getVariable(const std::string& name) const
{
    auto found = variables_.find(name);
    return found == variables_.end() ? Ref<Variable>() : found->second;
}

Variable* VariableMap::find(const std::string& name) const
{
    auto found = variables_.find(name);
    return found == variables_.end() ? nullptr : found->second.get();
}

void VariableMap::evaluate(const std::string& name, float time, Value* out) const
{
    auto found = variables_.find(name);
    if (found != variables_.end())
        found->second->evaluate(time, out);
}

} // namespace Core
