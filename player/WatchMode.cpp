#include "player/WatchMode.h"
#include <chrono>
#include <cstdio>
#include <exception>

namespace {
// How often the show's files are looked at: often enough that a save shows
// within a fraction of a second, seldom enough to cost nothing.
constexpr double kPollSeconds = 0.2;
} // namespace

WatchMode::WatchMode(const std::string& showPath, Rend::Renderer& renderer, ReloadShow reload)
    : watcher_(showPath), renderer_(renderer), reload_(std::move(reload))
{
}

void WatchMode::frameBegins()
{
    if (renderer_.elapsedTime() - lastPoll_ < kPollSeconds)
        return;
    lastPoll_ = renderer_.elapsedTime();
    poll();
}

void WatchMode::drawOverlay(const Rend::Font*, float)
{
    overlay_.draw(renderer_.windowWidth(), renderer_.windowHeight());
}

void WatchMode::poll()
{
    const auto started = std::chrono::steady_clock::now();
    std::optional<std::string> package = watcher_.poll();
    const double packSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!package) {
        if (!watcher_.error().empty())
            showError(watcher_.error());
        return;
    }
    try {
        reload_(*package);
    } catch (const std::exception& failure) {
        showError(failure.what());
        return;
    }
    lastReloadSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    showError("");
    std::fprintf(stderr, "zorvo: reloaded %s in %.0f ms (packing %.0f ms)\n", watcher_.showPath().c_str(),
                 lastReloadSeconds_ * 1000, packSeconds * 1000);
}

void WatchMode::showError(const std::string& text)
{
    // Said once on the terminal, and kept on screen until fixed.
    if (!text.empty() && text != overlay_.text())
        std::fprintf(stderr, "zorvo: %s\n", text.c_str());
    overlay_.setText(text);
}
