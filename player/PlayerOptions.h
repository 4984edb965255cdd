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
    int fps = 60;            // --fps N, frames per second of a capture
    std::optional<double> start; // --start SECONDS: play or capture from there (else the track's start)
    std::optional<double> end;   // --end SECONDS: stop there (else the track's end)
    bool loop = false;       // --loop: start again at the end
    bool rehearse = false;   // --rehearse: keys to pause, seek and inspect
    bool verbose = false;    // --verbose: the load report on standard error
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
