#pragma once
#include <string>

// The player's command line: zorvo [OPTIONS] [PACKAGE].
struct PlayerOptions {
    std::string package;     // empty: "demo.qxc", else "demo.qxz", in the working directory
    bool fullscreen = true;  // --window turns it off
    int width = 800;         // --size WxH
    int height = 600;
    std::string capture;     // --capture OUT: render off-line into a video or PNG frames
    int fps = 60;            // --fps N, frames per second of a capture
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
