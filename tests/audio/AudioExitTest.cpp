#include "MusicFixtures.h"
#include "platform/Audio.h"
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

using namespace MusicFixtures;

// A fatal error may end the process while the music plays, without the
// player's orderly shutdown. The audio thread must then be stopped before
// the stream it decodes, and the bytes it decodes from, are freed. Whether
// an exit lands while the thread is busy is timing, so each run exits at
// another point of the output's cycle; the sanitizer run reports a use of
// freed memory should one happen.
TEST(AudioExit, ExitingWhileTheMusicPlaysStopsTheOutputFirst)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int run = 0; run < 6; ++run) {
        EXPECT_EXIT(
            {
                setenv("SDL_AUDIODRIVER", "dummy", 1);
                Audio::initAudio();
                Ref<Core::Resource> tune = resource("tune.ogg", encode(sine(440, 2.0, 44100, 0.5f), 44100, Codec::Ogg));
                Audio::chooseMusic({{tune->name(), tune}});
                tune.reset();
                Audio::startMusic();
                std::this_thread::sleep_for(std::chrono::milliseconds(40 + 4 * run));
                std::exit(3);
            },
            ::testing::ExitedWithCode(3), "")
            << "run " << run;
    }
}
