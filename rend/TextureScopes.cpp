/*
 * Saves texture-unit GL state around work that changes it and writes the same state back when the
 * scope ends. TextureUnitScope reads one unit's bindings, enabled targets, coordinate generation
 * and environment in its constructor and restores them in its destructor, switching to that unit
 * and back to the caller's active unit each time. TextureInput pairs a renderer bind and unbind
 * with such a scope and also restores the 2D wrap modes that modulate() changed.
 * TextureBindingScope keeps only the active unit's 2D binding and its enable flag. Each helper
 * asks GLEW at the time of the call, so queries that an older GL lacks are skipped.
 */
#include "rend/TextureScopes.h"
#include "rend/Renderer.h"
#include "rend/Texture.h"
#include <GL/glew.h>

namespace Rend {

namespace {

// kUnitTargets and kUnitBindings are parallel: binding i is saved and restored for target i, and
// targetCount() limits both arrays to their first two entries before GL 1.3.
const GLenum kUnitTargets[] = {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP};
const GLenum kUnitBindings[] = {GL_TEXTURE_BINDING_1D, GL_TEXTURE_BINDING_2D, GL_TEXTURE_BINDING_3D,
                            GL_TEXTURE_BINDING_CUBE_MAP};
const GLenum kCoordinateGenerations[] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
// These 14 entries match kCombinerCount; the save and restore loops walk them in the same order,
// so index i of combiner_ always holds the same parameter.
const GLenum kCombinerParameters[] = {
    GL_COMBINE_RGB,    GL_COMBINE_ALPHA,  GL_SOURCE0_RGB,    GL_SOURCE1_RGB,    GL_SOURCE2_RGB,
    GL_SOURCE0_ALPHA,  GL_SOURCE1_ALPHA,  GL_SOURCE2_ALPHA,  GL_OPERAND0_RGB,   GL_OPERAND1_RGB,
    GL_OPERAND2_RGB,   GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA,
};
const GLenum kScaleParameters[] = {GL_RGB_SCALE, GL_ALPHA_SCALE};

// 3D textures and cube maps are GL 1.2 and 1.3; older GLs have 1D and 2D.
int targetCount() { return GLEW_VERSION_1_3 ? 4 : 2; }
bool haveCombiner() { return GLEW_VERSION_1_3 || GLEW_ARB_texture_env_combine; }

// Without multitexture there is only unit 0, so, for example, a TextureUnitScope(1) is not valid
// and neither saves nor restores anything.
int fixedFunctionUnits()
{
    if (!GLEW_ARB_multitexture)
        return 1;
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    return units;
}

int activeUnit()
{
    // Without multitexture the result is GL_TEXTURE0_ARB, and activate() then does nothing.
    GLint active = GL_TEXTURE0_ARB;
    if (GLEW_ARB_multitexture)
        glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    return active;
}

void activate(GLenum unit)
{
    if (GLEW_ARB_multitexture)
        glActiveTextureARB(unit);
}

void setEnabled(GLenum capability, bool enabled)
{
    if (enabled)
        glEnable(capability);
    else
        glDisable(capability);
}

} // namespace

// TextureUnitScope ---------------------------------------------------------------

TextureUnitScope::TextureUnitScope(int unit) : unit_(unit)
{
    // A negative or out-of-range unit makes the whole scope do nothing; the destructor checks the
    // same flag.
    valid_ = unit >= 0 && unit < fixedFunctionUnits();
    if (!valid_)
        return;
    activeUnit_ = activeUnit();
    activate(GL_TEXTURE0_ARB + GLenum(unit));
    // Bindings, enables and the environment are per unit, so they are read only after the scope's
    // own unit has been made active.
    for (int i = 0; i < targetCount(); ++i) {
        glGetIntegerv(kUnitBindings[i], &bindings_[i]);
        targetsEnabled_[i] = glIsEnabled(kUnitTargets[i]) == GL_TRUE;
    }
    for (int i = 0; i < kGenerationCount; ++i)
        generationEnabled_[i] = glIsEnabled(kCoordinateGenerations[i]) == GL_TRUE;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode_);
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color_);
    if (haveCombiner()) {
        for (int i = 0; i < kCombinerCount; ++i)
            glGetTexEnviv(GL_TEXTURE_ENV, kCombinerParameters[i], &combiner_[i]);
        for (int i = 0; i < 2; ++i)
            glGetTexEnvfv(GL_TEXTURE_ENV, kScaleParameters[i], &scales_[i]);
    }
    // The caller's active unit is put back, so constructing the scope changes no visible state.
    activate(GLenum(activeUnit_));
}

TextureUnitScope::~TextureUnitScope()
{
    if (!valid_)
        return;
    // The unit is selected again because the caller may have made another unit active during the
    // scope.
    activate(GL_TEXTURE0_ARB + GLenum(unit_));
    for (int i = 0; i < targetCount(); ++i) {
        glBindTexture(kUnitTargets[i], GLuint(bindings_[i]));
        setEnabled(kUnitTargets[i], targetsEnabled_[i]);
    }
    for (int i = 0; i < kGenerationCount; ++i)
        setEnabled(kCoordinateGenerations[i], generationEnabled_[i]);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode_);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color_);
    if (haveCombiner()) {
        for (int i = 0; i < kCombinerCount; ++i)
            glTexEnvi(GL_TEXTURE_ENV, kCombinerParameters[i], combiner_[i]);
        for (int i = 0; i < 2; ++i)
            glTexEnvf(GL_TEXTURE_ENV, kScaleParameters[i], scales_[i]);
    }
    activate(GLenum(activeUnit_));
}

// TextureInput ---------------------------------------------------------------------

TextureInput::TextureInput(Renderer& renderer, int unit, Texture* texture)
    : renderer_(renderer), unit_(unit), texture_(texture), unitState_(unit)
{
    // unitState_ is a member, so it is constructed before this body runs and has saved the unit
    // before the renderer changes it.
    renderer_.bindTexture(unit_, texture_);
}

TextureInput::~TextureInput()
{
    // The destructor body runs before the members are destroyed, so the unbind and the wrap
    // restore happen first and unitState_ then restores the unit's bindings and environment.
    renderer_.unbindTexture(unit_, texture_);
    // The wrap modes belong to the texture, not the unit: put them back on
    // the texture that was bound when they were changed.
    if (wrapChanged_) {
        glBindTexture(GL_TEXTURE_2D, wrappedTexture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap_[0]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap_[1]);
    }
}

void TextureInput::modulate(uint32_t wrap)
{
    if (wrap != 0) {
        // Only the first change records the original wrap modes and texture, so several calls
        // still restore the values that were there before any of them.
        if (!wrapChanged_) {
            GLint bound = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            wrappedTexture_ = GLuint(bound);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap_[0]);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap_[1]);
            wrapChanged_ = true;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(wrap));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(wrap));
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // All four coordinate generations are turned off, whatever the environment had; the unit scope
    // turns back on the ones that were enabled.
    for (GLenum coordinate : {GL_TEXTURE_GEN_Q, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T})
        glDisable(coordinate);
}

// TextureBindingScope ------------------------------------------------------------------

TextureBindingScope::TextureBindingScope()
{
    // Only the 2D target of the active unit is saved; other targets and units are left to
    // TextureUnitScope.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding_);
    enabled_ = glIsEnabled(GL_TEXTURE_2D) == GL_TRUE;
}

TextureBindingScope::~TextureBindingScope()
{
    glBindTexture(GL_TEXTURE_2D, GLuint(binding_));
    setEnabled(GL_TEXTURE_2D, enabled_);
}

} // namespace Rend
