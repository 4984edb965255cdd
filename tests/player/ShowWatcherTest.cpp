/*
 * Tests live editing of a show's JSON text. ShowWatcher packs the text and the files it names,
 * repacks on poll only when one of those files has changed, and keeps an error that names the
 * place at fault. WatchingPlayer runs the player in watch mode, where edits reload the show,
 * either when the test calls pollShow or when the player checks by itself. The tests check that
 * the music time is kept, that the last good show stays under an error band, that the rehearsal
 * follows the show and that package warnings are shown. save moves each file's modification time
 * on by a second so that every edit is seen.
 */
#include "PlayerRun.h"
#include "ShowFiles.h"
#include "TestFiles.h"
#include "platform/Audio.h"
#include "player/Player.h"
#include "player/ShowWatcher.h"
#include <GL/glew.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using namespace ShowFiles;

namespace {

// The hidden window's size; windowPixel takes GL window coordinates from the bottom left.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct Rgb {
    int r, g, b;
};

// A show of one full-screen colour, with music and a font when asked.
std::string colourShow(const char* colour, bool withMusic = false, bool withFont = false, const char* end = "30",
                       const char* more = "")
{
    std::string resources;
    if (withMusic)
        resources += R"({"class": "Resource", "name": "music.ogg", "data": {"file": "music.ogg"}},)";
    if (withFont)
        resources += R"({"class": "FontResource", "name": "sans.ttf", "data": {"file": "sans.ttf"},
                         "properties": [{"class": "IntegerProperty", "name": "Height", "value": 24}]},)";
    // Built by splicing text. colour is a JSON value as written, such as [1, 0, 0, 1] or "red" in
    // quotes, end is a number as text, and more goes inside the variables object, so it starts
    // with a comma. Each optional resource ends with a comma and the track comes last, so the
    // music is resources[0] and the font resources[1].
    return R"({"resources": [)" + resources + R"(
  {"class": "TrackResource", "track": {"class": "Track", "endTime": )" + end + R"(, "children": [
    {"class": "ImageEffect", "endTime": )" + end + R"(,
     "variables": {"Color": )" + colour + R"(, "Width": 640, "Height": 480)" + more + R"(}}]}}]})";
}

// Writes a file as an editor saving it would, and moves its modification
// time on by a second: two saves within one tick of the file system's
// clock, of the same size, would otherwise look like none.
void save(const std::string& path, const std::string& text)
{
    namespace fs = std::filesystem;
    // A new file gets the time now plus a second; an existing one gets its old time plus a second,
    // so two saves in a row move it on by two.
    const bool existed = fs::exists(path);
    const fs::file_time_type before = existed ? fs::last_write_time(path) : fs::file_time_type::clock::now();
    TestFiles::writeFile(path, text);
    fs::last_write_time(path, before + std::chrono::seconds(1));
}

class ShowWatching : public ::testing::Test {
protected:
    // The watcher tests make no player, so the fixture only registers classes and owns the
    // temporary folder.
    void SetUp() override { registerClasses(); }
    TestFiles::TempDir dir;
};

TEST_F(ShowWatching, PacksAgainOnlyWhenTheTextOrAFileItNamesChanges)
{
    const std::string show = dir.file("show.json");
    save(dir.file("music.ogg"), "not really music, but packing does not decode");
    save(show, colourShow("[1, 0, 0, 1]", true));
    ShowWatcher watcher(show);
    const std::string first = watcher.pack();
    // The show's text comes first, then each file it names.
    EXPECT_EQ(watcher.watchedFiles(), (std::vector<std::string>{show, dir.file("music.ogg")}));
    // poll gives the new package bytes when a watched file has changed, and nothing otherwise.
    EXPECT_FALSE(watcher.poll()) << "nothing changed";

    save(show, colourShow("[0, 1, 0, 1]", true));
    const std::optional<std::string> edited = watcher.poll();
    ASSERT_TRUE(edited);
    EXPECT_NE(*edited, first);
    EXPECT_FALSE(watcher.poll()) << "the same change is taken once";

    save(dir.file("music.ogg"), "other music");
    const std::optional<std::string> newMusic = watcher.poll();
    ASSERT_TRUE(newMusic);
    // The package holds the music's bytes as they are.
    EXPECT_NE(newMusic->find("other music"), std::string::npos);

    // Saved by writing a new file and renaming it over the old one.
    save(dir.file("next.json"), colourShow("[0, 0, 1, 1]", true));
    // Renaming over the show replaces the file at the watched path, and poll still sees the
    // change.
    std::filesystem::rename(dir.file("next.json"), show);
    EXPECT_TRUE(watcher.poll());
}

TEST_F(ShowWatching, ABrokenEditNamesItsPlaceAndTheNextGoodOnePacks)
{
    const std::string show = dir.file("show.json");
    const std::string good = colourShow("[1, 0, 0, 1]", true);
    save(dir.file("music.ogg"), "music");
    save(show, good);
    ShowWatcher watcher(show);
    watcher.pack();

    struct Case {
        const char* what;
        std::function<void()> breakIt;
        std::vector<std::string> said; // all in the error
    };
    // Each case breaks the show in one way; the error must name the show's path and the place in
    // it.
    const Case cases[] = {
        {"a save caught half-written", [&] { save(show, good.substr(0, good.size() / 2)); },
         {show, "line", "column"}},
        {"a syntax error", [&] { save(show, "{\n\"resources\": [,]}"); }, {show, "line 2"}},
        {"a wrong value", [&] { save(show, colourShow("\"red\"", true)); }, {show, "Color"}},
        {"a missing file", [&] { std::filesystem::remove(dir.file("music.ogg")); },
         {show, "resources[0]", "music.ogg"}},
    };
    for (const Case& c : cases) {
        c.breakIt();
        EXPECT_FALSE(watcher.poll()) << c.what;
        for (const std::string& words : c.said)
            EXPECT_NE(watcher.error().find(words), std::string::npos)
                << c.what << ": \"" << words << "\" not in: " << watcher.error();
        // Without a new save nothing is tried again, so poll stays false and the error stays.
        EXPECT_FALSE(watcher.poll()) << c.what << ": no change, no new attempt";

        // Fixed: the error does not stick.
        save(dir.file("music.ogg"), "music");
        save(show, good);
        EXPECT_TRUE(watcher.poll()) << c.what;
        EXPECT_EQ(watcher.error(), "") << c.what;
    }
}

// As with zorvo-pack: a file outside the show's folder is refused unless
// the watch is allowed to reach it (--allow-outside).
TEST_F(ShowWatching, FilesOutsideTheShowsFolderNeedToBeAllowed)
{
    std::filesystem::create_directory(dir.file("show"));
    const std::string show = dir.file("show/show.json");
    save(dir.file("music.ogg"), "music beside the show's folder");
    std::string text = colourShow("[1, 0, 0, 1]", true);
    // 19 is the length of "file": "music.ogg" with its quotes, which is replaced by the same key
    // naming ../music.ogg.
    text.replace(text.find("\"file\": \"music.ogg\""), 19, "\"file\": \"../music.ogg\"");
    save(show, text);

    ShowWatcher inside(show);
    // pack throws and also leaves the message in error().
    EXPECT_THROW(inside.pack(), std::runtime_error);
    EXPECT_NE(inside.error().find("outside the show's folder"), std::string::npos) << inside.error();
    // FileReach::Anywhere lifts the folder check, and the packed bytes then hold the outside
    // file's text.
    ShowWatcher anywhere(show, Core::FileReach::Anywhere);
    EXPECT_NE(anywhere.pack().find("music beside the show's folder"), std::string::npos);
}

TEST_F(ShowWatching, AFileThatIsMissingIsWatchedUntilItComes)
{
    const std::string show = dir.file("show.json");
    save(show, colourShow("[1, 0, 0, 1]", true));
    ShowWatcher watcher(show);
    // The missing file is still watched: poll stays false until the file exists, then packs.
    EXPECT_THROW(watcher.pack(), std::runtime_error);
    EXPECT_NE(watcher.error().find("music.ogg"), std::string::npos) << watcher.error();
    EXPECT_FALSE(watcher.poll());
    save(dir.file("music.ogg"), "music");
    EXPECT_TRUE(watcher.poll()) << "the file appeared";
}

// The player in watch mode, in a hidden window, with a hook after each draw.
class WatchingPlayer : public Player {
public:
    // Always in watch mode, in a 320 x 240 window; rehearse and loop pass through to the options.
    explicit WatchingPlayer(const std::string& show, bool rehearse = false, bool loop = false)
        : Player(options(show, rehearse, loop))
    {
        displaySettings.hidden = true;
    }

    void draw() override
    {
        Player::draw();
        ++draws;
        if (afterDraw)
            afterDraw();
        // Checked after the hook, on every frame.
        if (Audio::musicPosition() > 10) // a failing test ends rather than hangs
            quit();
    }

    int draws = 0;
    std::function<void()> afterDraw;

private:
    static PlayerOptions options(const std::string& show, bool rehearse, bool loop)
    {
        PlayerOptions o;
        o.package = show;
        o.watch = true;
        o.rehearse = rehearse;
        o.loop = loop;
        o.fullscreen = false;
        o.width = kWidth;
        o.height = kHeight;
        return o;
    }
};

// One pixel in GL window coordinates, with (0, 0) at the bottom left; alpha is dropped.
Rgb windowPixel(int x, int y)
{
    unsigned char p[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

// The bottom of the window: under the error band, if there is one.
Rgb showPixel()
{
    // (160, 4) is four rows above the bottom edge, away from the bands drawn at the top.
    return windowPixel(kWidth / 2, 4);
}

// Each channel must be within 7 of the target: [0, 0.9, 0, 1] draws green near 230, which does not
// count as 255.
bool isColour(const Rgb& p, int r, int g, int b)
{
    return std::abs(p.r - r) < 8 && std::abs(p.g - g) < 8 && std::abs(p.b - b) < 8;
}

class LiveReload : public PlayerRunTest {
protected:
    void SetUp() override
    {
        PlayerRunTest::SetUp();
        // The base set-up may skip the test, and then nothing is written.
        if (IsSkipped())
            return;
        registerClasses();
        show = dir.file("show.json");
        // Four seconds of music at 440 Hz for every test; the font is copied only where one is
        // found.
        const std::vector<uint8_t> music = musicResource("music.ogg", 4.0, 440)->dataBlock();
        save(dir.file("music.ogg"), std::string(music.begin(), music.end()));
        if (haveFont())
            save(dir.file("sans.ttf"), TestFiles::readFile(fontPath()));
    }
    std::string show;
};

// An edit of the text, and one that also brings new music, which then
// plays from where the old one was.
TEST_F(LiveReload, AnEditShowsInTheNextFrameAtTheSameMusicTime)
{
    // Two passes: first a text edit alone, then one that also saves 880 Hz music before the text.
    for (const bool newMusic : {false, true}) {
        SCOPED_TRACE(newMusic ? "new music" : "the same music");
        save(show, colourShow("[1, 0, 0, 1]", true));
        WatchingPlayer player(show);
        Rgb before{}, after{};
        float timeBefore = -1, timeAfter = -1;
        int editedAt = 0;
        player.afterDraw = [&] {
            // Some music time first, so that a reload from the start shows.
            if (editedAt == 0 && Audio::musicPosition() > 0.5f) {
                before = showPixel();
                timeBefore = Audio::musicPosition();
                if (newMusic) {
                    const std::vector<uint8_t> music = musicResource("music.ogg", 4.0, 880)->dataBlock();
                    save(dir.file("music.ogg"), std::string(music.begin(), music.end()));
                }
                save(show, colourShow("[0, 0, 1, 1]", true));
                editedAt = player.draws;
            } else if (editedAt != 0 && player.lastReloadSeconds() > 0) {
                after = showPixel();
                timeAfter = Audio::musicPosition();
                player.quit();
            }
        };
        player.run();
        ASSERT_GT(timeAfter, 0) << "no reload seen";
        EXPECT_TRUE(isColour(before, 255, 0, 0));
        EXPECT_TRUE(isColour(after, 0, 0, 255)) << after.r << " " << after.g << " " << after.b;
        // After the reload the music carries on from where it was, less than a second on, not from
        // 0.
        EXPECT_GE(timeAfter, timeBefore) << "the show goes on from where it was";
        EXPECT_LT(timeAfter, timeBefore + 1.0f);
        EXPECT_EQ(player.showError(), "");
    }
}

// A broken edit keeps the last good show drawing, with the error over it,
// and the next good edit takes over.
TEST_F(LiveReload, ABrokenEditKeepsTheLastGoodShowAndSaysWhere)
{
    if (!haveFont())
        GTEST_SKIP() << "no DejaVu font";
    struct Case {
        const char* what;
        std::function<void()> breakIt;
        std::string place;
    };
    const Case cases[] = {
        {"bad JSON", [&] { save(show, "{\"resources\": [\n  {\"class\": }]}"); }, show + ": parse error at line 2"},
        {"a missing file", [&] { std::filesystem::remove(dir.file("sans.ttf")); }, "resources[1]"},
        {"a damaged font", [&] { save(dir.file("sans.ttf"), "not a font at all"); },
         "resources[1]: resource \"sans.ttf\", file \"sans.ttf\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a good green show with its font, in a new player.
        save(show, colourShow("[0, 1, 0, 1]", true, true));
        save(dir.file("sans.ttf"), TestFiles::readFile(fontPath()));
        WatchingPlayer player(show);
        Rgb shown{}, band{};
        std::string error;
        int step = 0;
        player.afterDraw = [&] {
            if (step == 0) {
                // Breaking and polling in the first draw leaves the failed reload for the second
                // draw to show.
                c.breakIt();
                player.pollShow();
                step = 1;
            } else if (step == 1) {
                shown = showPixel();
                // (2, 238) is two rows below the top, where the error band is drawn.
                band = windowPixel(2, kHeight - 2);
                error = player.showError();
                // Fixed again: the error goes, the new show comes.
                save(dir.file("sans.ttf"), TestFiles::readFile(fontPath()));
                save(show, colourShow("[1, 1, 0, 1]", true, true));
                player.pollShow();
                step = 2;
            } else {
                // The third draw follows the good reload: no error, and the yellow show.
                EXPECT_EQ(player.showError(), "");
                EXPECT_TRUE(isColour(showPixel(), 255, 255, 0));
                player.quit();
            }
        };
        player.run();
        EXPECT_TRUE(isColour(shown, 0, 255, 0)) << "the last good show: " << shown.r << " " << shown.g << " " << shown.b;
        EXPECT_FALSE(isColour(band, 0, 255, 0)) << "the error band over it";
        EXPECT_NE(error.find(c.place), std::string::npos) << error;
    }
}

// With --rehearse, the rehearsal keys go with the show read again: its
// bar is four beats of the new "BPM" and its overlay names the new effects,
// and the overlay and the key list shown stay shown. After an edit that
// packs but fails to load (a damaged font), they are on the last good show,
// read back.
TEST_F(LiveReload, TheRehearsalFollowsTheShowReadAgain)
{
    // A show of one red ImageEffect whose name and the track's BPM vary; more adds a resource
    // before the track.
    const auto rehearsedShow = [](const char* effect, int bpm, const char* more = "") {
        return std::string(R"({"resources": [
  {"class": "Resource", "name": "music.ogg", "data": {"file": "music.ogg"}},)") +
               more + R"(
  {"class": "TrackResource", "track": {"class": "Track", "endTime": 30, "variables": {"BPM": )" +
               std::to_string(bpm) + R"(}, "children": [
    {"class": "ImageEffect", "name": ")" + effect + R"(", "endTime": 30,
     "variables": {"Color": [1, 0, 0, 1], "Width": 640, "Height": 480}}]}}]})";
    };
    save(show, rehearsedShow("first", 120));
    save(dir.file("bad.ttf"), "not a font at all");
    WatchingPlayer player(show, true);
    struct Seen {
        float barSeconds;
        std::string overlay;
        std::string error;
        bool overlayShown, keysShown;
    };
    std::vector<Seen> seen;
    player.afterDraw = [&] {
        // The first draw sends the 'f' key and function key 1 once; the later draws check that
        // overlayShown and keysShown stay set across reloads.
        if (seen.empty()) {
            Rend::KeyStroke stroke;
            stroke.code = 'f';
            player.keyStroke(stroke);
            stroke.code = 0;
            stroke.functionKey = 1;
            player.keyStroke(stroke);
        }
        const Rehearsal* rehearsal = player.rehearsal();
        if (!rehearsal) {
            ADD_FAILURE() << "no rehearsal after " << seen.size() << " reloads";
            return player.quit();
        }
        seen.push_back({rehearsal->barSeconds(), rehearsal->overlayText(Audio::musicPosition()), player.showError(),
                        rehearsal->overlayShown(), rehearsal->keysShown()});
        // After draw 1 the show changes to 60 BPM, and after draw 2 to 30 BPM with the unloadable
        // bad.ttf; draw 3 quits.
        if (seen.size() == 1)
            save(show, rehearsedShow("second", 60));
        else if (seen.size() == 2)
            save(show, rehearsedShow("third", 30,
                                     R"({"class": "FontResource", "name": "bad.ttf", "data": {"file": "bad.ttf"},
                                         "properties": [{"class": "IntegerProperty", "name": "Height", "value": 24}]},)"));
        else
            return player.quit();
        player.pollShow();
    };
    player.run();
    ASSERT_EQ(seen.size(), 3u);
    // A bar is four beats: 4 x 60 / 120 = 2 s, then 4 x 60 / 60 = 4 s. The 30 BPM show fails to
    // load, so the third draw stays at 4 s rather than 8.
    const float bars[] = {2, 4, 4};
    const char* names[] = {"active: first", "active: second", "active: second"};
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_FLOAT_EQ(seen[i].barSeconds, bars[i]) << "draw " << i;
        EXPECT_NE(seen[i].overlay.find(names[i]), std::string::npos) << "draw " << i << ": " << seen[i].overlay;
        EXPECT_TRUE(seen[i].overlayShown && seen[i].keysShown) << "draw " << i;
    }
    // The failed reload's error names the damaged font.
    EXPECT_NE(seen[2].error.find("bad.ttf"), std::string::npos) << seen[2].error;
}

// A show being written may not load at all yet: the player starts with
// the error alone and plays the show once it is fixed.
TEST_F(LiveReload, StartsFromABrokenShowAndPlaysItOnceFixed)
{
    if (!haveFont())
        GTEST_SKIP() << "no DejaVu font";
    struct Case {
        const char* what;
        std::function<void()> breakIt;
        std::string place;
    };
    const Case cases[] = {
        {"bad JSON", [&] { save(show, "{\"resources\": [\n  {\"class\": }]}"); }, show + ": parse error at line 2"},
        {"a missing file",
         [&] {
             save(show, colourShow("[0, 1, 0, 1]", true, true));
             std::filesystem::remove(dir.file("sans.ttf"));
         },
         "resources[1]"},
        {"a damaged font",
         [&] {
             save(show, colourShow("[0, 1, 0, 1]", true, true));
             save(dir.file("sans.ttf"), "not a font at all");
         },
         "resources[1]: resource \"sans.ttf\", file \"sans.ttf\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The show is broken before the player starts, so the player loads nothing and shows only
        // the error.
        c.breakIt();
        WatchingPlayer player(show);
        std::string error;
        // Starts true, so the check proves that track() was read as null.
        bool hadTrack = true;
        bool fixed = false;
        player.afterDraw = [&] {
            // The repaired font and show are written and polled in the first draw, so the second
            // draw must already show them.
            if (player.draws == 1) {
                error = player.showError();
                hadTrack = player.track() != nullptr;
                save(dir.file("sans.ttf"), TestFiles::readFile(fontPath()));
                save(show, colourShow("[1, 1, 0, 1]", true, true));
                player.pollShow();
            } else if (player.draws == 2) {
                fixed = player.showError().empty() && isColour(showPixel(), 255, 255, 0);
                player.quit();
            }
        };
        player.run();
        EXPECT_EQ(player.draws, 2) << "the player waits for the fix";
        EXPECT_NE(error.find(c.place), std::string::npos) << error;
        EXPECT_FALSE(hadTrack);
        EXPECT_TRUE(fixed) << player.showError();
    }
}

// A show being written stays open at its end on its last frame, for the
// next edit; with --loop it plays again from its start.
TEST_F(LiveReload, AtItsEndTheShowHoldsItsLastFrameOrLoops)
{
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "--loop" : "held");
        // A 0.5 s track over 4 s of music.
        save(show, colourShow("[1, 0, 1, 1]", true, false, "0.5"));
        WatchingPlayer player(show, false, loop);
        float latest = 0;
        bool looped = false, heldPast = false;
        Rgb held{};
        player.afterDraw = [&] {
            const float now = Audio::musicPosition();
            // A fall of more than 0.2 s in the music position counts as a loop.
            if (now + 0.2f < latest)
                looped = true;
            latest = std::max(latest, now);
            // Past 1 s, twice the track's end, without looping: the last frame must still show the
            // magenta show.
            if (!loop && now > 1.0f) {
                heldPast = true;
                held = showPixel();
            }
            if (looped || heldPast)
                player.quit();
        };
        player.run();
        EXPECT_EQ(looped, loop);
        EXPECT_EQ(heldPast, !loop);
        if (!loop) {
            EXPECT_TRUE(isColour(held, 255, 0, 255)) << held.r << " " << held.g << " " << held.b;
        }
    }
}

// Each reading of the show says its package check's warnings on standard
// error, as zorvo-pack does, and lists them over the show, which plays.
TEST_F(LiveReload, EveryReadingSaysThePackagesWarnings)
{
    // The image effect names a texture sky that no resource provides, which gives a warning, not
    // an error.
    const char* sky = R"(, "Texture": "sky")";
    save(show, colourShow("[0, 1, 0, 1]", true, false, "30", sky));
    WatchingPlayer player(show);
    std::vector<std::vector<std::string>> warnings;
    Rgb band{}, shown{};
    player.afterDraw = [&] {
        warnings.push_back(player.showWarnings());
        // Reading 1 samples the window and saves a changed colour that still names sky; reading 2
        // saves the show without sky; reading 3 quits.
        if (warnings.size() == 1) {
            band = windowPixel(2, kHeight - 2);
            shown = showPixel();
            save(show, colourShow("[0, 0.9, 0, 1]", true, false, "30", sky));
            player.pollShow();
        } else if (warnings.size() == 2) {
            save(show, colourShow("[0, 1, 0, 1]", true));
            player.pollShow();
        } else {
            player.quit();
        }
    };
    // Standard error is captured around the whole run so the warnings said can be counted.
    testing::internal::CaptureStderr();
    player.run();
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(warnings.size(), 3u);
    const std::string missing = R"(ImageEffect "Texture" -> "sky": no such texture)";
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(warnings[i].size(), 1u) << "reading " << i;
        EXPECT_NE(warnings[i][0].find(missing), std::string::npos) << warnings[i][0];
    }
    EXPECT_TRUE(warnings[2].empty()) << "fixed";
    size_t times = 0;
    // Each search starts just after the last "zorvo: warning: " found.
    for (size_t at = said.find("zorvo: warning: "); at != std::string::npos; at = said.find("zorvo: warning: ", at + 1))
        ++times;
    // Two readings had the warning, so two lines; the third reading says none.
    EXPECT_EQ(times, 2u) << said;
    EXPECT_TRUE(isColour(shown, 0, 255, 0)) << "the show plays under the list";
    EXPECT_FALSE(isColour(band, 0, 255, 0)) << "the list over it";
    EXPECT_GT(band.r, band.b) << "an amber band, not an error's red one";
}

// The GL error line, the watch's band and the rehearsal's panels go one
// below the other down the top of the window: none covers another.
TEST_F(LiveReload, TheOverlaysDoNotCoverEachOther)
{
    if (!haveFont())
        GTEST_SKIP() << "no DejaVu font";
    save(show, colourShow("[0, 1, 0, 1]", true, true));
    WatchingPlayer player(show, true);
    std::vector<Rgb> column;
    int step = 0;
    player.afterDraw = [&] {
        if (step == 0) {
            // Bad JSON brings up the error band, and 'f' turns on a rehearsal panel in the same
            // frame.
            save(show, "{\"resources\": [\n  {\"class\": }]}");
            player.pollShow();
            Rend::KeyStroke stroke;
            stroke.code = 'f';
            player.keyStroke(stroke);
            step = 1;
        } else {
            // From the top row, y = 239, down to row 0, so column[0] is the top.
            for (int y = kHeight - 1; y >= 0; --y)
                column.push_back(windowPixel(2, y));
            player.quit();
        }
    };
    player.run();
    ASSERT_FALSE(player.showError().empty());
    // Down from the top: the band's dark red over green, then the panel's
    // dark box over green, then the show.
    const auto isBand = [](const Rgb& p) { return p.r > 10 && p.g < 80; };
    const auto isPanel = [](const Rgb& p) { return p.r < 8 && p.g > 80 && p.g < 130; };
    int lastBand = -1, firstPanel = -1;
    for (int row = 0; row < static_cast<int>(column.size()); ++row) {
        if (isBand(column[row]))
            lastBand = row;
        if (isPanel(column[row]) && firstPanel < 0)
            firstPanel = row;
    }
    EXPECT_EQ(isBand(column[0]), true) << "the band at the top: " << column[0].r << " " << column[0].g;
    ASSERT_GE(firstPanel, 0) << "no panel";
    // Every band row lies above the first panel row, so the band and the panel do not overlap.
    EXPECT_GT(firstPanel, lastBand) << "the panel below the band";
}

} // namespace
