/*
 * Runs the player on whole shows in a hidden 320 x 240 window and checks what it drew, when it
 * stopped and what it freed. WatchedPlayer wraps Player: each update records the music position
 * and the wall-clock time, and each draw and unload calls a hook the test sets, so pixels and GL
 * names are read while the context is live. Packages come from the ShowFiles helpers or from
 * kEverythingShow packed through QXCFormat. The leak test compares Core::Countable::liveObjects
 * against a count taken after the registries are destroyed. The last tests run the zorvo tool as a
 * separate process and check its exit status and messages.
 */
#include "MusicFixtures.h"
#include "PlayerRun.h"
#include "RunTool.h"
#include "ShowFiles.h"
#include "TestFiles.h"
#include "efx/ImageEffect.h"
#include "efx/TextEffect.h"
#include "ImageFiles.h"
#include "core/QXCFormat.h"
#include "img/ImageRegistry.h"
#include "platform/Audio.h"
#include "player/Player.h"
#include "rend/Registries.h"
#include "tools/JsonFields.h"
#include <GL/glew.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

using namespace ShowFiles;
using TestFiles::runTool;
using TestFiles::shellQuote;

namespace {

// Half the 640 x 480 overlay space in each direction, so overlayPixel maps overlay point (160,
// 240) to window pixel (80, 119).
constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct Rgb {
    int r, g, b;
};

using WallClock = std::chrono::steady_clock;

// Seconds as a double; negative when to is earlier than from.
double secondsBetween(WallClock::time_point from, WallClock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// A player in a hidden window that counts its frames and looks at what it
// drew. With a time limit it gives up (timedOut) rather than hang the test.
class WatchedPlayer : public Player {
public:
    explicit WatchedPlayer(const std::string& package, bool watch = false) : Player(options(package, watch))
    {
        displaySettings.hidden = true;
    }

    // Records before calling Player::update, since that call may quit the player and close its
    // audio. The first call also fixes the start of the time limit.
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
        // The limit runs on wall-clock time from the first update, not on the music: with
        // timeLimit 3, an update 3.01 s after the first quits here and does not advance the show,
        // though updates still counts it.
        if (timeLimit > 0 && secondsBetween(firstUpdateAt, now) > timeLimit) {
            timedOut = true;
            quit();
            return;
        }
        Player::update(seconds);
    }
    // draws is incremented after Player::draw and before the hook, so afterDraw sees 1 on the
    // first frame; the tests count frames that way.
    void draw() override
    {
        Player::draw();
        ++draws;
        if (afterDraw)
            afterDraw();
    }
    // afterUnload runs once Player::unload has returned, still inside the window's teardown, so GL
    // can be asked whether the show's names were deleted.
    void unload() override
    {
        Player::unload();
        if (afterUnload)
            afterUnload();
    }

    // updates counts the quitting update too, while draws counts only frames that were drawn: a
    // track ending at once gives one update and no draw.
    int updates = 0;
    int draws = 0;
    // Music positions at the first and the latest update; -1 until an update has run.
    float firstUpdateTime = -1;
    float lastUpdateTime = -1;
    // Wall-clock times of the first and the latest update, for how long the show really played.
    WallClock::time_point firstUpdateAt{};
    WallClock::time_point lastUpdateAt{};
    double timeLimit = 0;  // seconds of updates; 0: none
    bool timedOut = false;
    std::function<void()> afterDraw;
    std::function<void()> afterUnload;

private:
    // A windowed 320 x 240 run of package; watch and loop both follow watch.
    static PlayerOptions options(const std::string& package, bool watch)
    {
        PlayerOptions o;
        o.package = package;
        o.watch = watch;
        // Watched shows reload in their frames: looping keeps a short
        // track from ending before the reloads are done.
        o.loop = watch;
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
    // GL rows count from the bottom and overlay y from the top: overlay y 0 reads row 239 and y
    // 240 reads row 119. It reads the current context, so the tests call it from afterDraw.
    glReadPixels(static_cast<int>(x * kWidth / 640), static_cast<int>(kHeight - 1 - y * kHeight / 480), 1, 1, GL_RGBA,
                 GL_UNSIGNED_BYTE, p);
    // Alpha is read but dropped.
    return {p[0], p[1], p[2]};
}

// Fixture for the show tests; TrackEnd derives from it to add the choice of audio driver.
class PlayerShow : public PlayerRunTest {
protected:
    void SetUp() override
    {
        PlayerRunTest::SetUp();
        registerClasses();
    }
};

// A red 640 x 480 background, the 200 x 200 picture textured with the image named wall at (160,
// 240), and blue HELLO text at (480, 240), all from 0 to end. The test expects the picture and the
// text over the background, which is added first.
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

// One of everything the player holds: music, a picture, a font, GLSL and ARB
// programs, a render target, a scratch texture, and effects that use them all.
const char* kEverythingShow = R"({"resources": [
  {"class": "Resource", "name": "music.ogg", "data": {"file": "music.ogg"}},
  {"class": "ImageResource", "name": "wall.png", "data": {"file": "wall.png"},
   "properties": [{"class": "StringProperty", "name": "Type", "value": "2D"},
                  {"class": "IntegerProperty", "name": "Format", "value": 8},
                  {"class": "StringProperty", "name": "Alias", "value": "wall"}]},
  {"class": "FontResource", "name": "sans.ttf", "data": {"file": "sans.ttf"},
   "properties": [{"class": "IntegerProperty", "name": "Height", "value": 24}]},
  {"class": "GLSLResource", "name": "posterize.glsl", "data": {"file": "posterize.glsl"}},
  {"class": "GLSLResource", "name": "blur.glsl", "data": {"file": "blur.glsl"}},
  {"class": "FragmentProgramResource", "name": "pixelate.fp", "data": {"file": "pixelate.fp"}},
  {"class": "RendResource", "textures": [
    {"class": "TextureImage", "filter": 1, "image": "wall"},
    {"class": "PBufferTexture", "filter": 1, "renderTarget": "scene", "width": 64, "height": 64, "mipmap": 0},
    {"class": "InternalTexture", "filter": 1, "name": "blurred", "width": 64, "height": 64, "format": 8}]},
  {"class": "TrackResource", "track": {"class": "Track", "endTime": 1, "children": [
    {"class": "RenderTargetEffect", "endTime": 1, "variables": {"RenderTarget": "scene", "ClearMask": 3}},
    {"class": "ImageEffect", "endTime": 1, "variables": {"Texture": "wall", "Width": 640, "Height": 480}},
    {"class": "TextEffect", "endTime": 1, "variables": {"Font": "sans.ttf", "Text": "free"}},
    {"class": "RenderTargetEffect", "endTime": 1, "variables": {"RenderTarget": "screen", "ClearMask": 0}},
    {"class": "BlurEffect", "endTime": 1, "variables": {"Source": "scene", "Destination": "blurred"}},
    {"class": "PosterizeEffect", "endTime": 1, "variables": {"Texture": "scene"}},
    {"class": "PixelateEffect", "endTime": 1, "variables": {"Texture": "blurred"}}]}}]})";

// Packs kEverythingShow with its files into `path`, and leaves its JSON
// text beside them as "everything.json".
void writeEverythingShow(const TestFiles::TempDir& dir, const std::string& path)
{
    // File names in the JSON resolve against dir, so the program sources, the font, two seconds of
    // a 440 Hz tune and a 2 x 2 image are copied or made there first.
    TestFiles::writeFile(dir.file("everything.json"), kEverythingShow);
    const std::string programs = std::string(ZORVO_SOURCE_DIR) + "/examples/programs/";
    for (const char* program : {"posterize.glsl", "blur.glsl", "pixelate.fp"})
        TestFiles::writeFile(dir.file(program), TestFiles::readFile(programs + program));
    TestFiles::writeFile(dir.file("sans.ttf"), TestFiles::readFile(fontPath()));
    const std::vector<uint8_t> music = musicResource("music.ogg", 2.0, 440)->dataBlock();
    TestFiles::writeFile(dir.file("music.ogg"), std::string(music.begin(), music.end()));
    // 16 bytes: 2 x 2 pixels of 4 channels, each 200.
    TestFiles::writeFile(dir.file("wall.png"), ImageFiles::encodePng(2, 2, 4, std::vector<uint8_t>(16, 200)));

    Ref<Core::QXCFormat> format(new Core::QXCFormat);
    // A JsonReader rooted at dir reads the text into the format's fields, and writing the format
    // gives the package bytes.
    Core::JsonReader(dir.path()).readFields(Core::Json::parse(kEverythingShow), *format);
    std::ostringstream bytes;
    format->write(bytes);
    TestFiles::writeFile(path, bytes.str());
    // The texture and shader registries are destroyed once the package is written, so the player
    // that loads it starts without them.
    Rend::TextureRegistry::destroyInstance();
    Rend::ShaderRegistry::destroyInstance();
}

} // namespace

TEST_F(PlayerShow, UnloadingFreesTheWholeShowEveryTime)
{
    if (!haveFont())
        GTEST_SKIP() << "no DejaVu font";
    const std::string path = dir.file("everything.qxc");
    writeEverythingShow(dir, path);
    // Destroyed before the baseline count, so objects these registries hold are not counted in
    // before.
    CreatorRegistry::destroyInstance();
    Img::ImageRegistry::destroyInstance();

    const int64_t before = Core::Countable::liveObjects();
    // Twenty whole load, draw and unload cycles; each must end at exactly the baseline count, so
    // even one object kept per round fails.
    for (int round = 0; round < 20; ++round) {
        WatchedPlayer player(path);
        GLuint glyphs = 0, picture = 0;
        bool drewTheShow = false;
        player.afterDraw = [&] {
            // The font's display lists start at listBase and are indexed by character, so listBase
            // + 'f' is the list for the f of the text "free".
            glyphs = Rend::FontRegistry::instance().fonts().front()->listBase();
            picture = Rend::TextureRegistry::instance().find("wall")->glName;
            drewTheShow = glIsList(glyphs + 'f') && glIsTexture(picture);
            // Quits at the first frame: one draw per round.
            player.quit();
        };
        // Still inside the window's teardown: the GL context exists.
        player.afterUnload = [&] {
            // These are the same names seen in the draw, and unloading must have deleted them.
            EXPECT_FALSE(glIsList(glyphs + 'f')) << "the font's display lists";
            EXPECT_FALSE(glIsTexture(picture)) << "the picture's texture";
        };
        player.run();
        // ASSERT stops the test at the first bad round and names it.
        ASSERT_TRUE(drewTheShow) << "round " << round;
        ASSERT_EQ(Core::Countable::liveObjects(), before) << "objects left after round " << round;
    }

    // Live reloads of the same show from its text: each frees the show it
    // replaces, also one that fails on a damaged font and brings the last
    // good show back from its bytes.
    const std::string text = dir.file("everything.json");
    const std::string font = TestFiles::readFile(dir.file("sans.ttf"));
    // Three watched runs from the JSON text, each with seven reloads: after draws 1, 3, 5 and 7
    // the good font is written and the reload succeeds; after draws 2, 4 and 6 the font is
    // damaged, the reload fails and the last good show comes back.
    for (int round = 0; round < 3; ++round) {
        WatchedPlayer player(text, true);
        GLuint glyphs = 0, picture = 0;
        int64_t loaded = 0;
        player.afterDraw = [&] {
            glyphs = Rend::FontRegistry::instance().fonts().front()->listBase();
            picture = Rend::TextureRegistry::instance().find("wall")->glName;
            EXPECT_TRUE(glIsList(glyphs + 'f') && glIsTexture(picture)) << "draw " << player.draws;
            // The count at the first frame is the reference, and every later frame must match it
            // after a good or a failed reload, so a reload that kept the show it replaced would
            // make the count grow.
            if (player.draws == 1)
                loaded = Core::Countable::liveObjects();
            EXPECT_EQ(Core::Countable::liveObjects(), loaded) << "objects alive at draw " << player.draws;
            if (player.draws == 8) {
                player.quit();
                return;
            }
            // A second on, so the watcher sees a change of the same size.
            const auto saved = std::filesystem::last_write_time(text) + std::chrono::seconds(1);
            const bool damage = player.draws % 2 == 0;
            TestFiles::writeFile(dir.file("sans.ttf"), damage ? std::string("damaged") : font);
            std::filesystem::last_write_time(dir.file("sans.ttf"), saved);
            std::filesystem::last_write_time(text, saved);
            // pollShow is called here so the reload happens within this draw, and showError is
            // checked right after it: it is empty exactly when the font was written good.
            player.pollShow();
            EXPECT_EQ(player.showError().empty(), !damage) << player.showError();
        };
        player.afterUnload = [&] {
            EXPECT_FALSE(glIsList(glyphs + 'f')) << "the font's display lists";
            EXPECT_FALSE(glIsTexture(picture)) << "the picture's texture";
        };
        player.run();
        // Exactly eight draws, because draw 8 quits before writing anything.
        ASSERT_EQ(player.draws, 8) << "reload round " << round;
        ASSERT_EQ(Core::Countable::liveObjects(), before) << "objects left after reload round " << round;
    }
}

TEST_F(PlayerShow, PlaysAPackageToTheEndOfItsTrack)
{
    if (!haveFont())
        GTEST_SKIP() << "no DejaVu font";
    std::vector<uint8_t> pixels;
    // Four green RGBA pixels for the 2 x 2 image.
    for (int i = 0; i < 4; ++i)
        pixels.insert(pixels.end(), {0, 255, 0, 255});
    const std::string path = dir.file("show.qxz");
    writePackage(path, {musicResource("music.ogg", 2.0, 440), imageResource("wall.png", "wall", 2, 2, pixels),
                        rendererResource({"wall"}), fontResource("sans.ttf", 32), trackResource(pictureTrack(0.5f))});

    WatchedPlayer player(path);
    Rgb background{}, picture{}, outside{};
    int blueText = 0;
    player.afterDraw = [&] {
        // Only the second frame is sampled.
        if (player.draws != 2)
            return;
        // (600, 50) falls on the background alone; (160, 100) is 140 units above the picture's
        // Position and is expected red like the background.
        background = overlayPixel(600, 50);
        picture = overlayPixel(160, 240);
        outside = overlayPixel(160, 100);
        // 80 x 20 samples at every other point around the text's Position of (480, 240); more than
        // five strongly blue ones count as text drawn.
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
    // A track from 0 to 0 ends at the first update, before any draw.
    writePackage(path, {trackResource(node<EFX::Track>("track", 0, 0))});
    WatchedPlayer player(path);
    player.run();
    EXPECT_EQ(player.updates, 1);
    EXPECT_EQ(player.draws, 0);
}

TEST_F(PlayerShow, PackageWithoutTrackQuitsAtTheFirstUpdate)
{
    const std::string path = dir.file("empty.qxc");
    // Music alone: with no track the player quits at the first update and track() stays null.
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
    // setenv with overwrite 1 replaces any value and stays set for the rest of the process; it
    // runs before the test builds its player.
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
        // Three frames off 44100 a second is about 68 µs short of the full second.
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
        // Each case rewrites end.qxc with a new track from start to end, plus the music when the
        // case asks for it.
        std::vector<Ref<Core::Resource>> package = {trackResource(node<EFX::Track>("track", c.start, c.end))};
        if (c.music) {
            std::vector<float> tune = MusicFixtures::sine(440, 1.0, 44100, 0.5f);
            tune.resize(tune.size() - c.missingFrames);
            package.push_back(MusicFixtures::resource("music.ogg", MusicFixtures::encode(tune, 44100, MusicFixtures::Codec::Ogg)));
        }
        const std::string path = dir.file("end.qxc");
        writePackage(path, package);
        // The expected wall-clock playing time: the seek case from 0.5 to 1.0 plays 0.5 s and gets
        // a limit of 2.5 s.
        const double length = c.end - c.start;
        WatchedPlayer player(path);
        player.timeLimit = length + 2.0;
        player.run();

        EXPECT_FALSE(player.timedOut) << "still playing " << player.lastUpdateTime << " s into the show";
        // Read just before the quitting update reads the clock itself, so a hair early.
        EXPECT_GE(player.lastUpdateTime, c.end - 0.005f);
        EXPECT_LT(player.lastUpdateTime, c.end + 0.1f);
        // The first update's music position is the track's start, even when that start, 1.25 s,
        // lies past the end of one second of music.
        EXPECT_NEAR(player.firstUpdateTime, c.start, 0.05);
        // The device's start-up latency plus a frame or two, with room for a
        // loaded machine.
        const double played = secondsBetween(player.firstUpdateAt, player.lastUpdateAt);
        // For the 0.75 s case this means more than 0.69 s and less than 1.0 s of wall time between
        // the first and the last update.
        EXPECT_GT(played, length - 0.06);
        EXPECT_LT(played, length + 0.25);
        // Classes are registered again before the next case writes its package.
        registerClasses();
    }
}

// The two driver values give the test names SdlDummy and Silent.
INSTANTIATE_TEST_SUITE_P(Outputs, TrackEnd, ::testing::Values("dummy", "zorvo-no-such-driver"),
                         [](const auto& info) { return std::string(info.param) == "dummy" ? "SdlDummy" : "Silent"; });

TEST_F(PlayerShow, PlainPackageIsPreferredToTheCompressedOne)
{
    // The working directory is shared by the whole process, so it is saved and restored around the
    // chdir into the temporary folder.
    char previous[4096];
    ASSERT_TRUE(getcwd(previous, sizeof(previous)));
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    // With no name and neither file present the answer is demo.qxz; an empty demo.qxc is enough to
    // be chosen over it; a name that is given comes back unchanged.
    EXPECT_EQ(Player::choosePackage(""), "demo.qxz");
    TestFiles::writeFile("demo.qxc", "");
    EXPECT_EQ(Player::choosePackage(""), "demo.qxc");
    EXPECT_EQ(Player::choosePackage("named.qxz"), "named.qxz");
    ASSERT_EQ(chdir(previous), 0);
}

TEST_F(PlayerShow, FatalErrorsAreShownWithTheirClassAndStatusOne)
{
    std::string broken = packageBytes({trackResource(node<EFX::Track>("track", 0, 1))});
    // Overwrites the byte just after the first "EFX " in the bytes; the run must then report an
    // unsupported effect resource version.
    broken[broken.find("EFX ") + 4] = 0x11;
    TestFiles::writeFile(dir.file("broken.qxc"), broken);
    const std::string whole = packageBytes({trackResource(node<EFX::Track>("track", 0, 1))});
    // Three bytes short, so reading ends inside the only resource, track.efx.
    TestFiles::writeFile(dir.file("short.qxc"), whole.substr(0, whole.size() - 3));
    // The parent of a file in dir is dir itself.
    const std::string folder = std::filesystem::path(dir.file("x")).parent_path().string();

    // In a folder with neither demo.qxc nor demo.qxz.
    char previous[4096];
    ASSERT_TRUE(getcwd(previous, sizeof(previous)));
    ASSERT_EQ(chdir(folder.c_str()), 0);
    struct Case { std::string arguments; std::string err; };
    const Case cases[] = {
        {"", "std::runtime_error: Unable to open QXZ file (neither demo.qxc nor demo.qxz in " + folder + ")\n"},
        {shellQuote(dir.file("missing.qxz")), "std::runtime_error: Unable to open QXZ file (no missing.qxz in " + folder + ")\n"},
        {shellQuote(dir.file("missing.qxc")), "std::runtime_error: Unable to open QXC file (no missing.qxc in " + folder + ")\n"},
        {shellQuote(dir.file("broken.qxc")), "std::runtime_error: unsupported effect resource version\n"},
        {shellQuote(dir.file("short.qxc")),
         "std::runtime_error: Unexpected end of file (reading resource 1 of 1, \"track.efx\")\n"},
    };
    for (const Case& c : cases) {
        // Each run is a separate zorvo process started in this folder, and must end with status 1
        // and the exception's class and message on standard error.
        auto result = runTool("zorvo", "--window --size 160x120 " + c.arguments);
        EXPECT_EQ(result.status, 1) << c.arguments;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    }
    ASSERT_EQ(chdir(previous), 0);
}

TEST_F(PlayerShow, CommandLine)
{
    auto help = runTool("zorvo", "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: zorvo"), std::string::npos);
    auto version = runTool("zorvo", "--version");
    EXPECT_EQ(version.status, 0);
    // rfind from position 0 matches only at the start, so the output must begin with "zorvo ".
    EXPECT_EQ(version.out.rfind("zorvo ", 0), 0u);
    // --size 12 is refused with status 2 and a message that names the option.
    auto wrong = runTool("zorvo", "--size 12");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("--size"), std::string::npos);
    // The show's JSON is not a package: one line says what to do with it.
    TestFiles::writeFile(dir.file("show.json"), "{}");
    auto json = runTool("zorvo", "--window " + shellQuote(dir.file("show.json")));
    EXPECT_EQ(json.status, 2);
    const std::string jsonSays = dir.file("show.json") + " is a show's JSON text, not a package: play it with zorvo --watch " +
                                 dir.file("show.json") + ", or pack it with zorvo-pack " + dir.file("show.json") +
                                 " -o demo.qxc\n";
    // The whole message, prefixed with zorvo:, must start standard error.
    EXPECT_EQ(json.err.rfind("zorvo: " + jsonSays, 0), 0u) << json.err;

    const std::string path = dir.file("quick.qxc");
    // A 0.2 s track ends on its own, so the run ends with status 0.
    writePackage(path, {trackResource(node<EFX::Track>("track", 0, 0.2f))});
    auto played = runTool("zorvo", "--window --size 160x120 " + shellQuote(path));
    EXPECT_EQ(played.status, 0) << played.err;
}
