#pragma once
#include "player/ErrorOverlay.h"
#include "player/PlayerMode.h"
#include "player/ShowWatcher.h"
#include "rend/Renderer.h"
#include <functional>
#include <string>
#include <vector>

// --watch: the show comes from its JSON, packed in memory (pack()); a few
// times a second the mode looks at the show's files, and when one has
// changed it packs the show again and has the player read it in place.
// An error leaves the last good show playing (or nothing, when there has
// been none yet) and is shown over it and on standard error until it is
// fixed. Each show read also has its package check's warnings (names it
// does not hold, bounds that would act) said on standard error and listed
// over it: the show plays all the same.
class WatchMode : public PlayerMode {
public:
    // Reads `package` in place of the show playing, at the same music time,
    // and gives its package check's warnings; or throws why it could not,
    // the last good show playing again.
    using ReloadShow = std::function<std::vector<std::string>(const std::string& package)>;

    // `reach`: where the files a show names may be (--allow-outside: anywhere).
    WatchMode(const std::string& showPath, Core::FileReach reach, Rend::Renderer& renderer, ReloadShow reload);

    // The first packing: throws its error, as there is no good show yet.
    std::string pack() { return watcher_.pack(); }
    // The first show's warnings, or why there is no show yet.
    void showWarnings(const std::vector<std::string>& warnings);
    void showError(const std::string& text);
    const ShowWatcher& watcher() const { return watcher_; }

    // Polls when the last poll is long enough ago.
    void frameBegins() override;
    // The error, or else the warnings, across the window below what the
    // stack holds.
    void drawOverlay(const Rend::Font* font, float time, OverlayStack& stack) override;

    // Packs and reloads the show when one of its files has changed.
    void poll();
    // The error shown; empty when there is none.
    const std::string& error() const { return error_; }
    // The last show's warnings, as said on standard error.
    const std::vector<std::string>& warnings() const { return warnings_; }
    // The text over the show: the error, else the warnings' short list.
    const std::string& overlayText() const { return overlay_.text(); }
    // Seconds the last successful reload took, packing included.
    double lastReloadSeconds() const { return lastReloadSeconds_; }

private:
    void updateOverlay();

    ShowWatcher watcher_;
    Rend::Renderer& renderer_;
    ReloadShow reload_;
    double lastPoll_ = 0;
    double lastReloadSeconds_ = 0;
    std::string error_;
    std::vector<std::string> warnings_;
    ErrorOverlay overlay_;
};
