#pragma once

namespace SG {
// Registers the serialisable classes of the scene graph, in a fixed order.
void registerSGClasses();
} // namespace SG
