#pragma once
#include <cstdint>
#include <vector>

namespace EFX { class Track; }
namespace Rend { class Font; struct KeyStroke; }
class OverlayStack;

// The show as the player plays it, as its modes see it.
struct PlayedShow {
    EFX::Track* track;  // null when the package has none
    float start;        // the span played, in show time
    float end;
    const std::vector<uint8_t>& music; // the music's bytes; empty without music
};

// One way of running the player beside playing the show: a capture, a
// benchmark, --watch, --rehearse, --verbose's load report. The player holds
// its modes in a list and calls each, in the list's order, at these fixed
// points of the show and of each frame; the frame itself (clear, state
// reset, the tree at the frame clock's time, bars, GL error line) is the
// player's, the same in every mode.
class PlayerMode {
public:
    virtual ~PlayerMode() = default;

    // At the end of loading: the music started and sought (or the off-line
    // clock set) to the span's start.
    virtual void showStarted(const PlayedShow&) {}
    // --watch: the show is about to be freed and read again; nothing of it
    // may be kept past this.
    virtual void showReleased() {}
    // --watch: the show read again, playing on at the same time.
    virtual void showReplaced(const PlayedShow&) {}

    // At the start of each update, once the frame clock has its time.
    virtual void frameBegins() {}
    // After the tree's update pass, before the end of the show is checked.
    virtual void frameUpdated() {}
    // Over the frame, after the GL error line; `font` is the show's first,
    // null without one. Drawn below the stack's top, which the mode moves
    // past what it drew, so that the overlays do not cover each other.
    virtual void drawOverlay(const Rend::Font*, float /*time*/, OverlayStack&) {}
    // At the end of each draw, once the frame is complete and counted.
    virtual void frameDrawn(float /*time*/) {}

    // A key press; true when the mode took it.
    virtual bool keyStroke(const Rend::KeyStroke&, const Rend::Font*) { return false; }

    // At unload, before the show is freed. May throw: the player frees the
    // show all the same and then throws it on. A mode dropped without
    // finish (after a fatal error) is left unfinished.
    virtual void finish(const PlayedShow&) {}
};
