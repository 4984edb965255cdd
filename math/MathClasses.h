#pragma once

namespace Math {
// Registers every serialisable class of the Math namespace, in a fixed order.
void registerMathClasses();
} // namespace Math
