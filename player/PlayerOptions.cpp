#include "player/PlayerOptions.h"
#include <cstdlib>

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
           "  --help          show this text\n"
           "  --version       show the version\n";
}
