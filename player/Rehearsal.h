#pragma once
#include "efx/Track.h"
#include "platform/RendererSDL.h"
#include "rend/Font.h"
#include <string>

// The rehearsal keys of --rehearse: while the show plays, Space pauses and
// resumes music and picture together, Left/Right move 5 s, with Shift one
// bar of the track's "BPM", Home goes back to the start, `f` shows the
// frame rate, times and active effects, F1 lists the keys. A release never
// has any of this: without --rehearse the player makes no Rehearsal.
class Rehearsal {
public:
    // The span the keys move in: where playing starts and where it ends.
    Rehearsal(const EFX::Track& track, float start, float end);

    // Acts on a key press; false when the key is not a rehearsal key.
    bool keyStroke(const Rend::KeyStroke& stroke, const Rend::Font* font);
    // Once a frame, with the time the last frame took, for the overlay.
    void frameDone(double frameSeconds);
    // The overlay and the key list, when shown, in the 640 x 480 space
    // below `top`; returns the bottom of what was drawn (`top` for nothing).
    float draw(const Rend::Font& font, float time, float top = 0) const;
    // Shows or hides the overlay and the key list, as `f` and F1 do: a show
    // read again keeps what was shown over the last.
    void showPanels(bool overlay, bool keys)
    {
        overlay_ = overlay;
        keys_ = keys;
    }

    // Seconds of one bar: four beats of the track's "BPM".
    float barSeconds() const { return barSeconds_; }
    bool overlayShown() const { return overlay_; }
    bool keysShown() const { return keys_; }
    // The overlay's text at `time`.
    std::string overlayText(float time) const;
    std::string keysText() const;

private:
    void seekBy(float seconds);

    const EFX::Track& track_;
    float start_;
    float end_;
    float barSeconds_;
    bool overlay_ = false;
    bool keys_ = false;
    // Frames per second over the last half second or so.
    double lastFrameSeconds_ = 0;
    double framesPerSecond_ = 0;
    int windowFrames_ = 0;
    double windowSeconds_ = 0;
};

// The names of the effects taking part at `time`, in drawing order.
std::string activeEffectNames(const EFX::Track& track, float time);
