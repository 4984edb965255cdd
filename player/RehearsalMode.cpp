#include "player/RehearsalMode.h"

void RehearsalMode::showStarted(const PlayedShow& show)
{
    if (show.track)
        rehearsal_ = std::make_unique<Rehearsal>(*show.track, show.start, show.end);
}

void RehearsalMode::showReleased()
{
    rehearsal_.reset(); // it holds the old track
}

void RehearsalMode::showReplaced(const PlayedShow& show)
{
    showStarted(show);
}

void RehearsalMode::drawOverlay(const Rend::Font* font, float time)
{
    if (!rehearsal_)
        return;
    rehearsal_->frameDone(renderer_.frameTime());
    if (font)
        rehearsal_->draw(*font, time);
}

bool RehearsalMode::keyStroke(const Rend::KeyStroke& stroke, const Rend::Font* font)
{
    return rehearsal_ && rehearsal_->keyStroke(stroke, font);
}
