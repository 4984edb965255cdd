#pragma once
#include "core/Resource.h"
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

// Where the player's start-up time goes, for --verbose: reading the
// package (per kind of resource: decoding images, rasterising fonts,
// compiling programs, ...), the later stages, the audio output chosen and
// the time to the first frame.
class LoadReport {
public:
    LoadReport(); // the clock for "first frame" starts here

    // Charges the time since the last mark to `what` and sets a new mark.
    void charge(const std::string& what);
    // Charges the time to the kind of `resource` (images, fonts, ...).
    void chargeResource(const Core::Resource& resource);
    // Sets a new mark, charging nobody.
    void mark();
    // The package's name and the time it took to read as a whole.
    void packageRead(const std::string& name, double seconds);
    void audio(const std::string& description);
    // Writes the report, ending with the time since construction.
    void printAtFirstFrame(std::FILE* out) const;

    // The part of the report that names the work done for a resource.
    static std::string kindOf(const Core::Resource& resource);

private:
    using Clock = std::chrono::steady_clock;
    struct Cost {
        std::string what;
        int count = 0;
        double seconds = 0;
    };
    std::vector<Cost> costs_; // in the order first met
    Clock::time_point started_;
    Clock::time_point mark_;
    std::string package_;
    double packageSeconds_ = 0;
    std::string audio_;
};
