/*
 * Drives the Player in-process through ScriptedPlayer to test rehearsal mode: pausing, seeking
 * with keys, the overlay, and that the keys do nothing without --rehearse. Those tests share a
 * show from rehearsalShow: eight seconds at 120 BPM, started at 1 s in a 64 x 48 window. Their
 * scripts use Audio::musicPosition() as the show clock. The remaining tests run the zorvo tool as
 * a child process. They check --aspect letterboxing in captured frames, that the sound library
 * prints nothing on standard error, the status and message for a bad option, and how playing,
 * capture and benchmark behave with no display.
 */
#include "ImageFiles.h"
#include "PlayerRun.h"
#include "RunTool.h"
#include "ShowFiles.h"
#include "TestFiles.h"
#include "efx/ImageEffect.h"
#include "platform/Audio.h"
#include "player/Player.h"
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

using namespace ShowFiles;
using TestFiles::runTool;
using TestFiles::shellQuote;

namespace {

// Key codes handed to ScriptedPlayer::press for the seek steps below.
constexpr int kLeft = 276;
constexpr int kRight = 275;
constexpr int kHome = 278;
// One frame at 60 fps. It is the tolerance allowed for where a seek lands.
constexpr float kFrame = 1.0f / 60;

using WallClock = std::chrono::steady_clock;

// A player in a hidden window whose every update first runs `script`, which
// reads the clock and presses keys through the application hooks. The
// script returns false to end the show.
class ScriptedPlayer : public Player {
public:
    // The window is hidden so the in-process tests open nothing visible.
    explicit ScriptedPlayer(const PlayerOptions& options) : Player(options) { displaySettings.hidden = true; }

    // The script runs before Player::update, so keys it presses are handled by this same update.
    // When the script returns false, the player quits and this update is skipped.
    void update(float seconds) override
    {
        ++updates;
        if (script && !script(Audio::musicPosition())) {
            quit();
            return;
        }
        Player::update(seconds);
    }

    // Sends a key the way the hooks receive a real one: pressed, then the stroke with shift and
    // function-key state, then released.
    void press(int code, bool shift = false, int functionKey = 0)
    {
        Rend::KeyStroke stroke;
        stroke.code = code;
        stroke.shift = shift;
        stroke.functionKey = functionKey;
        keyPressed(code);
        keyStroke(stroke);
        keyReleased(code);
    }

    int updates = 0;
    std::function<bool(float)> script;
};

class PlayerSettings : public PlayerRunTest {
protected:
    void SetUp() override
    {
        PlayerRunTest::SetUp();
        registerClasses();
    }

    // Eight seconds of music and a track as long, at 120 beats per minute
    // (a bar is 2 s).
    PlayerOptions rehearsalShow()
    {
        // The track runs from 0 to 8 s, as long as the music, so seeks of up to 5 s from near 1 s
        // stay inside the show.
        Ref<EFX::Track> track = node<EFX::Track>("track", 0, 8);
        set<Core::IntegerVariable>(*track, "BPM", 120);
        track->addChild(node<EFX::ImageEffect>("sky", 0, 8));
        const std::string path = dir.file("rehearsal.qxc");
        std::vector<Ref<Core::Resource>> resources = {musicResource("music.ogg", 8.0, 440), trackResource(track)};
        // With a font the overlay is drawn; without one it goes to standard error.
        if (haveFont())
            resources.push_back(fontResource("sans.ttf", 24));
        writePackage(path, resources);
        PlayerOptions options;
        options.package = path;
        options.fullscreen = false;
        options.width = 64;
        options.height = 48;
        options.rehearse = true;
        // --start 1.0 is the position that the Home key and the plain Left key return to in the
        // seek test.
        options.start = 1.0;
        return options;
    }
};

double secondsSince(WallClock::time_point from)
{
    return std::chrono::duration<double>(WallClock::now() - from).count();
}

} // namespace

TEST_F(PlayerSettings, PauseHoldsTheClockUntilResumed)
{
    ScriptedPlayer player(rehearsalShow());
    float pausedAt = -1, worstDrift = 0, afterResume = -1;
    WallClock::time_point since{};
    enum { Playing, Paused, Resumed } phase = Playing;
    // A three-phase script. At update 5 it presses Space and records the clock. While paused it
    // records the largest drift from that reading, and after 0.3 s of wall time it presses Space
    // again. A further 0.3 s later it records the clock and ends the show.
    player.script = [&](float now) {
        if (phase == Playing && player.updates == 5) {
            player.press(' ');
            pausedAt = Audio::musicPosition();
            since = WallClock::now();
            phase = Paused;
        } else if (phase == Paused) {
            // Drift is compared exactly: a paused clock must return the very same position.
            worstDrift = std::max(worstDrift, std::abs(now - pausedAt));
            if (secondsSince(since) > 0.3) {
                player.press(' ');
                since = WallClock::now();
                phase = Resumed;
            }
        } else if (phase == Resumed && secondsSince(since) > 0.3) {
            afterResume = now;
            return false;
        }
        return true;
    };
    player.run();
    EXPECT_EQ(worstDrift, 0.0f) << "the clock moved while paused";
    // After resuming, the clock should run about 0.3 s past pausedAt. The window of 0.15 to 0.6 s
    // allows for timing noise but rules out a clock that kept running through the pause.
    EXPECT_GT(afterResume - pausedAt, 0.15f) << "runs again after the second Space";
    EXPECT_LT(afterResume - pausedAt, 0.6f) << "resumes where it stopped";
}

// Each key lands the clock where it says, within one frame, on the very
// next update: 5 s forward, a bar (2 s at 120 BPM) back, back to --start.
TEST_F(PlayerSettings, SeeksLandWithinOneFrame)
{
    ScriptedPlayer player(rehearsalShow());
    struct Step {
        int key;
        bool shift;
        float offset;     // from the position when pressed; NAN: absolute
        float absolute;
    } steps[] = {{kRight, false, 5.0f, 0}, {kLeft, true, -2.0f, 0}, {kHome, false, NAN, 1.0f}, {kLeft, false, NAN, 1.0f}};
    std::vector<std::pair<float, float>> expectedAndGot;
    size_t step = 0;
    float expected = -1;
    player.script = [&](float now) {
        // The expected value is set when a key is pressed and checked on the following script
        // call, that is, on the next update.
        if (expected >= 0) {
            expectedAndGot.push_back({expected, now});
            expected = -1;
        }
        // A key is pressed only on every fourth update, so each seek is read back before the next
        // one.
        if (player.updates % 4 != 0)
            return true;
        if (step == std::size(steps))
            return false;
        const Step& s = steps[step++];
        // Relative targets are taken from the clock just before the press.
        expected = std::isnan(s.offset) ? s.absolute : Audio::musicPosition() + s.offset;
        player.press(s.key, s.shift);
        return true;
    };
    player.run();
    ASSERT_EQ(expectedAndGot.size(), std::size(steps));
    for (const auto& [want, got] : expectedAndGot)
        EXPECT_NEAR(got, want, kFrame) << "a seek to " << want;
    ASSERT_NE(player.rehearsal(), nullptr);
    EXPECT_FLOAT_EQ(player.rehearsal()->barSeconds(), 2.0f);
}

TEST_F(PlayerSettings, OverlayAndKeyListToggleAndNameTheActiveEffects)
{
    ScriptedPlayer player(rehearsalShow());
    std::string overlay;
    bool shownBoth = false;
    player.script = [&](float now) {
        // On update 3 it presses 'f' and function key 1, then reads both toggles and the overlay
        // text before ending.
        if (player.updates == 3) {
            player.press('f');
            player.press(0, false, 1);
            shownBoth = player.rehearsal()->overlayShown() && player.rehearsal()->keysShown();
            overlay = player.rehearsal()->overlayText(now);
            return false;
        }
        return true;
    };
    player.run();
    EXPECT_TRUE(shownBoth);
    EXPECT_NE(overlay.find("fps"), std::string::npos) << overlay;
    EXPECT_NE(overlay.find("active: sky"), std::string::npos) << overlay;
}

TEST_F(PlayerSettings, WithoutRehearseTheKeysDoNothing)
{
    PlayerOptions options = rehearsalShow();
    // The same show without --rehearse: no rehearsal object exists, and Space and Right must not
    // pause the clock or move it.
    options.rehearse = false;
    ScriptedPlayer player(options);
    float before = -1, after = -1;
    player.script = [&](float now) {
        if (player.updates == 3) {
            before = now;
            player.press(' ');
            player.press(kRight);
        }
        if (player.updates == 4)
            after = now;
        return player.updates < 4;
    };
    player.run();
    EXPECT_EQ(player.rehearsal(), nullptr);
    EXPECT_GE(after, before);
    // A working Right key would add 5 s. Across one update the clock should move by well under
    // half a second.
    EXPECT_LT(after - before, 0.5f) << "Right moved the clock";
}

// A 4:3 show captured into other shapes: black bars around a red picture
// and a disc that is as tall as it is wide.
TEST_F(PlayerSettings, AspectLetterboxesAndKeepsCirclesRound)
{
    constexpr int kDisc = 64;
    std::vector<uint8_t> disc;
    for (int y = 0; y < kDisc; ++y)
        for (int x = 0; x < kDisc; ++x) {
            // Pixel centres lie at +0.5. A texel is inside when it is closer than 30 texels (half
            // of 64, minus 2) to the centre.
            const bool inside = std::hypot(x + 0.5 - kDisc / 2.0, y + 0.5 - kDisc / 2.0) < kDisc / 2.0 - 2;
            // Inside texels are white; outside ones are pure red, like the background, so only the
            // disc stands out.
            disc.insert(disc.end(), {255, uint8_t(inside ? 255 : 0), uint8_t(inside ? 255 : 0), 255});
        }
    Ref<EFX::Track> track = node<EFX::Track>("track", 0, 0.1f);
    Ref<EFX::ImageEffect> background = node<EFX::ImageEffect>("background", 0, 0.1f);
    // A red 640 x 480 background, which is 4:3. The sun is a 320 x 320 square showing the disc.
    set<Core::Vector4Variable>(*background, "Color", Core::Vector4Value(1, 0, 0, 1));
    set<Core::IntegerVariable>(*background, "Width", 640);
    set<Core::IntegerVariable>(*background, "Height", 480);
    Ref<EFX::ImageEffect> sun = node<EFX::ImageEffect>("sun", 0, 0.1f);
    set<Core::StringVariable>(*sun, "Texture", std::string("disc"));
    set<Core::IntegerVariable>(*sun, "Width", 320);
    set<Core::IntegerVariable>(*sun, "Height", 320);
    track->addChild(background);
    track->addChild(sun);
    const std::string show = dir.file("round.qxc");
    writePackage(show, {imageResource("disc.png", "disc", kDisc, kDisc, disc), rendererResource({"disc"}),
                        trackResource(track)});

    // Bars at the sides of a wide window, above and below a tall one; the
    // picture is 120 x 90 pixels either way.
    struct Case {
        const char* size;
        int width, height, left, bottom;
    } cases[] = {{"160x90", 160, 90, 20, 0}, {"120x120", 120, 120, 0, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string frames = dir.file(std::string("frames-") + c.size);
        auto result = runTool("zorvo", "--capture " + shellQuote(frames) + " --fps 10 --size " + c.size +
                                           " --aspect 4:3 " + shellQuote(show));
        ASSERT_EQ(result.status, 0) << result.err;
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(ImageFiles::readPngFile(frames + "/frame-000000.png", width, height, rgba));
        ASSERT_EQ(width, c.width);
        ASSERT_EQ(height, c.height);
        // Rows from the top, as the PNG holds them.
        auto at = [&](int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; };
        auto black = [&](int x, int y) { return at(x, y)[0] < 10 && at(x, y)[1] < 10 && at(x, y)[2] < 10; };
        auto red = [&](int x, int y) { return at(x, y)[0] > 245 && at(x, y)[1] < 10; };
        auto white = [&](int x, int y) { return at(x, y)[0] > 200 && at(x, y)[1] > 200 && at(x, y)[2] > 200; };

        const int right = c.left + 120, top = c.bottom + 90; // one past the picture
        // Rows 2 pixels inside the picture's top and bottom edges. On each row the bars must be
        // black and the picture's first and last columns red.
        for (int y : {c.bottom + 2, c.bottom + 87}) {
            if (c.left > 0) {
                EXPECT_TRUE(black(0, y) && black(c.left - 1, y) && black(right, y) && black(width - 1, y))
                    << "side bars at row " << y;
            }
            EXPECT_TRUE(red(c.left, y) && red(right - 1, y)) << "picture edges at row " << y;
        }
        // Columns 2, 60 and 117 all lie inside the 120-pixel-wide picture, which starts at x = 0
        // when the bars are above and below.
        for (int x : {2, 60, 117}) {
            if (c.bottom > 0) {
                EXPECT_TRUE(black(x, 0) && black(x, c.bottom - 1) && black(x, top) && black(x, height - 1) &&
                            red(x, c.bottom) && red(x, top - 1))
                    << "bars above and below at column " << x;
            }
        }
        int wide = 0, tall = 0;
        for (int x = 0; x < width; ++x)
            wide += white(x, height / 2);
        for (int y = 0; y < height; ++y)
            tall += white(width / 2, y);
        // 320 of 640 units, 120 pixels wide: about 56 pixels across either way.
        EXPECT_NEAR(wide, 56, 4);
        EXPECT_NEAR(tall, wide, 2) << "the circle is an oval";
    }
}

// The sound library's own complaints never reach the terminal, whether the
// machine has a sound card or not; a capture says nothing about sound.
TEST_F(PlayerSettings, NoSoundLibraryNoiseOnStandardError)
{
    const std::string show = dir.file("short.qxc");
    writePackage(show, {musicResource("music.ogg", 0.5, 440), trackResource(node<EFX::Track>("track", 0, 0.2f))});
    // Only the two runs below use the machine's real audio drivers; the dummy driver is set again
    // right after them.
    unsetenv("SDL_AUDIODRIVER"); // the real drivers, as a user has them
    auto played = runTool("zorvo", "--window --size 64x48 " + shellQuote(show));
    auto captured = runTool("zorvo", "--capture " + shellQuote(dir.file("frames")) + " --size 64x48 " + shellQuote(show));
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    ASSERT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(played.err.find("ALSA lib"), std::string::npos) << played.err;
    int lines = 0;
    // Counts the lines on standard error. The plain run may print at most one.
    for (char c : played.err)
        lines += c == '\n';
    EXPECT_LE(lines, 1) << "one line at most, saying there is no device:\n" << played.err;

    ASSERT_EQ(captured.status, 0) << captured.err;
    EXPECT_EQ(captured.err.find("ALSA"), std::string::npos) << captured.err;
    EXPECT_EQ(captured.err.find("audio"), std::string::npos) << captured.err;
    EXPECT_EQ(captured.err.find("silent"), std::string::npos) << captured.err;
}

TEST_F(PlayerSettings, BadOptionExitsWithStatus2AndSaysWhy)
{
    // Option errors exit with status 2, while a window that cannot be made exits with 1, as the
    // no-display test shows.
    auto result = runTool("zorvo", "--aspect 16-9");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "zorvo: --aspect needs WIDTH:HEIGHT, for example --aspect 4:3\n"
                          "(zorvo --help lists the options)\n");
}

namespace {

// Sets (or, given null, removes) an environment variable until the end of
// the scope.
class ScopedEnvironment {
public:
    // Records whether the variable was set and its old value, then sets it, or removes it when
    // value is null. The destructor puts back the old value or removes the variable again. Copying
    // is deleted so the restore happens only once.
    ScopedEnvironment(const char* name, const char* value) : name_(name)
    {
        const char* old = std::getenv(name);
        hadOld_ = old != nullptr;
        if (old)
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (hadOld_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::string old_;
    bool hadOld_ = false;
};

} // namespace

// Playing shows the show: where no window can be seen, it fails as a window
// that cannot be made does. A capture or a benchmark shows nothing and runs
// without a display all the same.
TEST(NoDisplay, PlayingFailsAndCaptureAndBenchmarkRun)
{
    // Not a PlayerRunTest, so it makes its own temp dir and registers classes only while the
    // package is written.
    TestFiles::TempDir dir;
    registerClasses();
    const std::string show = dir.file("short.qxc");
    writePackage(show, {trackResource(node<EFX::Track>("track", 0, 0.2f))});
    CreatorRegistry::destroyInstance();
    ScopedEnvironment audio("SDL_AUDIODRIVER", "dummy");
    ScopedEnvironment noBox("ZORVO_NO_MESSAGE_BOX", "1");
    // DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER are removed, so the child process finds no
    // display and no forced video driver.
    ScopedEnvironment x11("DISPLAY", nullptr);
    ScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
    ScopedEnvironment driver("SDL_VIDEODRIVER", nullptr);

    const std::string refused = "std::runtime_error: Unable to create window\n";
    const struct {
        std::string arguments;
        int status;
        std::string says;
    } cases[] = {
        {"--window", 1, refused + "there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n"},
        {"", 1, refused},
        {"--capture " + shellQuote(dir.file("frames")), 0, "captured 2 frames"},
        {"--benchmark", 0, "verdict"},
    };
    for (const auto& c : cases) {
        auto result = runTool("zorvo", c.arguments + " --fps 10 --size 64x48 " + shellQuote(show));
        EXPECT_EQ(result.status, c.status) << c.arguments << "\n" << result.err;
        // The captured-frames line and the verdict may appear on either stream, so both streams
        // are searched.
        EXPECT_NE((result.err + result.out).find(c.says), std::string::npos) << c.arguments << "\n" << result.err;
    }

    // A driver that shows no window is refused for playing where there is a
    // display too.
    ScopedEnvironment someDisplay("DISPLAY", ":99");
    ScopedEnvironment offscreen("SDL_VIDEODRIVER", "offscreen");
    auto result = runTool("zorvo", "--window --size 64x48 " + shellQuote(show));
    EXPECT_EQ(result.status, 1) << result.err;
    // With a display present, the offscreen driver is still refused for playing, and the error
    // names the driver.
    EXPECT_NE(result.err.find(refused + "SDL's video driver \"offscreen\" shows no window"), std::string::npos)
        << result.err;
}
