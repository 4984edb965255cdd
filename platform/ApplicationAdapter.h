#pragma once
#include "platform/RendererSDL.h"

namespace Rend {

// Empty defaults for the application hooks, so an application overrides
// only what it needs. update() stays for the application to supply.
class ApplicationAdapter : public RendererSDL {
public:
    void load() override {}
    void unload() override {}
    void draw() override {}
    void mouseMoved(int, int) override {}
    void mousePressed(int, int, int) override {}
    void mouseReleased(int, int, int) override {}
    void keyPressed(int) override {}
    void keyReleased(int) override {}
    void activated() override {}
    void deactivated() override {}
    void resized(int, int) override {}
};

} // namespace Rend
