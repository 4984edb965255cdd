#pragma once

namespace Core {
// Registers every serialisable class of the Core namespace, in a fixed order.
void registerCoreClasses();
} // namespace Core
