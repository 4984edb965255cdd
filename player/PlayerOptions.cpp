/*
 * Parses the player's command line into a PlayerOptions and checks it, stopping at the first
 * mistake with a message for the user. parsePlayerOptions walks the arguments once, in order. Each
 * option that takes a value consumes the next argument and checks it at once: whole numbers
 * through strtol and times through strtod, each needing the whole text to parse and to lie within
 * its range. Only after the last argument does checkCombination reject the options that clash, so
 * their order on the command line does not matter. playerUsage is the help text that describes the
 * same options.
 */
#include "player/PlayerOptions.h"
#include "player/FrameSink.h"
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {
// Reads a base-10 whole number that must fill all of `text` and lie in [low, high]; `value` is
// written only on success. For example, "12abc" stops `end` at 'a' and fails, and "" leaves `end`
// at `text` and fails. strtol skips leading spaces and takes a sign, so " +12" passes as 12.
bool parseNumber(const char* text, long low, long high, long& value)
{
    char* end = nullptr;
    // strtol reports overflow only by setting errno to ERANGE and never clears it, so a leftover
    // errno from earlier would fail a good number.
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

// Whole numbers on both sides of `separator`, each from 1 to `largest`.
bool parsePair(const std::string& text, char separator, long largest, int& first, int& second)
{
    // Splits at the first separator, so "1x2x3" leaves "2x3" for the second number, which then
    // fails.
    const size_t at = text.find(separator);
    if (at == std::string::npos)
        return false;
    long a = 0, b = 0;
    if (!parseNumber(text.substr(0, at).c_str(), 1, largest, a) ||
        !parseNumber(text.substr(at + 1).c_str(), 1, largest, b))
        return false;
    first = static_cast<int>(a);
    second = static_cast<int>(b);
    return true;
}

// Seconds as a finite, non-negative decimal. strtod also reads "inf", "nan" and exponents: "1e1"
// gives 10, while "inf" and "nan" fail isfinite. "-0" parses to -0.0, which is not below 0, so it
// is taken as 0.
bool parseSeconds(const char* text, double& seconds)
{
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno != 0 || !std::isfinite(parsed) || parsed < 0)
        return false;
    seconds = parsed;
    return true;
}

// An exact, case-sensitive match with the names listed in playerUsage: "Fast" fails.
bool isPresetName(const std::string& name)
{
    for (const char* preset :
         {"ultrafast", "superfast", "veryfast", "faster", "fast", "medium", "slow", "slower", "veryslow"})
        if (name == preset)
            return true;
    return false;
}

// Options that ask for a value: the value, or null when it is missing.
const char* valueOf(int argc, const char* const* argv, int& i)
{
    // Moves `i` onto the value so the loop does not read it again as an option or a package. At
    // the last argument it returns null and leaves `i` alone. It takes the next argument whatever
    // it is, so "--preset --loop" takes "--loop" as the preset and then fails its check.
    return i + 1 < argc ? argv[++i] : nullptr;
}

// The extension of a capture name that names no kind of capture ("avi" in
// "out.avi"), or empty. A name without one, or an existing directory
// whatever its name, is a folder for PNG frames.
std::string unknownCaptureKind(const std::string& path)
{
    // A trailing '/' or an existing directory means PNG frames, even for a name like
    // "frames.avi/".
    if (path.empty() || isVideoName(path) || path.back() == '/' || std::filesystem::is_directory(path))
        return "";
    // Only the last path component counts, so a dot in a folder name ("out.d/frames") names no
    // kind.
    const std::string name = std::filesystem::path(path).filename().string();
    const size_t dot = name.rfind('.');
    // ".cache" (dot first) and "out." (dot last) have no extension and pass as folders. "out.avi"
    // returns ".avi", dot included.
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        return "";
    return name.substr(dot);
}

// Mistakes that only show in the options taken together.
bool checkCombination(const PlayerOptions& options, std::string& error)
{
    const std::string kind = unknownCaptureKind(options.capture);
    if (!kind.empty()) {
        error = "--capture cannot write " + kind + " files: give a .mp4, .mkv or .webm file, or a directory for "
                "PNG frames";
        return false;
    }
    // Checked only when both are given; equal times, such as --start 5 --end 5, are rejected as
    // well.
    if (options.start && options.end && *options.end <= *options.start) {
        error = "--end must come after --start";
        return false;
    }
    if (options.benchmark && !options.capture.empty()) {
        error = "--benchmark cannot be used with --capture: a benchmark writes nothing";
        return false;
    }
    if (options.loop && options.benchmark) {
        error = "--loop cannot be used with --benchmark: the benchmark would never end";
        return false;
    }
    // A literal, case-sensitive suffix test, so "OUT.WEBM" does not count as webm here.
    const bool webm = options.capture.size() >= 5 && options.capture.compare(options.capture.size() - 5, 5, ".webm") == 0;
    // A preset needs a capture name that isVideoName accepts and that does not end in ".webm".
    if (!options.preset.empty() && (!isVideoName(options.capture) || webm)) {
        error = "--preset applies to .mp4 and .mkv captures (the libx264 encoder)";
        return false;
    }
    if (options.crf >= 0 && !isVideoName(options.capture)) {
        error = "--crf applies to video captures (.mp4, .mkv, .webm)";
        return false;
    }
    if (options.loop && !options.capture.empty()) {
        error = "--loop cannot be used with --capture: the capture would never end";
        return false;
    }
    if (options.watch && !options.capture.empty()) {
        error = "--watch cannot be used with --capture: a capture plays the show once";
        return false;
    }
    if (options.allowOutside && !options.watch) {
        error = "--allow-outside goes with --watch: a package holds its files already";
        return false;
    }
    // Under --watch the package names the JSON to pack, and there is no default for it.
    if (options.watch && options.package.empty()) {
        error = "--watch needs the show's JSON file, for example zorvo --watch show.json";
        return false;
    }
    // The JSON is what an author has at hand, but the player plays packages.
    const std::string json = ".json";
    // A case-sensitive suffix test; under --watch a .json name is what is wanted.
    if (!options.watch && options.package.size() >= json.size() &&
        options.package.compare(options.package.size() - json.size(), json.size(), json) == 0) {
        error = options.package + " is a show's JSON text, not a package: play it with zorvo --watch " +
                options.package + ", or pack it with zorvo-pack " + options.package + " -o demo.qxc";
        return false;
    }
    return true;
}

} // namespace

// Rejects a missing 'x', an empty width ("x720") or an empty height ("1280x") before parsePair.
// The 'x' is lower case only, so "1280X720" fails. Each side runs from 1 to 16384.
bool parseSize(const std::string& text, int& width, int& height)
{
    const size_t cross = text.find('x');
    if (cross == std::string::npos || cross == 0 || cross + 1 >= text.size())
        return false;
    return parsePair(text, 'x', 16384, width, height);
}

// Starts at 1 to skip the program's name. Fields not named keep whatever `options` held on entry.
// On an error the options read so far stay set.
bool parsePlayerOptions(int argc, const char* const* argv, PlayerOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--window") {
            options.fullscreen = false;
        } else if (arg == "--size") {
            // Looks at the next argument before taking it and steps past it only on success.
            if (i + 1 >= argc || !parseSize(argv[i + 1], options.width, options.height)) {
                error = "--size needs WIDTHxHEIGHT, for example --size 1280x720";
                return false;
            }
            ++i;
        } else if (arg == "--capture") {
            // An empty argument ("") is rejected here, before checkCombination would read it as no
            // capture at all.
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
        } else if (arg == "--benchmark") {
            options.benchmark = true;
        } else if (arg == "--benchmark-json") {
            const char* value = valueOf(argc, argv, i);
            if (!value || value[0] == '\0') {
                error = "--benchmark-json needs a file name";
                return false;
            }
            // The file implies --benchmark, so it needs no separate flag.
            options.benchmark = true;
            options.benchmarkJson = value;
        } else if (arg == "--preset") {
            const char* value = valueOf(argc, argv, i);
            if (!value || !isPresetName(value)) {
                error = "--preset needs a libx264 preset: ultrafast, superfast, veryfast, faster, fast, medium, slow, "
                        "slower or veryslow";
                return false;
            }
            options.preset = value;
        } else if (arg == "--crf") {
            long crf = 0;
            const char* value = valueOf(argc, argv, i);
            if (!value || !parseNumber(value, 0, 63, crf)) {
                error = "--crf needs a number from 0 (best) to 51 for .mp4/.mkv or 63 for .webm";
                return false;
            }
            options.crf = static_cast<int>(crf);
        } else if (arg == "--seed") {
            long seed = 0;
            // The range is that of a 32-bit unsigned value, so the cast to unsigned keeps the
            // number. `seeded` tells a given seed of 0 from none.
            if (i + 1 >= argc || !parseNumber(argv[i + 1], 0, 4294967295L, seed)) {
                error = "--seed needs a whole number from 0 to 4294967295";
                return false;
            }
            options.seeded = true;
            options.seed = static_cast<unsigned>(seed);
            ++i;
        } else if (arg == "--aspect") {
            const char* value = valueOf(argc, argv, i);
            if (!value || !parsePair(value, ':', 10000, options.aspectWidth, options.aspectHeight)) {
                error = "--aspect needs WIDTH:HEIGHT, for example --aspect 4:3";
                return false;
            }
        } else if (arg == "--display") {
            long display = 0;
            const char* value = valueOf(argc, argv, i);
            if (!value || !parseNumber(value, 0, 63, display)) {
                error = "--display needs a monitor number from 0 (the first) to 63";
                return false;
            }
            options.display = static_cast<int>(display);
        } else if (arg == "--start" || arg == "--end") {
            // One branch serves both options. Given twice, the later value wins.
            double seconds = 0;
            const char* value = valueOf(argc, argv, i);
            if (!value || !parseSeconds(value, seconds)) {
                error = arg + " needs a time in seconds, 0 or more, for example " + arg + " 12.5";
                return false;
            }
            (arg == "--start" ? options.start : options.end) = seconds;
        } else if (arg == "--novsync") {
            options.vsync = false;
        } else if (arg == "--loop") {
            options.loop = true;
        } else if (arg == "--rehearse") {
            options.rehearse = true;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--watch") {
            options.watch = true;
        } else if (arg == "--allow-outside") {
            options.allowOutside = true;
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
    // Runs only after every argument has been read, so, for example, "--loop --benchmark" and
    // "--benchmark --loop" fail alike.
    return checkCombination(options, error);
}

const char* playerUsage()
{
    return "usage: zorvo [OPTIONS] [PACKAGE]\n"
           "Plays a show package (.qxc, or gzip .qxz). Without PACKAGE: demo.qxc, else demo.qxz,\n"
           "from the working directory. Escape ends the show; Alt+Enter toggles full screen.\n"
           "\n"
           "  --window        play in a window instead of full screen\n"
           "  --size WxH      window or screen size in pixels (default 800x600)\n"
           "  --aspect W:H    keep the picture W:H (e.g. 4:3), with black bars around it\n"
           "  --display N     full screen on monitor N (0 is the first)\n"
           "  --novsync       do not wait for the display's refresh\n"
           "  --start S       play (or capture) from S seconds\n"
           "  --end S         stop at S seconds\n"
           "  --loop          start again at the end\n"
           "  --rehearse      rehearsal keys: Space pause, Left/Right 5 s, Shift+Left/Right\n"
           "                  one bar, Home restart, f overlay, F1 the keys on screen\n"
           "  --verbose       print load times and the audio device to standard error\n"
           "  --watch         PACKAGE is a show's JSON text: pack it in memory, play it, and\n"
           "                  reload it in place whenever it or a file it names changes;\n"
           "                  errors and the package's warnings show over the show, and\n"
           "                  at its end it holds the last frame (--loop: starts again)\n"
           "  --allow-outside with --watch: the show may name files outside its folder\n"
           "                  (as zorvo-pack --allow-outside)\n"
           "  --capture OUT   render the show off-line, frame by frame, into OUT: a video\n"
           "                  (.mp4, .mkv or .webm, encoded by ffmpeg with the music) or\n"
           "                  a directory of numbered PNG frames\n"
           "  --fps N         frames per second of a capture or benchmark (default 60)\n"
           "  --preset NAME   libx264 preset of a .mp4/.mkv capture (default veryfast: at\n"
           "                  1280x720 it encodes faster than software GL renders, where\n"
           "                  medium needs about 2.5 times its processor time)\n"
           "  --crf N         the encoder's constant rate factor (lower: better, larger)\n"
           "  --benchmark     play the whole show on the frame clock, unseen, as fast as it\n"
           "                  can, with no sound and writing nothing, and print frame times\n"
           "                  (update, draw, glFinish), the slowest moments and a verdict\n"
           "  --benchmark-json FILE  --benchmark, with the figures also written to FILE\n"
           "  --seed N        seed the random generator, so that two captures are identical\n"
           "  --help          show this text\n"
           "  --version       show the version\n";
}
