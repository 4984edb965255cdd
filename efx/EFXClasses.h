#pragma once

namespace EFX {
// Registers every serialisable class of the effect tree, in a fixed order.
void registerEFXClasses();
} // namespace EFX
