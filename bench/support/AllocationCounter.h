#pragma once
#include <cstdint>

// Heap allocations the benchmark program has made so far. Linking this
// replaces the global operator new with one that counts, so a benchmark can
// show that its warm frame or step allocates nothing.
int64_t allocationCount();
