#pragma once

namespace Rend {

// Registers every serialisable renderer class with the class registry.
void registerRendClasses();

} // namespace Rend
