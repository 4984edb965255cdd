// The main loop, window events and window creation failures, with real
// (hidden) SDL windows.
#include "platform/ApplicationAdapter.h"
#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Records every hook as one word; quits itself at a chosen frame.
class RecordingApp : public Rend::ApplicationAdapter {
public:
    // A small hidden window keeps the tests off-screen; the size comes back through the first
    // resized call.
    RecordingApp()
    {
        displaySettings.width = 96;
        displaySettings.height = 48;
        displaySettings.hidden = true;
    }
    // One entry per hook, in call order; fold condenses the frames for comparison.
    std::vector<std::string> calls;
    int quitAtUpdate = -1; // quit from inside this update (1-based)
    int updates = 0;
    // Pushed from load, after the window exists and before the loop first pumps events; each gets
    // the window's ID so that it is addressed to this window.
    std::vector<SDL_Event> eventsAfterLoad;
    // The seconds passed to each update, checked never to go backwards.
    std::vector<float> times;

    void load() override
    {
        calls.push_back("load");
        // Taken by value so the ID can be set without changing the list.
        for (SDL_Event event : eventsAfterLoad) {
            event.window.windowID = SDL_GetWindowID(window());
            SDL_PushEvent(&event);
        }
    }
    void unload() override { calls.push_back("unload"); }
    void resized(int w, int h) override { calls.push_back("resized " + std::to_string(w) + "x" + std::to_string(h)); }
    void update(float seconds) override
    {
        times.push_back(seconds);
        calls.push_back("update");
        if (++updates == quitAtUpdate)
            quit();
    }
    void draw() override { calls.push_back("draw"); }
    void swapBuffers() override
    {
        calls.push_back("swap");
        // Calls through to the base so that the real buffer swap still happens.
        RecordingApp::ApplicationAdapter::swapBuffers();
    }
    void keyPressed(int key) override { calls.push_back("press " + std::to_string(key)); }
    void keyReleased(int key) override
    {
        calls.push_back("release " + std::to_string(key));
        // 27 is escape, as translateKey maps it; releasing it ends the loop.
        if (key == 27)
            quit();
    }
    void mousePressed(int, int, int button) override { calls.push_back("mouse down " + std::to_string(button)); }
    void mouseReleased(int, int, int button) override { calls.push_back("mouse up " + std::to_string(button)); }
};

bool haveDisplay()
{
    // Starts the video subsystem and shuts it down again; a failure means no display, and the
    // caller skips.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

// GTEST_SKIP returns from the enclosing function, so the macro has to stand directly in a test
// body.
#define REQUIRE_DISPLAY()                                   \
    if (!haveDisplay())                                     \
    GTEST_SKIP() << "no display: " << SDL_GetError()

void drainEvents()
{
    // Empties SDL's queue so events left over from one test cannot reach the next test's loop.
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
}

// The calls with the per-frame update/draw/swap triples folded into "frame".
std::vector<std::string> fold(const std::vector<std::string>& calls)
{
    std::vector<std::string> folded;
    for (size_t i = 0; i < calls.size(); ++i) {
        // i + 2 < size keeps the look-ahead in range, and a partial triple stays as separate
        // words: update, draw, swap, update, unload folds to frame, update, unload.
        if (i + 2 < calls.size() && calls[i] == "update" && calls[i + 1] == "draw" && calls[i + 2] == "swap") {
            folded.push_back("frame");
            // With the loop's own ++i this steps past the whole triple.
            i += 2;
        } else {
            folded.push_back(calls[i]);
        }
    }
    return folded;
}

} // namespace

TEST(MainLoop, RunsFramesUntilTheApplicationQuitsAndDrawsNothingAfterwards)
{
    REQUIRE_DISPLAY();
    RecordingApp app;
    // Quitting inside the fourth update stops that frame before draw and swap: three frames, then
    // a lone update.
    app.quitAtUpdate = 4;
    app.run();
    const std::vector<std::string> expected = {"load", "resized 96x48", "frame", "frame", "frame", "update", "unload"};
    EXPECT_EQ(fold(app.calls), expected);
    // The reported texture unit count must be at least one and within kMaxTextureUnits.
    EXPECT_GE(app.textureUnits, 1);
    EXPECT_LE(app.textureUnits, Rend::kMaxTextureUnits);
    EXPECT_EQ(app.window(), nullptr);
    ASSERT_EQ(app.times.size(), 4u);
    for (size_t i = 1; i < app.times.size(); ++i)
        EXPECT_GE(app.times[i], app.times[i - 1]);
    // The adapter stays registered as the current renderer after the loop ends.
    EXPECT_EQ(Rend::currentRenderer, &app);
    app.quit(); // after the end: nothing more happens
    EXPECT_EQ(app.calls.back(), "unload");
    drainEvents();
}

TEST(MainLoop, ClosingTheWindowAndEscapeEndTheLoopThroughOneShutdown)
{
    REQUIRE_DISPLAY();
    {
        RecordingApp app;
        SDL_Event close{};
        close.type = SDL_WINDOWEVENT;
        close.window.event = SDL_WINDOWEVENT_CLOSE;
        app.eventsAfterLoad = {close};
        app.run();
        // The close event is the first one pumped: no frame is drawn.
        EXPECT_EQ(fold(app.calls), (std::vector<std::string>{"load", "resized 96x48", "unload"}));
    }
    {
        RecordingApp app;
        SDL_Event down{};
        down.type = SDL_KEYDOWN;
        down.key.keysym.sym = SDLK_ESCAPE;
        SDL_Event up = down;
        up.type = SDL_KEYUP;
        app.eventsAfterLoad = {down, up};
        app.run();
        // The key down is handled before the first frame and the key up after it; releasing escape
        // quits, so no second frame follows.
        EXPECT_EQ(fold(app.calls), (std::vector<std::string>{"load", "resized 96x48", "press 27", "frame",
                                                             "release 27", "unload"}));
    }
    drainEvents();
}

TEST(MainLoop, WaitingForEventsNeverAdvancesTime)
{
    REQUIRE_DISPLAY();
    RecordingApp app;
    // While waiting for events, each expose draws and swaps without an update, and the close then
    // ends the loop, so no time is ever passed on.
    app.displaySettings.waitForMessages = true;
    SDL_Event expose{};
    expose.type = SDL_WINDOWEVENT;
    expose.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_Event close = expose;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    app.eventsAfterLoad = {expose, expose, close};
    app.run();
    EXPECT_EQ(app.updates, 0);
    EXPECT_EQ(fold(app.calls), (std::vector<std::string>{"load", "resized 96x48", "draw", "swap", "draw", "swap",
                                                         "unload"}));
    drainEvents();
}

TEST(MainLoop, MouseButtonsAndTheWheel)
{
    REQUIRE_DISPLAY();
    RecordingApp app;
    // init alone makes the window without running the loop, so the events go straight to
    // handleEvent.
    app.init();
    const uint32_t id = SDL_GetWindowID(app.window());
    auto button = [&](uint32_t type, uint8_t which) {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = id;
        event.button.button = which;
        app.handleEvent(event);
    };
    auto wheel = [&](int y) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = id;
        event.wheel.y = y;
        app.handleEvent(event);
    };
    app.calls.clear();
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE);
    wheel(1);
    wheel(-2);
    // Left, right and middle give 1, 2 and 3; a positive wheel step gives a press of 5 and a
    // negative one a press of 4, with no release.
    EXPECT_EQ(app.calls, (std::vector<std::string>{"mouse down 1", "mouse up 1", "mouse down 2", "mouse down 3",
                                                   "mouse down 5", "mouse down 4"}));
    // quit tears down what init made, since run never started.
    app.quit();
    drainEvents();
}

TEST(MainLoop, TimerMeasuresFramesWithThePerformanceCounter)
{
    // Only the timer is used, so no display is needed.
    RecordingApp app;
    app.resetTimer();
    EXPECT_EQ(app.elapsedTime(), 0.0);
    EXPECT_EQ(app.frameTime(), 0.0);
    SDL_Delay(5);
    app.tickTimer();
    const double first = app.frameTime();
    // A 5 ms delay must read as at least 4 ms, leaving a millisecond of slack.
    EXPECT_GE(first, 0.004);
    app.tickTimer();
    // Elapsed time is the sum of the frame times so far.
    EXPECT_DOUBLE_EQ(app.elapsedTime(), first + app.frameTime());
}

TEST(WindowCreation, FailuresReportTheirTextAndLeaveNoWindow)
{
    REQUIRE_DISPLAY();
    RecordingApp app;
    app.displaySettings.width = 100000; // larger than any window SDL makes
    try {
        app.init();
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        const std::string text = error.what();
        // Only the first line is compared; anything after the first newline is not checked.
        EXPECT_EQ(text.substr(0, text.find('\n')), "Unable to create window");
    }
    EXPECT_EQ(app.window(), nullptr);
    EXPECT_TRUE(app.calls.empty()); // load never ran

    // A refused full-screen mode falls back to a window (an X server has
    // no 123x77 mode; off-screen drivers accept any mode).
    RecordingApp fallback;
    fallback.displaySettings.fullscreen = true;
    fallback.displaySettings.width = 123;
    fallback.displaySettings.height = 77;
    fallback.init();
    if (std::string(SDL_GetCurrentVideoDriver()) == "x11") {
        EXPECT_FALSE(fallback.displaySettings.fullscreen);
        EXPECT_EQ(fallback.windowWidth(), 123);
    }
    // The cursor is expected hidden while the window is up and shown again after quit.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    fallback.quit();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    drainEvents();
}
