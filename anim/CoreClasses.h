#pragma once

namespace Core {
// Registers every serialisable class of the Core namespace, in a fixed order:
// properties and resources (core/), then variables and expressions (anim/).
void registerCoreClasses();
} // namespace Core
