/*
 * Tests parsePlayerOptions by handing it argument vectors and checking the PlayerOptions it fills
 * in or the error it reports. The defaults, the window size and the package name are checked
 * first. After that, a list of malformed inputs must be refused, a table of settings must each set
 * their fields, and a table of bad settings must each produce a given message. Every case starts
 * from a fresh PlayerOptions and error string, so no case depends on another.
 */
#include "player/PlayerOptions.h"
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {
// args is taken by value, so adding the program name as argv[0] leaves the caller's list
// untouched. data() yields the const char** that the argv-style parser expects.
bool parse(std::vector<const char*> args, PlayerOptions& options, std::string& error)
{
    args.insert(args.begin(), "zorvo");
    return parsePlayerOptions(static_cast<int>(args.size()), args.data(), options, error);
}
} // namespace

TEST(PlayerOptions, DefaultsMatchThePlainPlayer)
{
    PlayerOptions options;
    std::string error;
    // No arguments at all is valid: no package, fullscreen, and an 800 x 600 size.
    ASSERT_TRUE(parse({}, options, error));
    EXPECT_TRUE(options.package.empty());
    EXPECT_TRUE(options.fullscreen);
    EXPECT_EQ(options.width, 800);
    EXPECT_EQ(options.height, 600);
}

TEST(PlayerOptions, WindowSizeAndPackage)
{
    PlayerOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--window", "--size", "1280x720", "show.qxz"}, options, error)) << error;
    EXPECT_FALSE(options.fullscreen);
    EXPECT_EQ(options.width, 1280);
    EXPECT_EQ(options.height, 720);
    EXPECT_EQ(options.package, "show.qxz");
}

TEST(PlayerOptions, MistakesAreRefused)
{
    // Covers a --size with no value, with one side missing, with a zero side, with a third part or
    // with a negative side; an unknown option; and two package names.
    const std::vector<std::vector<const char*>> cases = {
        {"--size"}, {"--size", "800"}, {"--size", "0x600"}, {"--size", "800x"}, {"--size", "x600"},
        {"--size", "800x600x2"}, {"--size", "-5x600"}, {"--fast"}, {"a.qxc", "b.qxc"},
    };
    for (const auto& args : cases) {
        PlayerOptions options;
        std::string error;
        // args.back() identifies the failing case in the test output.
        EXPECT_FALSE(parse(args, options, error)) << args.back();
        EXPECT_FALSE(error.empty());
    }
}

TEST(PlayerOptions, SettingsTable)
{
    struct Case {
        std::vector<const char*> args;
        std::function<bool(const PlayerOptions&)> holds;
    };
    // Each predicate checks only the fields its arguments should set. --benchmark-json also turns
    // on benchmark, and the package name may follow --watch as an ordinary argument. start and end
    // test as unset when not given, while "--start 0" still counts as given.
    const std::vector<Case> cases = {
        {{"--aspect", "4:3"}, [](const PlayerOptions& o) { return o.aspectWidth == 4 && o.aspectHeight == 3; }},
        {{"--aspect", "1920:1080"}, [](const PlayerOptions& o) { return o.aspectWidth == 1920; }},
        {{"--display", "1"}, [](const PlayerOptions& o) { return o.display == 1; }},
        {{"--novsync"}, [](const PlayerOptions& o) { return !o.vsync; }},
        {{"--loop"}, [](const PlayerOptions& o) { return o.loop; }},
        {{"--rehearse"}, [](const PlayerOptions& o) { return o.rehearse; }},
        {{"--verbose"}, [](const PlayerOptions& o) { return o.verbose; }},
        {{"--watch", "show.json"}, [](const PlayerOptions& o) { return o.watch && o.package == "show.json" && !o.allowOutside; }},
        {{"--watch", "--allow-outside", "show.json"}, [](const PlayerOptions& o) { return o.watch && o.allowOutside; }},
        {{"--start", "12.5"}, [](const PlayerOptions& o) { return o.start == 12.5 && !o.end; }},
        {{"--end", "30"}, [](const PlayerOptions& o) { return o.end == 30.0 && !o.start; }},
        {{"--start", "0", "--end", "0.5", "--capture", "out"},
         [](const PlayerOptions& o) { return o.start == 0.0 && o.end == 0.5 && o.capture == "out"; }},
        {{"--benchmark"}, [](const PlayerOptions& o) { return o.benchmark && o.benchmarkJson.empty(); }},
        {{"--benchmark-json", "f.json"}, [](const PlayerOptions& o) { return o.benchmark && o.benchmarkJson == "f.json"; }},
        {{"--capture", "a.mp4", "--preset", "medium", "--crf", "18"},
         [](const PlayerOptions& o) { return o.preset == "medium" && o.crf == 18; }},
        {{"--capture", "a.webm", "--crf", "30"}, [](const PlayerOptions& o) { return o.crf == 30; }},
        // A folder for PNG frames: a name without an extension, or one ending in "/".
        {{"--capture", "shots.v2/"}, [](const PlayerOptions& o) { return o.capture == "shots.v2/"; }},
        {{}, [](const PlayerOptions& o) {
             // With no arguments: crf is -1, aspectWidth and display are 0, vsync is on, and every
             // mode flag is off.
             return !o.benchmark && o.preset.empty() && o.crf == -1 && o.aspectWidth == 0 && o.display == 0 && o.vsync && !o.loop && !o.rehearse && !o.verbose &&
                    !o.start && !o.end && !o.watch;
         }},
    };
    for (const Case& c : cases) {
        PlayerOptions options;
        std::string error;
        // ASSERT stops the test at the first case that fails to parse, and the error text explains
        // why.
        ASSERT_TRUE(parse(c.args, options, error)) << error;
        EXPECT_TRUE(c.holds(options)) << (c.args.empty() ? "defaults" : c.args.front());
    }
}

TEST(PlayerOptions, BadSettingsSayWhatIsWrong)
{
    // The text only has to contain each message, so the full error may add more, such as an
    // example. --start 10 --end 10 is refused, so the end must lie strictly after the start. --crf
    // 64 is refused where 18 and 30 pass. --preset and --crf depend on the kind of capture, and an
    // unsupported extension is named back exactly as given, for example .GIF.
    const std::vector<std::pair<std::vector<const char*>, const char*>> cases = {
        {{"--aspect"}, "--aspect needs WIDTH:HEIGHT"},
        {{"--aspect", "4x3"}, "--aspect needs WIDTH:HEIGHT"},
        {{"--aspect", "0:3"}, "--aspect needs WIDTH:HEIGHT"},
        {{"--aspect", "4:"}, "--aspect needs WIDTH:HEIGHT"},
        {{"--display", "-1"}, "--display needs a monitor number"},
        {{"--display", "two"}, "--display needs a monitor number"},
        {{"--start", "-2"}, "--start needs a time in seconds"},
        {{"--start", "nan"}, "--start needs a time in seconds"},
        {{"--end", "5s"}, "--end needs a time in seconds"},
        {{"--end"}, "--end needs a time in seconds"},
        {{"--start", "10", "--end", "10"}, "--end must come after --start"},
        {{"--loop", "--capture", "out.mp4"}, "--loop cannot be used with --capture"},
        {{"--loop", "--benchmark"}, "--loop cannot be used with --benchmark"},
        {{"--benchmark", "--capture", "out.mp4"}, "--benchmark cannot be used with --capture"},
        {{"--benchmark-json"}, "--benchmark-json needs a file name"},
        {{"--capture", "a.mp4", "--preset", "quick"}, "--preset needs a libx264 preset"},
        {{"--capture", "a.webm", "--preset", "fast"}, "--preset applies to .mp4 and .mkv captures"},
        {{"--capture", "frames", "--preset", "fast"}, "--preset applies to .mp4 and .mkv captures"},
        {{"--capture", "frames", "--crf", "20"}, "--crf applies to video captures"},
        {{"--capture", "a.mp4", "--crf", "64"}, "--crf needs a number"},
        {{"--capture", "x.avi"}, "--capture cannot write .avi files: give a .mp4, .mkv or .webm file"},
        {{"--capture", "out/clip.GIF"}, "--capture cannot write .GIF files"},
        {{"--watch"}, "--watch needs the show's JSON file"},
        {{"--allow-outside", "demo.qxc"}, "--allow-outside goes with --watch"},
        {{"--watch", "show.json", "--capture", "out.mp4"}, "--watch cannot be used with --capture"},
    };
    for (const auto& [args, message] : cases) {
        PlayerOptions options;
        std::string error;
        EXPECT_FALSE(parse(args, options, error)) << message;
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}
