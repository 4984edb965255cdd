#pragma once
#include "efx/Node.h"

namespace EFX {

// The base of every drawing node. Declares "DrawMode" and offers the
// drawing-mode operations that effects call around their geometry G:
//   beginDrawMode(m);
//   if (isTwoPassMode(m)) { firstPassDrawMode(m); G; secondPassDrawMode(m); }
//   G; endDrawMode(m);
class Effect : public Node {
public:
    Effect();

    static void beginDrawMode(int mode);
    static bool isTwoPassMode(int mode);
    static void firstPassDrawMode(int mode);
    static void secondPassDrawMode(int mode);
    static void endDrawMode(int mode);

    // Runs the drawing-mode sequence around `geometry`, drawing it twice in
    // the two-pass modes.
    template <class Geometry>
    static void drawWithMode(int mode, Geometry geometry)
    {
        beginDrawMode(mode);
        if (isTwoPassMode(mode)) {
            firstPassDrawMode(mode);
            geometry();
            secondPassDrawMode(mode);
        }
        geometry();
        endDrawMode(mode);
    }

protected:
    // drawMode = "DrawMode" at time 0.
    void readDrawMode();
    // Effects whose mode a show may choose: "DrawMode" is shown, and
    // changing it rebuilds the effect.
    void exposeDrawMode();
};

} // namespace EFX
