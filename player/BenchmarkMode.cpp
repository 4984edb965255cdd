#include "player/BenchmarkMode.h"
#include "core/CreatorRegistry.h"
#include "efx/Track.h"
#include <GL/glew.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace {

// Wall-clock seconds, for measuring parts of a frame.
double secondsNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The names and classes of the effects drawn at `time`, in drawing order.
std::string describeActiveEffects(const Core::Node& node, float time)
{
    std::string text;
    for (const Ref<Core::Node>& child : node.children()) {
        const auto* effect = dynamic_cast<const EFX::Node*>(child.get());
        if (!effect || !effect->isActiveAt(time))
            continue;
        if (!text.empty())
            text += ", ";
        text += (effect->name().empty() ? "(unnamed)" : effect->name()) + " (" +
                CreatorRegistry::instance().nameOf(*effect) + ")";
        const std::string inner = describeActiveEffects(*effect, time);
        if (!inner.empty())
            text += ", " + inner;
    }
    return text;
}

} // namespace

BenchmarkMode::BenchmarkMode(int fps, std::string json) : stats_(fps), json_(std::move(json)) {}

void BenchmarkMode::showStarted(const PlayedShow& show)
{
    // Room for every frame, so that recording allocates nothing.
    if (show.track)
        stats_.reserve(static_cast<size_t>(std::ceil((show.end - show.start) * stats_.fps())) + 1);
    began_ = secondsNow();
}

void BenchmarkMode::frameBegins()
{
    updateBegan_ = secondsNow();
}

void BenchmarkMode::frameUpdated()
{
    drawBegan_ = secondsNow();
    updateSeconds_ = drawBegan_ - updateBegan_;
}

void BenchmarkMode::frameDrawn(float time)
{
    FrameSample sample;
    sample.showTime = time;
    sample.update = updateSeconds_;
    const double drawn = secondsNow();
    sample.draw = drawn - drawBegan_;
    // The GL may still be drawing what it was given: the frame is done only
    // when it has finished.
    glFinish();
    sample.finish = secondsNow() - drawn;
    stats_.add(sample);
}

void BenchmarkMode::finish(const PlayedShow& show)
{
    const double wall = secondsNow() - began_;
    std::vector<std::string> active;
    for (const FrameSample& sample : stats_.slowest(FrameStats::kSlowestShown))
        active.push_back(show.track ? describeActiveEffects(*show.track, sample.showTime) : std::string());
    std::fputs(stats_.report(active, wall).c_str(), stdout);
    std::fflush(stdout);
    if (json_.empty())
        return;
    std::ofstream json(json_, std::ios::binary);
    json << stats_.json(active, wall);
    if (!json.flush())
        throw std::runtime_error("unable to write " + json_);
}
