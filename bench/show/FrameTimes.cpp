// Frame times of the example show at 800 x 600, with Mesa's threaded GL
// dispatch off and on, in the same run: every frame of the show at 30 fps
// on the off-line clock, each timed until the GL has finished it (the
// first is drawn once before, so what it makes on first use is not timed). Mean, 95th
// and 99th percentile, in milliseconds. The driver reads mesa_glthread when
// the player opens its display, so each case opens a player of its own.
#include "ShowPlayer.h"
#include <algorithm>
#include <cstdio>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <dirent.h>
#include <vector>

namespace {

constexpr double kFps = 30;

// Threads of this process: the threaded dispatch adds one for the context.
int threadCount()
{
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return 0;
    int count = 0;
    while (const dirent* entry = readdir(tasks))
        count += entry->d_name[0] != '.';
    closedir(tasks);
    return count;
}

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(share * double(values.size())));
    return values[index];
}

void ShowFrameTimes(benchmark::State& state)
{
    const bool threaded = state.range(0) != 0;
    if (!ShowBench::exampleShowExists()) {
        state.SkipWithError("the example show is not built");
        return;
    }
    setenv("mesa_glthread", threaded ? "true" : "false", 1);
    const int threadsBefore = threadCount();
    ShowBench::ShowPlayer player(800, 600);
    try {
        player.open();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    const int glThreads = threadCount() - threadsBefore;
    // The show as a capture runs it: particles step by exactly one frame,
    // so a slow frame does not make the next one heavier.
    player.setFrameSeconds(1.0 / kFps);
    if (!player.track()) {
        state.SkipWithError("no track in the example show");
        return;
    }
    double start = player.playStart(), end = player.playEnd();
    // ZORVO_BENCH_SHOW_RANGE="4-11" times only the frames from 4 s to 11 s.
    if (const char* range = std::getenv("ZORVO_BENCH_SHOW_RANGE"))
        std::sscanf(range, "%lf-%lf", &start, &end);
    std::vector<double> milliseconds;
    player.frameAt(start);
    for (auto _ : state) {
        milliseconds.clear();
        for (double t = start; t < end; t += 1.0 / kFps) {
            const double began = ShowBench::now();
            player.frameAt(t);
            milliseconds.push_back(ShowBench::secondsSince(began) * 1000);
        }
    }
    player.close();
    unsetenv("mesa_glthread");
    if (milliseconds.empty())
        return;
    double sum = 0;
    for (double ms : milliseconds)
        sum += ms;
    state.counters["frames"] = double(milliseconds.size());
    state.counters["mean_ms"] = sum / double(milliseconds.size());
    state.counters["p95_ms"] = percentile(milliseconds, 0.95);
    state.counters["p99_ms"] = percentile(milliseconds, 0.99);
    state.counters["threads_added"] = glThreads;
}
BENCHMARK(ShowFrameTimes)->ArgName("glthread")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
