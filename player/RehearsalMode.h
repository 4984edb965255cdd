#pragma once
#include "player/PlayerMode.h"
#include "player/Rehearsal.h"
#include "rend/Renderer.h"
#include <memory>

// --rehearse: the rehearsal keys and their overlay (Rehearsal) on the show
// being played, made again for a show read again with the overlay and the
// key list shown as they were.
class RehearsalMode : public PlayerMode {
public:
    // The overlay's frame rate comes from the renderer's frame time.
    explicit RehearsalMode(Rend::Renderer& renderer) : renderer_(renderer) {}

    void showStarted(const PlayedShow& show) override;
    void showReleased() override;
    void showReplaced(const PlayedShow& show) override;
    void drawOverlay(const Rend::Font* font, float time, OverlayStack& stack) override;
    bool keyStroke(const Rend::KeyStroke& stroke, const Rend::Font* font) override;

    // Null while there is no track.
    const Rehearsal* rehearsal() const { return rehearsal_.get(); }

private:
    Rend::Renderer& renderer_;
    std::unique_ptr<Rehearsal> rehearsal_;
    // What was shown when the last show was released.
    bool overlayShown_ = false;
    bool keysShown_ = false;
};
