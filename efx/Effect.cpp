/*
 * Maps the integer "DrawMode" of each effect to GL blending. A table of 27 entries gives the
 * equation and factors for modes drawn once. Five modes instead get a separate blend for a first
 * and a second drawing of the geometry. Modes the table leaves unset, and modes outside 0..26,
 * fall back to Rend::InheritedBlend. Beginning and ending a mode need both the blend_minmax and
 * the blend_subtract extensions; the two pass functions check their own extension.
 */
#include "efx/Effect.h"
#include "rend/Registries.h"
#include "anim/DeclareVariable.h"
#include <GL/glew.h>

namespace EFX {

namespace {

// Holds the arguments that setBlend passes to glBlendEquationEXT and glBlendFunc.
struct Blend {
    GLenum equation;
    GLenum source;
    GLenum destination;
};

// beginDrawMode and endDrawMode do nothing unless both extensions are present, so on such a GL not
// even GL_BLEND is enabled.
bool haveBlendExtensions() { return GLEW_EXT_blend_minmax && GLEW_EXT_blend_subtract; }

void setBlend(const Blend& blend)
{
    glBlendEquationEXT(blend.equation);
    glBlendFunc(blend.source, blend.destination);
}

// Equation and factors of modes 0..26 for a single draw; `set` false means
// "blending on, nothing else set".
struct SingleDraw {
    bool set;
    Blend blend;
};

// Indexed by mode. The names in the trailing comments of 0..11 follow the order of the "DrawMode"
// description. Among the unset entries, 6, 21, 22 and 26 are two-pass and get their blend from the
// pass functions. 23 and 24 are not two-pass, so they only keep the inherited blend.
const SingleDraw kSingleDraw[27] = {
    {true, {GL_FUNC_ADD_EXT, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}},                  // 0 src
    {true, {GL_FUNC_ADD_EXT, GL_ONE, GL_ONE_MINUS_SRC_ALPHA}},                        // 1 src_over
    {true, {GL_FUNC_ADD_EXT, GL_ONE_MINUS_DST_ALPHA, GL_ONE}},                        // 2 dst_over
    {true, {GL_FUNC_ADD_EXT, GL_DST_ALPHA, GL_ZERO}},                                 // 3 src_in
    {true, {GL_FUNC_ADD_EXT, GL_ZERO, GL_SRC_ALPHA}},                                 // 4 dst_in
    {true, {GL_FUNC_ADD_EXT, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA}},                  // 5 multiply
    {false, {}},                                                                      // 6 screen
    {true, {GL_MIN_EXT, GL_ONE, GL_ONE_MINUS_SRC_ALPHA}},                             // 7 darken
    {true, {GL_MAX_EXT, GL_ONE, GL_ONE_MINUS_SRC_ALPHA}},                             // 8 lighten
    {true, {GL_FUNC_ADD_EXT, GL_SRC_ALPHA, GL_ONE}},                                  // 9 additive
    {true, {GL_FUNC_REVERSE_SUBTRACT_EXT, GL_SRC_ALPHA, GL_ONE}},                     // 10 subtractive
    {true, {GL_FUNC_ADD_EXT, GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR}},        // 11 inv_subtractive
    {true, {GL_FUNC_REVERSE_SUBTRACT_EXT, GL_ONE, GL_SRC_ALPHA}},                     // 12
    {true, {GL_FUNC_ADD_EXT, GL_SRC_ALPHA, GL_ZERO}},                                 // 13
    {true, {GL_FUNC_ADD_EXT, GL_ZERO, GL_ONE}},                                       // 14
    {true, {GL_FUNC_ADD_EXT, GL_ONE_MINUS_DST_ALPHA, GL_ZERO}},                       // 15
    {true, {GL_FUNC_ADD_EXT, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA}},                       // 16
    {true, {GL_FUNC_ADD_EXT, GL_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA}},                  // 17
    {true, {GL_FUNC_ADD_EXT, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA}},                  // 18
    {true, {GL_FUNC_ADD_EXT, GL_ONE_MINUS_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA}},        // 19
    {true, {GL_MAX_EXT, GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR}},             // 20
    {false, {}},                                                                      // 21
    {false, {}},                                                                      // 22
    {false, {}},                                                                      // 23
    {false, {}},                                                                      // 24
    {true, {GL_FUNC_SUBTRACT_EXT, GL_ONE, GL_ONE}},                                   // 25
    {false, {}},                                                                      // 26
};

} // namespace

Effect::Effect()
{
    // Defaults to 1 (src_over in the table) and is constant and hidden until an effect calls
    // exposeDrawMode.
    drawModeVar_ = Core::declareVariable<Core::IntegerVariable>(
        *this, "DrawMode",
        "drawing mode(src, src_over, dst_over, src_in, dst_in, multiply, screen, darken, lighten, additive, "
        "subtractive, inv_subtractive)",
        1, Core::kConstant | Core::kHidden);
}

// The lookup uses the name as it stands at time 0, so the texture does not follow later changes of
// the string variable.
Ref<Rend::Texture> Effect::textureNamedBy(const Core::VariableHandle<Core::StringValue>& variable)
{
    Core::StringValue name;
    variable.evaluate(0.0f, &name);
    return Rend::TextureRegistry::instance().find(name.value);
}

void Effect::readDrawMode()
{
    // The value starts from the current drawMode before the variable is evaluated into it.
    Core::IntegerValue mode(drawMode);
    drawModeVar_.evaluate(0.0f, &mode);
    drawMode = mode.value;
}

void Effect::exposeDrawMode()
{
    Core::Variable* mode = drawModeVar_.variable();
    mode->setHiddenFlag(false);
    mode->setRebuildFlag(true);
}

void Effect::beginDrawMode(int mode)
{
    // Without both extensions this returns before enabling GL_BLEND, so the geometry draws with
    // whatever blending was already on.
    if (!haveBlendExtensions())
        return;
    glEnable(GL_BLEND);
    // For example, mode 9 sets (ADD; SRC_ALPHA, ONE), and mode 6, 23, -1 or 40 each take the
    // inherited blend.
    if (mode >= 0 && mode < 27 && kSingleDraw[mode].set)
        setBlend(kSingleDraw[mode].blend);
    else
        Rend::InheritedBlend::apply();
}

bool Effect::isTwoPassMode(int mode)
{
    // Mode 20 is the only two-pass mode whose table entry is set. Its table blend from
    // beginDrawMode is replaced by the first pass before the first drawing.
    return mode == 6 || mode == 20 || mode == 21 || mode == 22 || mode == 26;
}

void Effect::firstPassDrawMode(int mode)
{
    // Unlike beginDrawMode, this checks only the subtract extension.
    if (!GLEW_EXT_blend_subtract)
        return;
    switch (mode) {
    case 6: setBlend({GL_FUNC_REVERSE_SUBTRACT_EXT, GL_DST_COLOR, GL_ONE}); break;
    case 20: setBlend({GL_FUNC_ADD_EXT, GL_DST_COLOR, GL_ONE}); break;
    case 21:
    // Modes 21 and 22 reset only the equation and keep whatever factors beginDrawMode inherited.
    case 22: glBlendEquationEXT(GL_FUNC_ADD_EXT); break;
    case 26: setBlend({GL_FUNC_REVERSE_SUBTRACT_EXT, GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR}); break;
    default: break;
    }
}

void Effect::secondPassDrawMode(int mode)
{
    // Mode 20 returns here in every case, so the switch below never sees it. Its second-pass blend
    // depends only on the minmax extension.
    if (mode == 20) {
        if (GLEW_EXT_blend_minmax)
            setBlend({GL_FUNC_REVERSE_SUBTRACT_EXT, GL_ONE_MINUS_DST_COLOR, GL_ONE});
        return;
    }
    if (!GLEW_EXT_blend_subtract)
        return;
    switch (mode) {
    case 6:
    // After their subtractive first pass, modes 6 and 26 add the second drawing with factors (ONE,
    // ONE).
    case 26: setBlend({GL_FUNC_ADD_EXT, GL_ONE, GL_ONE}); break;
    case 21:
    case 22: glBlendEquationEXT(GL_FUNC_ADD_EXT); break;
    default: break;
    }
}

void Effect::endDrawMode(int)
{
    // This runs only under the same check as beginDrawMode, so nothing is recorded for a mode that
    // never began.
    if (haveBlendExtensions())
        Rend::InheritedBlend::recordDrawingModeEnd();
}

} // namespace EFX
