/*
 * Reports capture progress: on a live terminal one line is rewritten in place after every frame,
 * otherwise a line is printed each time another tenth of the frames is passed, and finish() closes
 * the live line.
 */
#include "player/CaptureProgress.h"
#include <algorithm>

CaptureProgress::CaptureProgress(std::FILE* out, bool live, int total) : out_(out), live_(live), total_(total) {}

void CaptureProgress::frameDone(int frames, double seconds)
{
    if (total_ <= 0)
        return;
    // The floor on seconds keeps the speed finite when no time has passed.
    const double speed = frames / std::max(1e-6, seconds);
    const int left = static_cast<int>(std::max(0.0, (total_ - frames) / speed));
    if (live_ && seconds < 0.05) {
        // Too early for a speed worth showing.
        std::fprintf(out_, "\rcapturing: frame %d of %d   ", frames, total_);
        written_ = true;
        return;
    }
    if (live_) {
        std::fprintf(out_, "\rcapturing: frame %d of %d, %.1f frames/s, %d:%02d left   ", frames, total_, speed,
                     left / 60, left % 60);
        written_ = true;
        return;
    }
    // Compares frames/total with nextTenth_/10 in integers, without dividing; with total 250 and
    // nextTenth_ 1, printing starts at frame 25.
    if (static_cast<long>(frames) * 10 < static_cast<long>(nextTenth_) * total_)
        return;
    std::fprintf(out_, "capturing: %d%% (frame %d of %d), %.1f frames/s, %d:%02d left\n",
                 static_cast<int>(100L * frames / total_), frames, total_, speed, left / 60, left % 60);
    // Skips every tenth already passed, so a jump over several prints one line.
    while (static_cast<long>(nextTenth_) * total_ <= static_cast<long>(frames) * 10)
        ++nextTenth_;
}

void CaptureProgress::finish()
{
    // Ends the rewritten line so later output starts on its own line.
    if (live_ && written_)
        std::fputc('\n', out_);
    written_ = false;
}
