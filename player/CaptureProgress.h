#pragma once
#include <cstdio>

// A capture's progress on standard error. On a terminal one line is
// rewritten in place; elsewhere (a log file, a pipe) a plain line is
// written at every tenth of the frames, so a log stays readable.
class CaptureProgress {
public:
    // total: frames to capture (0 when unknown: nothing is written).
    CaptureProgress(std::FILE* out, bool live, int total);
    // After each frame: frames written so far and the seconds they took.
    void frameDone(int frames, double seconds);
    // Ends the live line, so that what follows starts on a line of its own.
    void finish();

private:
    std::FILE* out_;
    bool live_;
    int total_;
    int nextTenth_ = 1;
    bool written_ = false;
};
