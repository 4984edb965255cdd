#pragma once
#include "anim/VariableMap.h"
#include <cassert>
#include <string>

namespace Core {

// A declared variable of a map, evaluated into a holder of kind ValueT
// without a lookup by name. Made by declareVariable, so a handle always
// names a variable its map declared. Reading a body or a studio may replace
// the variable (by one with an envelope, or of another class): the handle
// finds the new one when the map's generation changed, and a variable of
// another kind then is told to the map once, where before each evaluation
// silently left the holder as it was.
template <class ValueT>
class VariableHandle {
public:
    using VariableType = typename VariableOfValue<ValueT>::type;

    // Unbound: evaluates nothing. Effects assign their handles from
    // declareVariable in their constructors.
    VariableHandle() = default;
    VariableHandle(VariableMap& map, const std::string& name) : map_(&map), name_(name) { resolve(); }
    // A handle belongs to the map of the object it is a member of: a copy of
    // that object must declare its own.
    VariableHandle(const VariableHandle&) = delete;
    VariableHandle& operator=(const VariableHandle&) = delete;
    VariableHandle(VariableHandle&&) = default;
    VariableHandle& operator=(VariableHandle&&) = default;

    // Fills `out` as the map's evaluate(name, time, out) does.
    void evaluate(float time, ValueT* out) const
    {
        assert(map_ && "a handle is made by declareVariable");
        if (!map_)
            return;
        if (generation_ != map_->generation())
            resolve();
        if (typed_)
            typed_->evaluateInto(time, *out);
        else if (other_)
            other_->evaluate(time, out);
    }

    const std::string& name() const { return name_; }
    // The variable now filed under the name (null when there is none).
    Variable* variable() const
    {
        if (map_ && generation_ != map_->generation())
            resolve();
        return typed_ ? typed_ : other_;
    }

private:
    void resolve() const
    {
        generation_ = map_->generation();
        Variable* found = map_->find(name_);
        typed_ = dynamic_cast<VariableType*>(found);
        other_ = typed_ ? nullptr : found;
        if (other_)
            map_->variableMismatch(*other_, VariableOfValue<ValueT>::kind);
    }

    VariableMap* map_ = nullptr;
    std::string name_;
    // The resolved variable, as its own kind or (of another kind) as any.
    mutable VariableType* typed_ = nullptr;
    mutable Variable* other_ = nullptr;
    mutable uint64_t generation_ = 0;
};

} // namespace Core
