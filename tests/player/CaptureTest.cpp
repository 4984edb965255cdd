/*
 * Runs the zorvo player in capture mode and checks what it writes: numbered PNG frames taken on a
 * fixed frame clock, only a chosen time span, the window's picture while a render target is
 * drawing, identical frames under one seed, and a video encoded by ffmpeg. Shows are built with
 * the ShowFiles helpers or packed from JSON with zorvo-pack, and frames are judged by their centre
 * pixel. Error cases expect exit status 1 and a std::runtime_error message on standard error. The
 * ffmpeg tests put a script named ffmpeg first on PATH to control how encoding ends and to record
 * the files the player passes to it.
 */
#include "ImageFiles.h"
#include "PlayerRun.h"
#include "RunTool.h"
#include "ShowFiles.h"
#include "TestFiles.h"
#include "efx/ImageEffect.h"
#include "math/RandomFunction.h"
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>

using namespace ShowFiles;
using TestFiles::runTool;
using TestFiles::shellQuote;

namespace {

// Half a second (by default): black until 0.25 s, then a red picture whose
// green follows a random function, so the seed shows in the pixels.
std::string writeShow(const TestFiles::TempDir& dir, double musicSeconds = 1.0, float trackSeconds = 0.5f)
{
    registerClasses();
    Ref<EFX::Track> track = node<EFX::Track>("track", 0, trackSeconds);
    Ref<EFX::ImageEffect> picture = node<EFX::ImageEffect>("picture", 0.25f, trackSeconds);
    set<Core::Vector4Variable>(*picture, "Color", Core::Vector4Value(1, 0, 0, 1));
    set<Core::IntegerVariable>(*picture, "Width", 640);
    set<Core::IntegerVariable>(*picture, "Height", 480);
    Ref<Math::RandomFunction> noise(new Math::RandomFunction);
    noise->scale = 0.05f;
    // Component 1 of Color is green. The random function makes green depend on the seed, while red
    // and blue stay fixed, so the tests compare only red and blue.
    static_cast<Core::Vector4Variable*>(picture->getVariable("Color").get())->setFunction(1, noise);
    track->addChild(picture);
    const std::string path = dir.file("show.qxc");
    // Music length and track length are separate parameters so the video test can use music that
    // outlasts the track or ends before it.
    writePackage(path, {musicResource("music.ogg", musicSeconds, 440), trackResource(track)});
    CreatorRegistry::destroyInstance();
    return path;
}

std::vector<uint8_t> centrePixel(const std::string& frame)
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // An unreadable file gives an empty vector, which the size checks in the tests catch.
    if (!ImageFiles::readPngFile(frame, width, height, rgba))
        return {};
    // Byte offset of the middle pixel in row-major RGBA. For 64x48 this is (24*64 + 32)*4 = 6272.
    const size_t at = (static_cast<size_t>(height / 2) * width + width / 2) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2]};
}

class Capture : public PlayerRunTest {};

} // namespace

TEST_F(Capture, FramesFollowTheFrameClock)
{
    const std::string show = writeShow(dir);
    auto result = runTool("zorvo", "--capture " + shellQuote(dir.file("frames")) +
                                       " --fps 10 --size 64x48 --seed 7 " + shellQuote(show));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("captured 5 frames"), std::string::npos) << result.err;
    // t = 0, 0.1, 0.2 before the picture; 0.3 and 0.4 with it; 0.5 ends the show.
    const std::vector<std::vector<uint8_t>> expected = {
        {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 0, 0}, {255, 0, 0}};
    for (size_t i = 0; i < expected.size(); ++i) {
        char name[32];
        // %zu matches the size_t index. The names run from frame-000000.png to frame-000004.png.
        std::snprintf(name, sizeof(name), "frame-%06zu.png", i);
        std::vector<uint8_t> pixel = centrePixel(dir.file("frames/") + name);
        ASSERT_EQ(pixel.size(), 3u) << name;
        EXPECT_EQ(pixel[0], expected[i][0]) << name;
        EXPECT_EQ(pixel[2], expected[i][2]) << name; // green carries the noise
    }
    // The track's end time is not captured, so no sixth file may exist.
    EXPECT_FALSE(std::filesystem::exists(dir.file("frames/frame-000005.png")));
}

// Only the span asked for is captured, and a log gets plain lines, not a
// line rewritten in place.
TEST_F(Capture, StartAndEndCaptureThatSpanOnly)
{
    const std::string show = writeShow(dir);
    auto result = runTool("zorvo", "--capture " + shellQuote(dir.file("frames")) +
                                       " --fps 10 --size 64x48 --start 0.2 --end 0.4 " + shellQuote(show));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("captured 2 frames"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find('\r'), std::string::npos) << "standard error is not a terminal here";
    EXPECT_NE(result.err.find("capturing: 100% (frame 2 of 2)"), std::string::npos) << result.err;
    // t = 0.2 before the picture, 0.3 with it; 0.4 is the end.
    EXPECT_EQ(centrePixel(dir.file("frames/frame-000000.png")), (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(centrePixel(dir.file("frames/frame-000001.png"))[0], 255);
    EXPECT_FALSE(std::filesystem::exists(dir.file("frames/frame-000002.png")));

    // A start past the 0.5 s track must fail with status 1. The message must name both the start
    // that was asked for and the show's length.
    auto past = runTool("zorvo", "--capture " + shellQuote(dir.file("late")) + " --start 3 " + shellQuote(show));
    EXPECT_EQ(past.status, 1);
    EXPECT_NE(past.err.find("--start 3 is not before the end of the show (0.5 s)"), std::string::npos) << past.err;
}

// A frame that ends with a render target still drawing shows on the window
// what was drawn before the target was selected, and so does the video.
TEST_F(Capture, FramesAreWhatTheWindowShowsWhileATargetDraws)
{
    // The track draws a red picture and then selects render target rt with a green Color, ending
    // the frame while rt is still selected.
    TestFiles::writeFile(dir.file("show.json"), R"({"resources": [
  {"class": "RendResource", "textures": [
    {"class": "PBufferTexture", "filter": 1, "renderTarget": "rt", "width": 64, "height": 64, "mipmap": 0}]},
  {"class": "TrackResource", "track": {"class": "Track", "endTime": 0.1, "children": [
    {"class": "ImageEffect", "endTime": 0.1, "variables": {"Color": [1, 0, 0, 1], "Width": 640, "Height": 480}},
    {"class": "RenderTargetEffect", "endTime": 0.1,
     "variables": {"RenderTarget": "rt", "ClearMask": 1, "Color": [0, 1, 0, 1]}}]}}]})");
    // zorvo-pack turns the JSON description into the packed .qxc file that the player reads.
    auto pack = runTool("zorvo-pack", shellQuote(dir.file("show.json")) + " -o " + shellQuote(dir.file("show.qxc")));
    ASSERT_EQ(pack.status, 0) << pack.err;
    auto result = runTool("zorvo", "--capture " + shellQuote(dir.file("frames")) + " --fps 10 --size 64x48 " +
                                       shellQuote(dir.file("show.qxc")));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(centrePixel(dir.file("frames/frame-000000.png")), (std::vector<uint8_t>{255, 0, 0}))
        << "the window's red, not the target's green";
}

TEST_F(Capture, SameSeedSameFrames)
{
    const std::string show = writeShow(dir);
    for (const char* out : {"a", "b"}) {
        auto result = runTool("zorvo", "--capture " + shellQuote(dir.file(out)) + " --fps 10 --size 32x24 --seed 3 " +
                                           shellQuote(show));
        ASSERT_EQ(result.status, 0) << result.err;
    }
    // Five frames match the 0.5 s show at 10 fps. The same seed must give byte-identical PNG
    // files.
    for (int i = 0; i < 5; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "/frame-%06d.png", i);
        EXPECT_EQ(TestFiles::readFile(dir.file("a") + name), TestFiles::readFile(dir.file("b") + name)) << name;
    }
}

TEST_F(Capture, UnwritableOutputIsAFatalError)
{
    const std::string show = writeShow(dir);
    // A plain file named "file" means file/frames can never be created as a directory.
    TestFiles::writeFile(dir.file("file"), "x");
    auto result = runTool("zorvo", "--capture " + shellQuote(dir.file("file/frames")) + " " + shellQuote(show));
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("std::runtime_error: unable to create the directory"), std::string::npos) << result.err;
}

// The music goes to ffmpeg as a file in TMPDIR, which is gone when the
// player ends, whichever way. A stand-in ffmpeg notes the files it is given
// and ends as told.
TEST_F(Capture, MusicForFfmpegLivesInTmpdirOnlyWhileCapturing)
{
    const std::string show = writeShow(dir);
    const std::string tmp = dir.file("tmp");
    const std::string bin = dir.file("bin");
    std::filesystem::create_directories(tmp);
    std::filesystem::create_directories(bin);
    // The script appends each argument that names an existing file to $FFMPEG_FILES. It then reads
    // its standard input to the end, so the player's writes into the pipe are consumed, and exits
    // with $FFMPEG_STATUS.
    TestFiles::writeFile(bin + "/ffmpeg", "#!/bin/sh\n"
                                          "for a in \"$@\"; do [ -f \"$a\" ] && echo \"$a\" >> \"$FFMPEG_FILES\"; done\n"
                                          "cat > /dev/null\n"
                                          "exit $FFMPEG_STATUS\n");
    // owner_all includes execute permission, so the script can be run by name from PATH.
    std::filesystem::permissions(bin + "/ffmpeg", std::filesystem::perms::owner_all);
    // Saved so each capture call can restore PATH after running with the script's folder in front.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Pointing TMPDIR at an empty folder of the test lets is_empty show whether the music file was
    // removed.
    setenv("TMPDIR", tmp.c_str(), 1);
    setenv("FFMPEG_FILES", dir.file("files").c_str(), 1);
    // PATH and FFMPEG_STATUS are set for each call. PATH is restored straight after the run, so
    // later commands in this test see the normal search path.
    auto capture = [&](const std::string& searchPath, const char* status) {
        setenv("PATH", searchPath.c_str(), 1);
        setenv("FFMPEG_STATUS", status, 1);
        auto result = runTool("zorvo", "--capture " + shellQuote(dir.file("show.mkv")) + " --fps 10 --size 64x48 " +
                                           shellQuote(show));
        setenv("PATH", path.c_str(), 1);
        return result;
    };

    auto made = capture(bin + ":" + path, "0");
    EXPECT_EQ(made.status, 0) << made.err;
    const std::string given = TestFiles::readFile(dir.file("files"));
    // rfind with position 0 matches only at the start. The first recorded file must therefore be a
    // path in tmp whose name begins with zorvo-music-.
    EXPECT_EQ(given.rfind(tmp + "/zorvo-music-", 0), 0u) << given;
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "music file left behind";

    auto refused = capture(bin + ":" + path, "1");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("std::runtime_error: ffmpeg could not encode the video"), std::string::npos)
        << refused.err;
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "music file left behind";

    // PATH names a folder that does not exist, so no ffmpeg can be found and starting it fails.
    auto missing = capture(dir.file("nowhere"), "0");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("std::runtime_error: unable to start ffmpeg"), std::string::npos) << missing.err;
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "music file left behind";

    // The lambda has already restored PATH. These variables are removed so later tests do not
    // inherit them.
    for (const char* name : {"TMPDIR", "FFMPEG_FILES", "FFMPEG_STATUS"})
        unsetenv(name);
}

// The video is as long as the track, whether the music outlasts it or ends
// long before it.
TEST_F(Capture, VideoCarriesPictureAndMusic)
{
    // Skips when either ffmpeg or ffprobe cannot be found on PATH.
    if (std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no ffmpeg";
    struct Case {
        double musicSeconds;
        float trackSeconds;
        int frames;
    } cases[] = {{1.0, 0.5f, 5}, {0.2, 8.0f, 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.musicSeconds);
        const std::string show = writeShow(dir, c.musicSeconds, c.trackSeconds);
        const std::string video = dir.file("show.mkv");
        auto result = runTool("zorvo", "--capture " + shellQuote(video) + " --fps 10 --size 64x48 " + shellQuote(show));
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.err.find("captured " + std::to_string(c.frames) + " frames"), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("rror"), std::string::npos) << result.err;
        const std::string streams = dir.file("streams.txt");
        // ffprobe writes one line per stream as codec_type,width,height,nb_read_frames. The video
        // line is checked for size and frame count, and an audio line must be present.
        std::system(("ffprobe -v error -count_frames -show_entries stream=codec_type,width,height,nb_read_frames "
                     "-of csv=p=0 " +
                     shellQuote(video) + " > " + shellQuote(streams))
                        .c_str());
        const std::string listed = TestFiles::readFile(streams);
        EXPECT_NE(listed.find("video,64,48," + std::to_string(c.frames) + "\n"), std::string::npos) << listed;
        EXPECT_NE(listed.find("audio"), std::string::npos) << listed;
    }
}

// An ffmpeg that gives up at once ends a capture of large frames (each
// larger than a pipe holds) with a clear error, instead of leaving the
// renderer waiting on a writer that can no longer write.
TEST_F(Capture, FfmpegThatExitsAtOnceEndsTheCapture)
{
    // A 2 s track at 30 fps and 640x480 gives 60 large frames to write to the script, which exits
    // at once.
    const std::string show = writeShow(dir, 1.0, 2.0f);
    const std::string bin = dir.file("bin");
    std::filesystem::create_directories(bin);
    TestFiles::writeFile(bin + "/ffmpeg", "#!/bin/sh\nexit 1\n");
    std::filesystem::permissions(bin + "/ffmpeg", std::filesystem::perms::owner_all);
    // Runs the binary directly under timeout 60, with only the script's folder on PATH. timeout
    // would exit with 124 if the player hung, so status 1 shows the player ended by itself.
    const std::string command = "timeout 60 env PATH=" + shellQuote(bin) + " " + shellQuote(std::string(ZORVO_BINARY_DIR) + "/bin/zorvo") + " --capture " +
                                shellQuote(dir.file("show.mp4")) + " --fps 30 --size 640x480 " + shellQuote(show) +
                                " 2>" + shellQuote(dir.file("err"));
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1) << "124 would be the timeout";
    const std::string err = TestFiles::readFile(dir.file("err"));
    // Either of the two error messages counts as the clear error.
    const bool clear = err.find("std::runtime_error: ffmpeg stopped taking frames") != std::string::npos ||
                       err.find("std::runtime_error: ffmpeg could not encode the video") != std::string::npos;
    EXPECT_TRUE(clear) << err;
}
