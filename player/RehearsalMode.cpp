/*
 * Keeps a Rehearsal for the show being played, but only when that show has a track. It forwards
 * key presses and, once per drawn frame, the renderer's frame time. On release it saves which
 * panels were shown, so a replacement show opens with the same panels.
 */
#include "player/RehearsalMode.h"
#include "player/OverlayStack.h"

void RehearsalMode::showStarted(const PlayedShow& show)
{
    if (show.track)
        rehearsal_ = std::make_unique<Rehearsal>(*show.track, show.start, show.end);
}

void RehearsalMode::showReleased()
{
    if (rehearsal_) {
        // The panel visibility is saved before the Rehearsal is destroyed, so showReplaced can
        // restore it.
        overlayShown_ = rehearsal_->overlayShown();
        keysShown_ = rehearsal_->keysShown();
    }
    rehearsal_.reset(); // it holds the old track
}

void RehearsalMode::showReplaced(const PlayedShow& show)
{
    showStarted(show);
    if (rehearsal_)
        rehearsal_->showPanels(overlayShown_, keysShown_);
}

void RehearsalMode::drawOverlay(const Rend::Font* font, float time, OverlayStack& stack)
{
    if (!rehearsal_)
        return;
    // Frames are counted only while there is a Rehearsal, and even when there is no font to draw
    // with.
    rehearsal_->frameDone(renderer_.frameTime());
    if (font)
        stack.takeToOverlay(rehearsal_->draw(*font, time, stack.overlayTop()));
}

bool RehearsalMode::keyStroke(const Rend::KeyStroke& stroke, const Rend::Font* font)
{
    // Without a track, no key is taken.
    return rehearsal_ && rehearsal_->keyStroke(stroke, font);
}
