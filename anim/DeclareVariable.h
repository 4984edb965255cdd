#pragma once
#include "anim/VariableHandle.h"

namespace Core {

// Flags of a declared variable.
enum VariableFlags : unsigned {
    kNoFlags = 0,
    kConstant = 1,
    kRebuild = 2,
    kHidden = 4,
};

// Declares a variable with its default the way every effect and controller
// does: create it, file it under name and description, set the default
// (no rebuild flag yet, so no owner notification), then the flags. The
// handle it gives is how the declaring class evaluates the variable.
template <class VariableT, class ValueT>
VariableHandle<typename VariableT::ValueType> declareVariable(VariableMap& map, const char* name, const char* description, const ValueT& value,
                           unsigned flags = kNoFlags)
{
    Ref<VariableT> variable(new VariableT);
    map.addVariable(name, variable, description);
    variable->setValue(value);
    variable->setConstantFlag((flags & kConstant) != 0);
    variable->setRebuildFlag((flags & kRebuild) != 0);
    variable->setHiddenFlag((flags & kHidden) != 0);
    return VariableHandle<typename VariableT::ValueType>(map, name);
}

} // namespace Core
