#include "player/WatchMode.h"
#include "player/OverlayStack.h"
#include <chrono>
#include <cstdio>
#include <exception>

namespace {
// How often the show's files are looked at: often enough that a save shows
// within a fraction of a second, seldom enough to cost nothing.
constexpr double kPollSeconds = 0.2;
// Warnings listed over the show; the rest are on standard error.
constexpr size_t kWarningsShown = 4;
} // namespace

WatchMode::WatchMode(const std::string& showPath, Core::FileReach reach, Rend::Renderer& renderer,
                     ReloadShow reload)
    : watcher_(showPath, reach), renderer_(renderer), reload_(std::move(reload))
{
}

void WatchMode::frameBegins()
{
    if (renderer_.elapsedTime() - lastPoll_ < kPollSeconds)
        return;
    lastPoll_ = renderer_.elapsedTime();
    poll();
}

void WatchMode::drawOverlay(const Rend::Font*, float, OverlayStack& stack)
{
    stack.takeTo(overlay_.draw(renderer_.windowWidth(), renderer_.windowHeight(), stack.top()));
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
    std::vector<std::string> warnings;
    try {
        warnings = reload_(*package);
    } catch (const std::exception& failure) {
        showError(failure.what());
        return;
    }
    lastReloadSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    showError("");
    std::fprintf(stderr, "zorvo: reloaded %s in %.0f ms (packing %.0f ms)\n", watcher_.showPath().c_str(),
                 lastReloadSeconds_ * 1000, packSeconds * 1000);
    showWarnings(warnings);
}

void WatchMode::showError(const std::string& text)
{
    // Said once on the terminal, and kept on screen until fixed.
    if (!text.empty() && text != error_)
        std::fprintf(stderr, "zorvo: %s\n", text.c_str());
    error_ = text;
    updateOverlay();
}

void WatchMode::showWarnings(const std::vector<std::string>& warnings)
{
    // Said at every reload, as a pack says them every time: the terminal
    // then always ends with the show's warnings as they are now.
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "zorvo: warning: %s\n", warning.c_str());
    warnings_ = warnings;
    updateOverlay();
}

void WatchMode::updateOverlay()
{
    if (!error_.empty() || warnings_.empty()) {
        overlay_.setText(error_);
        return;
    }
    std::string list;
    for (size_t i = 0; i < warnings_.size() && i < kWarningsShown; ++i)
        list += "warning: " + warnings_[i] + "\n";
    if (warnings_.size() > kWarningsShown)
        list += "and " + std::to_string(warnings_.size() - kWarningsShown) + " more on standard error\n";
    overlay_.setText(list, ErrorOverlay::Tone::Warning);
}
