// Heap allocations of the player's frames (update + draw) on the example
// show, once every frame has been drawn at least once: a warm show should
// allocate nothing, whatever its effects, scenes and particles do. The
// frames are spread evenly over the whole show, so every segment is counted.
#include "AllocationCounter.h"
#include "ShowPlayer.h"
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kFrames = 600;

// ZORVO_BENCH_SHOW_RANGE="4-11" keeps only the frames between 4 s and 11 s
// of show time, so a look at where they allocate runs quickly.
bool inShowRange(double seconds)
{
    const char* range = std::getenv("ZORVO_BENCH_SHOW_RANGE");
    double from = 0, to = 0;
    if (!range || std::sscanf(range, "%lf-%lf", &from, &to) != 2)
        return true;
    return seconds >= from && seconds <= to;
}

void ShowFrameAllocations(benchmark::State& state)
{
    if (!ShowBench::exampleShowExists()) {
        state.SkipWithError("the example show is not built");
        return;
    }
    ShowBench::ShowPlayer player(160, 120);
    try {
        player.open();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    if (!player.track()) {
        state.SkipWithError("no track in the example show");
        return;
    }
    std::vector<double> times;
    const double start = player.playStart(), end = player.playEnd();
    for (int i = 0; i < kFrames; ++i) {
        const double t = start + (end - start) * i / kFrames;
        if (inShowRange(t))
            times.push_back(t);
    }
    const int frames = int(times.size());
    if (frames == 0) {
        state.SkipWithError("no frame in ZORVO_BENCH_SHOW_RANGE");
        return;
    }

    // Warm-up: every frame once, so lazily made GL objects, lists and
    // pools reach their size.
    for (double t : times)
        player.frameAt(t);

    std::vector<int64_t> perFrame(size_t(frames), 0);
    int64_t total = 0;
    const bool trace = allocationTraceRequested();
    for (auto _ : state) {
        total = 0;
        if (trace)
            startAllocationTrace();
        for (int i = 0; i < frames; ++i) {
            const int64_t before = allocationCount();
            player.frameAt(times[size_t(i)]);
            perFrame[size_t(i)] = allocationCount() - before;
            total += perFrame[size_t(i)];
        }
        if (trace)
            stopAllocationTrace();
    }
    const int allocating = int(std::count_if(perFrame.begin(), perFrame.end(), [](int64_t n) { return n > 0; }));
    state.counters["allocs_per_frame"] = double(total) / frames;
    state.counters["frames_allocating"] = allocating;
    state.counters["most_in_a_frame"] = double(*std::max_element(perFrame.begin(), perFrame.end()));
    // Where they are: the show times of the frames that allocate.
    int listed = 0;
    for (int i = 0; i < frames && listed < 20; ++i)
        if (perFrame[size_t(i)] > 0 && ++listed)
            std::fprintf(stderr, "t=%.2f s: %lld allocations\n", times[size_t(i)], (long long)perFrame[size_t(i)]);
    if (trace)
        printAllocationTraces();
    player.close();
}
BENCHMARK(ShowFrameAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
