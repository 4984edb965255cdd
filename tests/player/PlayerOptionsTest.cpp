#include "player/PlayerOptions.h"
#include <gtest/gtest.h>
#include <vector>

namespace {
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
    const std::vector<std::vector<const char*>> cases = {
        {"--size"}, {"--size", "800"}, {"--size", "0x600"}, {"--size", "800x"}, {"--size", "x600"},
        {"--size", "800x600x2"}, {"--size", "-5x600"}, {"--fast"}, {"a.qxc", "b.qxc"},
    };
    for (const auto& args : cases) {
        PlayerOptions options;
        std::string error;
        EXPECT_FALSE(parse(args, options, error)) << args.back();
        EXPECT_FALSE(error.empty());
    }
}
