// Opens a window and clears it every frame with a slowly changing colour.
// Releasing Escape quits. Options: --window, --size WxH.
#include "platform/ApplicationAdapter.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

class ClearWindow : public Rend::ApplicationAdapter {
public:
    // Keeps only the latest time, which draw reads to pick each frame's colour.
    void update(float seconds) override { time_ = seconds; }

    void draw() override
    {
        // Each channel is 0.5 + 0.5·sin, so it stays within 0..1, and the channels drift out of
        // step. At time 0, red is 0.5 while green is 0.5 + 0.5·sin 2 ≈ 0.95.
        setClearColor(0.5f + 0.5f * std::sin(time_), 0.5f + 0.5f * std::sin(time_ * 1.3f + 2.0f),
                      0.5f + 0.5f * std::sin(time_ * 0.7f + 4.0f), 1.0f);
        clearBuffers(Rend::kClearFrame);
    }

    void keyReleased(int key) override
    {
        if (key == 27)
            quit();
    }

private:
    float time_ = 0.0f;
};

} // namespace

int main(int argc, char** argv)
{
    try {
        ClearWindow app;
        app.displaySettings.title = "Zorvo clear window";
        app.displaySettings.fullscreen = false;
        // Later options override earlier ones, so "--fullscreen --window" ends windowed.
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "--window") == 0) {
                app.displaySettings.fullscreen = false;
            } else if (std::strcmp(argv[i], "--fullscreen") == 0) {
                app.displaySettings.fullscreen = true;
            } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
                int width = 0;
                int height = 0;
                // A size such as "800x600" is taken only when both numbers parse and are positive.
                // The argument is consumed either way.
                if (std::sscanf(argv[++i], "%dx%d", &width, &height) == 2 && width > 0 && height > 0) {
                    app.displaySettings.width = width;
                    app.displaySettings.height = height;
                }
            }
        }
        app.run();
    } catch (const std::exception& error) {
        // Any standard exception from setup or the run loop is printed and becomes exit status 1.
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
