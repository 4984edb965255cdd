/*
 * Charges the show's start, then prints the load report once, at the first frame.
 */
#include "player/LoadReportMode.h"

void LoadReportMode::showStarted(const PlayedShow&)
{
    report_.charge(lastStep_);
}

void LoadReportMode::frameDrawn(float)
{
    if (printed_)
        return;
    report_.printAtFirstFrame(stderr);
    printed_ = true;
}
