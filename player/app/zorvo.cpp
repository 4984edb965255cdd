// zorvo: plays a show package full screen (or in a window) until the show
// ends or Escape is released.
#include "platform/MessageBox.h"
#include "player/FatalError.h"
#include "player/Player.h"
#include "player/PlayerOptions.h"
#include <csignal>
#include <cstdio>
#include <malloc.h>
#include <memory>

int main(int argc, char** argv)
{
    // A fixed mmap threshold for the whole run. By default glibc raises it
    // each time a large block is freed; from then on blocks of that size (the
    // GL driver's temporary buffers, above all) come from the heap, where
    // what is freed between long-lived blocks stays resident. With it fixed,
    // large blocks are mapped and given back whole, and a show playing in a
    // loop keeps a flat footprint.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // A write to a peer that has gone (ffmpeg, the display server) is then
    // an error the player reports, instead of ending it without a word.
    std::signal(SIGPIPE, SIG_IGN);
    PlayerOptions options;
    std::string error;
    if (!parsePlayerOptions(argc, argv, options, error)) {
        // One line for the mistake; the whole usage would bury it.
        std::fprintf(stderr, "zorvo: %s\n(zorvo --help lists the options)\n", error.c_str());
        return 2;
    }
    if (options.showHelp) {
        std::fputs(playerUsage(), stdout);
        return 0;
    }
    if (options.showVersion) {
        std::printf("zorvo %s\n", ZORVO_VERSION);
        return 0;
    }

    try {
        std::unique_ptr<Player> player(new Player(options));
        player->run();
    } catch (...) {
        // Shown where it can be seen: on the terminal always, in a box when
        // there is a display. No further clean-up: the process ends here.
        const FatalError fatal = describeException(std::current_exception());
        std::fprintf(stderr, "%s: %s\n", fatal.caption.c_str(), fatal.text.c_str());
        std::fflush(stderr);
        Platform::showMessageBox(fatal.caption, fatal.text);
        return 1;
    }
    return 0;
}
