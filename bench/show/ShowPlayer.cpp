/*
 * Runs the player on the example show the way the benchmarks need it. Fixed options give a chosen
 * window size, no vsync, a fixed seed and a hidden window. open() starts it on a silent audio
 * driver, and load() records how long it took. frame() draws one finished frame, and frameAt()
 * first sets the music clock.
 */
#include "ShowPlayer.h"
#include "platform/Audio.h"
#include <GL/glew.h>
#include <chrono>
#include <cstdlib>
#include <sys/stat.h>

namespace ShowBench {

namespace {

PlayerOptions benchOptions(int width, int height)
{
    PlayerOptions options;
    options.package = exampleShow();
    options.fullscreen = false;
    options.width = width;
    options.height = height;
    options.vsync = false;
    // A fixed seed makes every run of the show make the same seeded choices, so timings and
    // allocation counts compare across runs.
    options.seeded = true;
    options.seed = 1;
    options.verbose = getenv("ZORVO_BENCH_VERBOSE") != nullptr;
    return options;
}

} // namespace

const std::string& exampleShow()
{
    static const std::string path = ZORVO_EXAMPLE_SHOW;
    return path;
}

bool exampleShowExists()
{
    struct stat info;
    return stat(exampleShow().c_str(), &info) == 0;
}

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double secondsSince(double start) { return now() - start; }

ShowPlayer::ShowPlayer(int width, int height) : Player(benchOptions(width, height))
{
    // This is set in the constructor because it must be in place before open() calls init() and
    // the window is created.
    displaySettings.hidden = true;
}

void ShowPlayer::open()
{
    // No sound card is needed to measure the picture: the silent output
    // runs the music clock all the same.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The setenv above passes 0 as its last argument, so an SDL_AUDIODRIVER that is already set is
    // kept. It has to come before init(), where the audio is opened.
    init();
}

void ShowPlayer::close()
{
    // With no window (open never called, or it threw) there is nothing to shut down.
    if (window())
        shutdown();
}

void ShowPlayer::load()
{
    const double start = now();
    Player::load();
    loadSeconds_ = secondsSince(start);
}

void ShowPlayer::frame()
{
    tickTimer();
    update(static_cast<float>(frameTime()));
    draw();
    swapBuffers();
    // glFinish makes the time of a frame include the GL's work, not only the queuing of commands.
    glFinish();
}

void ShowPlayer::frameAt(double seconds)
{
    // Exact frame times, whatever the speed of drawing.
    Audio::setMusicClock(seconds);
    frame();
}

} // namespace ShowBench
