/*
 * Off-line, start and frameBegins push the computed show time into the music; time reads the
 * music's position in both modes, so every reader gets one source.
 */
#include "player/FrameClock.h"
#include "platform/Audio.h"

FrameClock FrameClock::offline(int fps)
{
    FrameClock clock;
    clock.fps_ = fps;
    return clock;
}

void FrameClock::start() const
{
    if (offline())
        Audio::setMusicClock(start_);
}

void FrameClock::frameBegins() const
{
    if (offline())
        Audio::setMusicClock(start_ + static_cast<double>(frames_) / fps_);
}

float FrameClock::time() const
{
    return Audio::musicPosition();
}

double FrameClock::frameSeconds(double measured) const
{
    return offline() ? 1.0 / fps_ : measured;
}
