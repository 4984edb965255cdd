#include "AllocationCounter.h"
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <new>

namespace {
std::atomic<int64_t> allocations{0};

constexpr int kTracedAllocations = 64;
constexpr int kTraceDepth = 24;

struct AllocationTrace {
    size_t size = 0;
    int depth = 0;
    void* frames[kTraceDepth];
};

AllocationTrace traces[kTracedAllocations];
int tracedCount = 0;
bool tracing = false;

void recordTrace(size_t size)
{
    if (!tracing || tracedCount >= kTracedAllocations)
        return;
    // backtrace() itself may allocate (it loads the unwinder on first use):
    // stop tracing while it runs so that does not recurse.
    tracing = false;
    AllocationTrace& trace = traces[tracedCount++];
    trace.size = size;
    trace.depth = backtrace(trace.frames, kTraceDepth);
    tracing = true;
}
} // namespace

int64_t allocationCount() { return allocations.load(); }

bool allocationTraceRequested()
{
    const char* value = std::getenv("ZORVO_BENCH_ALLOC_TRACE");
    return value && *value && *value != '0';
}

void startAllocationTrace()
{
    // Load the unwinder now, outside the traced code.
    void* frame[1];
    backtrace(frame, 1);
    tracedCount = 0;
    tracing = true;
}

void stopAllocationTrace() { tracing = false; }

void printAllocationTraces()
{
    std::fprintf(stderr, "%d traced allocations (at most %d kept)\n", tracedCount, kTracedAllocations);
    for (int i = 0; i < tracedCount; ++i) {
        std::fprintf(stderr, "-- allocation %d: %zu bytes\n", i + 1, traces[i].size);
        std::fflush(stderr);
        // Skips recordTrace and operator new.
        const int skipped = traces[i].depth > 2 ? 2 : 0;
        backtrace_symbols_fd(traces[i].frames + skipped, traces[i].depth - skipped, 2);
    }
}

// (GCC takes the malloc/free pair of a replaced operator new for a mismatch.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size)
{
    ++allocations;
    recordTrace(size);
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    ++allocations;
    recordTrace(size);
    return std::malloc(size ? size : 1);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
