#pragma once
#include <cstdint>

// Heap allocations the benchmark program has made so far. Linking this
// replaces the global operator new with one that counts, so a benchmark can
// show that its warm frame or step allocates nothing.
int64_t allocationCount();

// Where the allocations come from, when a benchmark does allocate: with
// ZORVO_BENCH_ALLOC_TRACE set, the call stacks of the first allocations made
// between start and stop are kept (in a fixed buffer, so tracing itself does
// not allocate) and printed to stderr by printAllocationTraces().
bool allocationTraceRequested();
void startAllocationTrace();
void stopAllocationTrace();
void printAllocationTraces();
