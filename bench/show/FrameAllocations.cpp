// Heap allocations of the player's frames (update + draw) on the example
// show, once every frame has been drawn at least once: a warm show should
// allocate nothing, whatever its effects, scenes and particles do. The
// frames are spread evenly over the whole show, so every segment is counted.
#include "AllocationCounter.h"
#include "ShowPlayer.h"
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

constexpr int kFrames = 600;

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
    std::vector<double> times(kFrames);
    const double start = player.playStart(), end = player.playEnd();
    for (int i = 0; i < kFrames; ++i)
        times[size_t(i)] = start + (end - start) * i / kFrames;

    // Warm-up: every frame once, so lazily made GL objects, lists and
    // pools reach their size.
    for (double t : times)
        player.frameAt(t);

    std::vector<int64_t> perFrame(kFrames);
    int64_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (int i = 0; i < kFrames; ++i) {
            const int64_t before = allocationCount();
            player.frameAt(times[size_t(i)]);
            perFrame[size_t(i)] = allocationCount() - before;
            total += perFrame[size_t(i)];
        }
    }
    const int allocating = int(std::count_if(perFrame.begin(), perFrame.end(), [](int64_t n) { return n > 0; }));
    state.counters["allocs_per_frame"] = double(total) / kFrames;
    state.counters["frames_allocating"] = allocating;
    state.counters["most_in_a_frame"] = double(*std::max_element(perFrame.begin(), perFrame.end()));
    // Where they are: the show times of the frames that allocate.
    int listed = 0;
    for (int i = 0; i < kFrames && listed < 20; ++i)
        if (perFrame[size_t(i)] > 0 && ++listed)
            std::fprintf(stderr, "t=%.2f s: %lld allocations\n", times[size_t(i)], (long long)perFrame[size_t(i)]);
    player.close();
}
BENCHMARK(ShowFrameAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
