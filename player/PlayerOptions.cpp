#include "player/PlayerOptions.h"
#include <cerrno>
#include <cstdlib>

namespace {
bool parseNumber(const char* text, long low, long high, long& value)
{
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}
} // namespace

bool parseSize(const std::string& text, int& width, int& height)
{
    const size_t cross = text.find('x');
    if (cross == std::string::npos || cross == 0 || cross + 1 >= text.size())
        return false;
    char* end = nullptr;
    const long w = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + cross)
        return false;
    const long h = std::strtol(text.c_str() + cross + 1, &end, 10);
    if (*end != '\0' || w <= 0 || h <= 0 || w > 16384 || h > 16384)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool parsePlayerOptions(int argc, const char* const* argv, PlayerOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--window") {
            options.fullscreen = false;
        } else if (arg == "--size") {
            if (i + 1 >= argc || !parseSize(argv[i + 1], options.width, options.height)) {
                error = "--size needs WIDTHxHEIGHT, for example --size 1280x720";
                return false;
            }
            ++i;
        } else if (arg == "--capture") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                error = "--capture needs an output: a .mp4, .mkv or .webm file, or a directory for PNG frames";
                return false;
            }
            options.capture = argv[++i];
        } else if (arg == "--fps") {
            long fps = 0;
            if (i + 1 >= argc || !parseNumber(argv[i + 1], 1, 1000, fps)) {
                error = "--fps needs a number of frames per second from 1 to 1000";
                return false;
            }
            options.fps = static_cast<int>(fps);
            ++i;
        } else if (arg == "--seed") {
            long seed = 0;
            if (i + 1 >= argc || !parseNumber(argv[i + 1], 0, 4294967295L, seed)) {
                error = "--seed needs a whole number from 0 to 4294967295";
                return false;
            }
            options.seeded = true;
            options.seed = static_cast<unsigned>(seed);
            ++i;
        } else if (arg == "--help" || arg == "-h") {
            options.showHelp = true;
        } else if (arg == "--version") {
            options.showVersion = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + arg;
            return false;
        } else if (options.package.empty()) {
            options.package = arg;
        } else {
            error = "only one package can be played";
            return false;
        }
    }
    return true;
}

const char* playerUsage()
{
    return "usage: zorvo [OPTIONS] [PACKAGE]\n"
           "Plays a show package (.qxc, or gzip .qxz). Without PACKAGE: demo.qxc, else demo.qxz,\n"
           "from the working directory. Escape ends the show.\n"
           "\n"
           "  --window        play in a window instead of full screen\n"
           "  --size WxH      window or screen size in pixels (default 800x600)\n"
           "  --capture OUT   render the show off-line, frame by frame, into OUT: a video\n"
           "                  (.mp4, .mkv or .webm, encoded by ffmpeg with the music) or\n"
           "                  a directory of numbered PNG frames\n"
           "  --fps N         frames per second of a capture (default 60)\n"
           "  --seed N        seed the random generator, so that two captures are identical\n"
           "  --help          show this text\n"
           "  --version       show the version\n";
}
