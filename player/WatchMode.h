#pragma once
#include "player/ErrorOverlay.h"
#include "player/PlayerMode.h"
#include "player/ShowWatcher.h"
#include "rend/Renderer.h"
#include <functional>
#include <string>

// --watch: the show comes from its JSON, packed in memory (pack()); a few
// times a second the mode looks at the show's files, and when one has
// changed it packs the show again and has the player read it in place.
// An error leaves the last good show playing and is shown over it and on
// standard error until it is fixed.
class WatchMode : public PlayerMode {
public:
    // Reads `package` in place of the show playing, at the same music time,
    // or throws why it could not, the last good show playing again.
    using ReloadShow = std::function<void(const std::string& package)>;

    WatchMode(const std::string& showPath, Rend::Renderer& renderer, ReloadShow reload);

    // The first packing: throws its error, as there is no good show yet.
    std::string pack() { return watcher_.pack(); }
    const ShowWatcher& watcher() const { return watcher_; }

    // Polls when the last poll is long enough ago.
    void frameBegins() override;
    // The error, if any, across the top of the window.
    void drawOverlay(const Rend::Font* font, float time) override;

    // Packs and reloads the show when one of its files has changed.
    void poll();
    // The error shown; empty when there is none.
    const std::string& error() const { return overlay_.text(); }
    // Seconds the last successful reload took, packing included.
    double lastReloadSeconds() const { return lastReloadSeconds_; }

private:
    void showError(const std::string& text);

    ShowWatcher watcher_;
    Rend::Renderer& renderer_;
    ReloadShow reload_;
    double lastPoll_ = 0;
    double lastReloadSeconds_ = 0;
    ErrorOverlay overlay_;
};
