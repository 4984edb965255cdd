#pragma once
#include "core/Streamable.h"
#include <string>

namespace ShowBuilder {

// A new object of a registered class whose plain fields (numbers, texts,
// flags, byte blocks) all differ from the class's defaults. Classes whose
// bodies refuse such values (header checks) come back with their defaults.
Ref<Core::Streamable> perturbed(const std::string& className);

// A package, as the system writes it, holding at least one object of every
// registered class that can stand in a package, with non-default values.
std::string everyClassPackage();

// The bytes of writeObject(object).
std::string objectBytes(Core::Streamable& object);

} // namespace ShowBuilder
