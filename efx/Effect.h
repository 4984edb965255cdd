#pragma once
#include "anim/VariableHandle.h"
#include "efx/Node.h"
#include "rend/GLScopes.h"
#include "rend/Texture.h"

namespace EFX {

// The base of every drawing node. Declares "DrawMode" and offers the
// drawing-mode operations that effects call around their geometry G,
// inside a Rend::BlendScope that puts the blending back afterwards:
//   Rend::BlendScope blending;
//   beginDrawMode(m);
//   if (isTwoPassMode(m)) { firstPassDrawMode(m); G; secondPassDrawMode(m); }
//   G; endDrawMode(m);
// drawWithMode() is that sequence.
class Effect : public Node {
public:
    Effect();

    // Blending on and the mode's equation and factors. The modes that set
    // none of their own keep the current ones, or those an earlier drawing
    // mode ended with or a zoom blur or brush blended with last
    // (Rend::InheritedBlend).
    static void beginDrawMode(int mode);
    static bool isTwoPassMode(int mode);
    static void firstPassDrawMode(int mode);
    static void secondPassDrawMode(int mode);
    // Leaves (ADD; ONE, ZERO) to the next mode that inherits blending; the
    // BlendScope around the sequence puts the GL's blending back.
    static void endDrawMode(int mode);

    // Runs the drawing-mode sequence around `geometry`, drawing it twice in
    // the two-pass modes, and puts the blending back.
    template <class Geometry>
    static void drawWithMode(int mode, Geometry geometry)
    {
        Rend::BlendScope blending;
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
    // The registered texture named by a string variable at time 0 (null
    // when there is none of that name).
    Ref<Rend::Texture> textureNamedBy(const Core::VariableHandle<Core::StringValue>& variable);
    // Effects whose mode a show may choose: "DrawMode" is shown, and
    // changing it rebuilds the effect.
    void exposeDrawMode();

private:
    Core::VariableHandle<Core::IntegerValue> drawModeVar_;
};

} // namespace EFX
