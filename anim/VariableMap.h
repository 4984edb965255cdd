#pragma once
#include "core/CreatorRegistry.h"
#include "core/Node.h"
#include "anim/Variable.h"
#include <cstdint>
#include <map>
#include <string>

namespace Core {

// The name-ordered set of variables of an effect or controller. Declaring
// classes add their variables with defaults; reading a body then replaces
// those the file names.
class VariableMap : public virtual Streamable {
public:
    void fields(FieldVisitor& v) override;

    // Variables added from now on take this owner; a null owner changes nothing.
    void setOwner(const Ref<Node>& owner) { owner_ = owner; }
    Node* owner() const { return owner_.get(); }
    // Drops the map's and its variables' owner references (part of
    // Node::releaseTree: the owner usually holds this map).
    void releaseOwners();

    // Files the variable under its name, replacing one of the same name.
    // Every add counts as a new generation of the map.
    void add(const Ref<Variable>& variable);
    void addVariable(const std::string& name, const Ref<Variable>& variable, const std::string& description);
    Ref<Variable> getVariable(const std::string& name) const;
    // Evaluates the named variable into `out`; an unknown name leaves `out` as it was.
    void evaluate(const std::string& name, float time, Value* out) const;

    const std::map<std::string, Ref<Variable>>& variables() const { return variables_; }

    // Changes whenever a variable is added or replaced: a VariableHandle that
    // resolved its variable in this generation still holds the right one.
    uint64_t generation() const { return generation_; }
    // The variable now filed under that name, or null: what a handle
    // resolves to.
    Variable* find(const std::string& name) const;

    // The variable filed under a declared name cannot fill the holder of the
    // declared kind `kind` (an integer, a vector3...), so the holder keeps its
    // value. Told by a handle when it resolves, once for each change of the
    // map; silent here, effects make a notice of it.
    virtual void variableMismatch(const Variable& found, const char* kind)
    {
        (void)found;
        (void)kind;
    }

private:
    Ref<Node> owner_;
    uint64_t generation_ = 0;
    std::map<std::string, Ref<Variable>> variables_;
};

ZORVO_CREATOR(VariableMap);

} // namespace Core
