/*
 * Checks the draw-mode table that ClassReference::drawModes returns against the OpenGL blend state
 * that EFX::Effect actually sets. For each mode the test starts the mode, reads the blend equation
 * and factors back from the GL context and formats them as text in the form the table uses.
 * Two-pass modes are also checked after firstPassDrawMode and secondPassDrawMode. The fixture
 * provides a current GL context for these calls.
 */
#include "GLTestContext.h"
#include "efx/Effect.h"
#include "rend/GLScopes.h"
#include "tools/ClassReference.h"
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <map>

namespace {

class DrawModeTableGL : public GLTestContext::Fixture {};

// Maps the blend equations and factors named here to their names; any other value comes back as
// its decimal number, so an unexpected setting still shows in the failure message.
std::string blendName(GLint value)
{
    static const std::map<GLint, std::string> names = {
        {GL_FUNC_ADD_EXT, "ADD"},
        {GL_FUNC_SUBTRACT_EXT, "SUBTRACT"},
        {GL_FUNC_REVERSE_SUBTRACT_EXT, "REVERSE_SUBTRACT"},
        {GL_MIN_EXT, "MIN"},
        {GL_MAX_EXT, "MAX"},
        {GL_ZERO, "ZERO"},
        {GL_ONE, "ONE"},
        {GL_SRC_ALPHA, "SRC_ALPHA"},
        {GL_ONE_MINUS_SRC_ALPHA, "ONE_MINUS_SRC_ALPHA"},
        {GL_DST_ALPHA, "DST_ALPHA"},
        {GL_ONE_MINUS_DST_ALPHA, "ONE_MINUS_DST_ALPHA"},
        {GL_SRC_COLOR, "SRC_COLOR"},
        {GL_ONE_MINUS_SRC_COLOR, "ONE_MINUS_SRC_COLOR"},
        {GL_DST_COLOR, "DST_COLOR"},
        {GL_ONE_MINUS_DST_COLOR, "ONE_MINUS_DST_COLOR"},
    };
    auto found = names.find(value);
    return found == names.end() ? std::to_string(value) : found->second;
}

// Reads the current equation and source and destination factors and joins them as "EQUATION;
// SOURCE, DESTINATION", for example "REVERSE_SUBTRACT; DST_COLOR, ONE".
std::string currentBlend()
{
    GLint equation = 0, source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_EQUATION_EXT, &equation);
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    return blendName(equation) + "; " + blendName(source) + ", " + blendName(destination);
}

} // namespace

// The reference's blending of each mode is what the effects set: a single
// draw's equation and factors, and both passes of the two-pass modes that
// set all three.
TEST_F(DrawModeTableGL, ReferenceTableIsWhatTheEffectsSet)
{
    for (const ClassReference::DrawMode& m : ClassReference::drawModes()) {
        // Each mode gets its own BlendScope, made before its draw mode begins and ended with the
        // loop iteration.
        Rend::BlendScope blending;
        EFX::Effect::beginDrawMode(m.mode);
        // Only entries containing ';' hold blend text; the others are not compared with the GL
        // state.
        if (std::string(m.singleDraw).find(';') != std::string::npos) {
            EXPECT_EQ(currentBlend(), m.singleDraw) << "mode " << m.mode;
        }
        if (std::string(m.firstPass).find(';') != std::string::npos) {
            // ASSERT stops the test: calling the pass functions for a mode that is not two-pass
            // would compare against state that means nothing.
            ASSERT_TRUE(EFX::Effect::isTwoPassMode(m.mode)) << "mode " << m.mode;
            EFX::Effect::firstPassDrawMode(m.mode);
            EXPECT_EQ(currentBlend(), m.firstPass) << "mode " << m.mode;
            EFX::Effect::secondPassDrawMode(m.mode);
            EXPECT_EQ(currentBlend(), m.secondPass) << "mode " << m.mode;
        }
        // endDrawMode is called for every mode, including those whose entries were not compared.
        EFX::Effect::endDrawMode(m.mode);
    }
}
