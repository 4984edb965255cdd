#pragma once
// Shared by the mesh-controller benchmarks: a deformable grid model (the
// allocation counter comes with AllocationCounter.h), so each benchmark can
// show that its per-frame path allocates nothing.
#include "AllocationCounter.h"
#include "core/CreatorRegistry.h"
#include "sg/Model.h"
#include <cstdint>

namespace DeformerBench {

// A model of a flat grid of about `vertexCount` vertices (10,000 and
// 100,000 come out exactly) in the XY plane around the origin, 4 units
// across, with a deformable mesh and its rest pose.
Ref<SG::Model> gridModel(int64_t vertexCount);

} // namespace DeformerBench
