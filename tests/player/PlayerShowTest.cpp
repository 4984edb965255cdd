#include "MusicFixtures.h"
#include "PlayerRun.h"
#include "RunTool.h"
#include "ShowFiles.h"
#include "TestFiles.h"
#include "efx/ImageEffect.h"
#include "efx/TextEffect.h"
#include "platform/Audio.h"
#include "player/Player.h"
#include <GL/glew.h>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace ShowFiles;
using TestFiles::runTool;
using TestFiles::shellQuote;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct Rgb {
    int r, g, b;
};

using WallClock = std::chrono::steady_clock;

double secondsBetween(WallClock::time_point from, WallClock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// A player in a hidden window that counts its frames and looks at what it
// drew. With a time limit it gives up (timedOut) rather than hang the test.
class WatchedPlayer : public Player {
public:
    explicit WatchedPlayer(const std::string& package) : Player(options(package)) { displaySettings.hidden = true; }

    void update(float seconds) override
    {
        const WallClock::time_point now = WallClock::now();
        if (updates == 0) {
            firstUpdateAt = now;
            firstUpdateTime = Audio::musicPosition();
        }
        ++updates;
        lastUpdateAt = now;
        lastUpdateTime = Audio::musicPosition(); // before a quit closes the audio
        if (timeLimit > 0 && secondsBetween(firstUpdateAt, now) > timeLimit) {
            timedOut = true;
            quit();
            return;
        }
        Player::update(seconds);
    }
    void draw() override
    {
        Player::draw();
        ++draws;
        if (afterDraw)
            afterDraw();
    }

    int updates = 0;
    int draws = 0;
    float firstUpdateTime = -1;
    float lastUpdateTime = -1;
    WallClock::time_point firstUpdateAt{};
    WallClock::time_point lastUpdateAt{};
    double timeLimit = 0;  // seconds of updates; 0: none
    bool timedOut = false;
    std::function<void()> afterDraw;

private:
    static PlayerOptions options(const std::string& package)
    {
        PlayerOptions o;
        o.package = package;
        o.fullscreen = false;
        o.width = kWidth;
        o.height = kHeight;
        return o;
    }
};

// The window pixel under overlay point (x, y) of the 640 x 480 space.
Rgb overlayPixel(float x, float y)
{
    unsigned char p[4] = {};
    glReadPixels(static_cast<int>(x * kWidth / 640), static_cast<int>(kHeight - 1 - y * kHeight / 480), 1, 1, GL_RGBA,
                 GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

class PlayerShow : public PlayerRunTest {
protected:
    void SetUp() override
    {
        PlayerRunTest::SetUp();
        registerClasses();
    }
};

Ref<EFX::Track> pictureTrack(float end)
{
    Ref<EFX::Track> track = node<EFX::Track>("track", 0, end);
    Ref<EFX::ImageEffect> background = node<EFX::ImageEffect>("background", 0, end);
    set<Core::Vector4Variable>(*background, "Color", Core::Vector4Value(1, 0, 0, 1));
    set<Core::IntegerVariable>(*background, "Width", 640);
    set<Core::IntegerVariable>(*background, "Height", 480);
    Ref<EFX::ImageEffect> picture = node<EFX::ImageEffect>("picture", 0, end);
    set<Core::StringVariable>(*picture, "Texture", std::string("wall"));
    set<Core::Vector2Variable>(*picture, "Position", Core::Vector2Value(160, 240));
    set<Core::IntegerVariable>(*picture, "Width", 200);
    set<Core::IntegerVariable>(*picture, "Height", 200);
    Ref<EFX::TextEffect> text = node<EFX::TextEffect>("title", 0, end);
    set<Core::StringVariable>(*text, "Font", std::string("sans.ttf"));
    set<Core::StringVariable>(*text, "Text", std::string("HELLO"));
    set<Core::Vector4Variable>(*text, "Color", Core::Vector4Value(0, 0, 1, 1));
    set<Core::Vector2Variable>(*text, "Position", Core::Vector2Value(480, 240));
    track->addChild(background);
    track->addChild(picture);
    track->addChild(text);
    return track;
}

} // namespace

TEST_F(PlayerShow, PlaysAPackageToTheEndOfItsTrack)
{
    if (!haveFont())
        GTEST_SKIP() << "no DejaVu font";
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 4; ++i)
        pixels.insert(pixels.end(), {0, 255, 0, 255});
    const std::string path = dir.file("show.qxz");
    writePackage(path, {musicResource("music.ogg", 2.0, 440), imageResource("wall.png", "wall", 2, 2, pixels),
                        rendererResource({"wall"}), fontResource("sans.ttf", 32), trackResource(pictureTrack(0.5f))});

    WatchedPlayer player(path);
    Rgb background{}, picture{}, outside{};
    int blueText = 0;
    player.afterDraw = [&] {
        if (player.draws != 2)
            return;
        background = overlayPixel(600, 50);
        picture = overlayPixel(160, 240);
        outside = overlayPixel(160, 100);
        for (int x = 400; x < 560; x += 2)
            for (int y = 220; y < 260; y += 2) {
                Rgb p = overlayPixel(static_cast<float>(x), static_cast<float>(y));
                blueText += p.b > 200 && p.r < 60;
            }
    };
    player.run();

    // Read just before the quitting update reads the clock itself, so a hair early.
    EXPECT_GE(player.lastUpdateTime, 0.49f) << "quits only when the music reaches the track's end";
    EXPECT_LT(player.lastUpdateTime, 0.8f);
    EXPECT_EQ(player.draws, player.updates - 1) << "no draw after the quitting update";
    EXPECT_EQ(background.r, 255);
    EXPECT_EQ(background.g, 0);
    EXPECT_EQ(picture.g, 255) << "textured picture";
    EXPECT_EQ(picture.r, 0);
    EXPECT_EQ(outside.r, 255);
    EXPECT_GT(blueText, 5) << "the text's pixels";
}

TEST_F(PlayerShow, TrackEndingAtZeroQuitsAtTheFirstUpdate)
{
    const std::string path = dir.file("short.qxc");
    writePackage(path, {trackResource(node<EFX::Track>("track", 0, 0))});
    WatchedPlayer player(path);
    player.run();
    EXPECT_EQ(player.updates, 1);
    EXPECT_EQ(player.draws, 0);
}

TEST_F(PlayerShow, PackageWithoutTrackQuitsAtTheFirstUpdate)
{
    const std::string path = dir.file("empty.qxc");
    writePackage(path, {musicResource("music.ogg", 0.5, 440)});
    WatchedPlayer player(path);
    player.run();
    EXPECT_EQ(player.updates, 1);
    EXPECT_EQ(player.track(), nullptr);
}

// The player through SDL's "dummy" sound driver, or through the silent output
// that stands in when SDL has no device at all.
class TrackEnd : public PlayerShow, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        PlayerShow::SetUp();
        setenv("SDL_AUDIODRIVER", GetParam(), 1);
    }
};

TEST_P(TrackEnd, TheShowEndsWithItsTrackWhereverTheMusicEnds)
{
    struct Case {
        const char* what;
        bool music;        // one second of it
        int missingFrames; // cut off the music's end
        float start, end;  // the track's
    } cases[] = {
        {"before the music's end", true, 0, 0, 0.75f},
        {"at the music's end", true, 0, 0, 1.0f},
        {"after the music's end", true, 0, 0, 1.25f},
        {"at the end of music a few samples short", true, 3, 0, 1.0f},
        {"at the music's end, started by a seek into it", true, 0, 0.5f, 1.0f},
        {"after the music, started by a seek past its end", true, 0, 1.25f, 1.5f},
        {"without music", false, 0, 0, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Ref<Core::Resource>> package = {trackResource(node<EFX::Track>("track", c.start, c.end))};
        if (c.music) {
            std::vector<float> tune = MusicFixtures::sine(440, 1.0, 44100, 0.5f);
            tune.resize(tune.size() - c.missingFrames);
            package.push_back(MusicFixtures::resource("music.ogg", MusicFixtures::encode(tune, 44100, MusicFixtures::Codec::Ogg)));
        }
        const std::string path = dir.file("end.qxc");
        writePackage(path, package);
        const double length = c.end - c.start;
        WatchedPlayer player(path);
        player.timeLimit = length + 2.0;
        player.run();

        EXPECT_FALSE(player.timedOut) << "still playing " << player.lastUpdateTime << " s into the show";
        // Read just before the quitting update reads the clock itself, so a hair early.
        EXPECT_GE(player.lastUpdateTime, c.end - 0.005f);
        EXPECT_LT(player.lastUpdateTime, c.end + 0.1f);
        EXPECT_NEAR(player.firstUpdateTime, c.start, 0.05);
        // The device's start-up latency plus a frame or two, with room for a
        // loaded machine.
        const double played = secondsBetween(player.firstUpdateAt, player.lastUpdateAt);
        EXPECT_GT(played, length - 0.06);
        EXPECT_LT(played, length + 0.25);
        registerClasses();
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, TrackEnd, ::testing::Values("dummy", "zorvo-no-such-driver"),
                         [](const auto& info) { return std::string(info.param) == "dummy" ? "SdlDummy" : "Silent"; });

TEST_F(PlayerShow, PlainPackageIsPreferredToTheCompressedOne)
{
    char previous[4096];
    ASSERT_TRUE(getcwd(previous, sizeof(previous)));
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    EXPECT_EQ(Player::choosePackage(""), "demo.qxz");
    TestFiles::writeFile("demo.qxc", "");
    EXPECT_EQ(Player::choosePackage(""), "demo.qxc");
    EXPECT_EQ(Player::choosePackage("named.qxz"), "named.qxz");
    ASSERT_EQ(chdir(previous), 0);
}

TEST_F(PlayerShow, FatalErrorsAreShownWithTheirClassAndStatusOne)
{
    std::string broken = packageBytes({trackResource(node<EFX::Track>("track", 0, 1))});
    broken[broken.find("EFX ") + 4] = 0x11;
    TestFiles::writeFile(dir.file("broken.qxc"), broken);

    struct Case { std::string package; std::string err; };
    const Case cases[] = {
        {dir.file("missing.qxz"), "std::runtime_error: Unable to open QXZ file\n"},
        {dir.file("missing.qxc"), "std::runtime_error: Unable to open QXC file\n"},
        {dir.file("broken.qxc"), "std::runtime_error: unsupported effect resource version\n"},
    };
    for (const Case& c : cases) {
        auto result = runTool("zorvo", "--window --size 160x120 " + shellQuote(c.package));
        EXPECT_EQ(result.status, 1) << c.package;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    }
}

TEST_F(PlayerShow, CommandLine)
{
    auto help = runTool("zorvo", "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: zorvo"), std::string::npos);
    auto version = runTool("zorvo", "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("zorvo ", 0), 0u);
    auto wrong = runTool("zorvo", "--size 12");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("--size"), std::string::npos);

    const std::string path = dir.file("quick.qxc");
    writePackage(path, {trackResource(node<EFX::Track>("track", 0, 0.2f))});
    auto played = runTool("zorvo", "--window --size 160x120 " + shellQuote(path));
    EXPECT_EQ(played.status, 0) << played.err;
}
