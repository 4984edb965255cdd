#pragma once
#include <optional>
#include <string>

// The player's command line: zorvo [OPTIONS] [PACKAGE].
struct PlayerOptions {
    std::string package;     // empty: "demo.qxc", else "demo.qxz", in the working directory
    bool fullscreen = true;  // --window turns it off
    int width = 800;         // --size WxH
    int height = 600;
    int aspectWidth = 0;     // --aspect W:H, the picture's shape; 0: it fills the window
    int aspectHeight = 0;
    int display = 0;         // --display N, the monitor
    bool vsync = true;       // --novsync turns it off
    std::string capture;     // --capture OUT: render off-line into a video or PNG frames
    int fps = 60;            // --fps N, frames per second of a capture or benchmark
    std::string preset;      // --preset NAME: libx264 preset of a video capture (empty: veryfast)
    int crf = -1;            // --crf N: the video encoder's constant rate factor (-1: its default)
    bool benchmark = false;  // --benchmark: render on the frame clock as fast as possible and report frame times
    std::string benchmarkJson; // --benchmark-json FILE: the same figures as JSON
    std::optional<double> start; // --start SECONDS: play or capture from there (else the track's start)
    std::optional<double> end;   // --end SECONDS: stop there (else the track's end)
    bool loop = false;       // --loop: start again at the end
    bool rehearse = false;   // --rehearse: keys to pause, seek and inspect
    bool verbose = false;    // --verbose: the load report on standard error
    bool allowOutside = false; // --allow-outside: a watched show may name files outside its folder
    bool watch = false;      // --watch: `package` is a show's JSON, packed in memory and reloaded when edited
    bool seeded = false;     // --seed N: the random generator's seed
    unsigned seed = 0;
    bool showHelp = false;
    bool showVersion = false;
};

// Fills options from the arguments; on a mistake returns false and says
// why in error.
bool parsePlayerOptions(int argc, const char* const* argv, PlayerOptions& options, std::string& error);
// Parses "WxH" with both sides positive; false otherwise.
bool parseSize(const std::string& text, int& width, int& height);
const char* playerUsage();
