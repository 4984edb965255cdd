#pragma once
#include "TestFiles.h"
#include <cstdlib>
#include <gtest/gtest.h>

// A test that runs the player: it needs a display (run the suite under
// xvfb-run), plays through SDL's dummy sound output, shows no message box,
// and gets a fresh temporary directory.
class PlayerRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("ZORVO_NO_MESSAGE_BOX", "1", 1);
    }
    TestFiles::TempDir dir;
};
