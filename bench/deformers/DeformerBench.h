#pragma once
// Shared by the mesh-controller benchmarks: a deformable grid model and a
// count of heap allocations, so each benchmark can show that its
// per-frame path allocates nothing.
#include "core/CreatorRegistry.h"
#include "sg/Model.h"
#include <cstdint>

namespace DeformerBench {

// A model of a flat grid of about `vertexCount` vertices (10,000 and
// 100,000 come out exactly) in the XY plane around the origin, 4 units
// across, with a deformable mesh and its rest pose.
Ref<SG::Model> gridModel(int64_t vertexCount);

// Heap allocations made by this program so far.
uint64_t allocations();

} // namespace DeformerBench
