/*
 * Scope objects that save one piece of fixed-function GL state when built and put it back when
 * destroyed. Some use the GL's attribute stacks, pushing in the constructor and popping in the
 * destructor; the others read values with glGet and set them again. Helpers choose core or
 * extension entry points by GL version. InheritedBlend keeps a file-wide record of one blend
 * equation and one factor pair, which apply replays later.
 */
#include "rend/GLScopes.h"
#include <GL/glew.h>
#include <GL/glu.h>

namespace Rend {

namespace {

bool haveBlendEquation() { return GLEW_VERSION_1_4 || GLEW_EXT_blend_minmax; }
bool haveSeparateEquations() { return GLEW_VERSION_2_0 || GLEW_EXT_blend_equation_separate; }
bool haveSeparateFactors() { return GLEW_VERSION_1_4 || GLEW_EXT_blend_func_separate; }

// Core entry points where the GL has them, else the extensions'.
void setBlendEquations(GLenum rgb, GLenum alpha)
{
    // Preference runs from the core separate call down to a single equation for both. Without
    // separate equations `alpha` is dropped, and with no blend-equation support nothing is set.
    if (GLEW_VERSION_2_0)
        glBlendEquationSeparate(rgb, alpha);
    else if (GLEW_EXT_blend_equation_separate)
        glBlendEquationSeparateEXT(rgb, alpha);
    else if (GLEW_VERSION_1_4)
        glBlendEquation(rgb);
    else if (GLEW_EXT_blend_minmax)
        glBlendEquationEXT(rgb);
}

void setBlendFactors(GLenum sourceRGB, GLenum destinationRGB, GLenum sourceAlpha, GLenum destinationAlpha)
{
    // Without separate factors the alpha pair is dropped, and glBlendFunc applies the RGB pair to
    // alpha too.
    if (GLEW_VERSION_1_4)
        glBlendFuncSeparate(sourceRGB, destinationRGB, sourceAlpha, destinationAlpha);
    else if (GLEW_EXT_blend_func_separate)
        glBlendFuncSeparateEXT(sourceRGB, destinationRGB, sourceAlpha, destinationAlpha);
    else
        glBlendFunc(sourceRGB, destinationRGB);
}

void setEnabled(GLenum capability, bool enabled)
{
    if (enabled)
        glEnable(capability);
    else
        glDisable(capability);
}

} // namespace

EnableScope::EnableScope() { glPushAttrib(GL_ENABLE_BIT); }

EnableScope::~EnableScope() { glPopAttrib(); }

DepthWriteScope::DepthWriteScope(bool write)
{
    GLboolean previous = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &previous);
    previous_ = previous;
    glDepthMask(write ? GL_TRUE : GL_FALSE);
}

DepthWriteScope::~DepthWriteScope() { glDepthMask(previous_); }

ColorScope::ColorScope() { glGetFloatv(GL_CURRENT_COLOR, previous_); }

ColorScope::ColorScope(float r, float g, float b, float a) : ColorScope() { glColor4f(r, g, b, a); }

ColorScope::~ColorScope() { glColor4fv(previous_); }

ClearColorScope::ClearColorScope(float r, float g, float b, float a)
{
    glGetFloatv(GL_COLOR_CLEAR_VALUE, previous_);
    glClearColor(r, g, b, a);
}

ClearColorScope::~ClearColorScope() { glClearColor(previous_[0], previous_[1], previous_[2], previous_[3]); }

NormalScope::NormalScope() { glGetFloatv(GL_CURRENT_NORMAL, previous_); }

NormalScope::~NormalScope() { glNormal3fv(previous_); }

LineScope::LineScope(float width, bool smooth)
{
    // GL_LINE_BIT holds the width and the smooth enable, so the pop undoes both. A width of 0 or
    // less keeps the current width, while smoothing is always set one way or the other.
    glPushAttrib(GL_LINE_BIT);
    if (width > 0.0f)
        glLineWidth(width);
    setEnabled(GL_LINE_SMOOTH, smooth);
}

LineScope::~LineScope() { glPopAttrib(); }

PointScope::PointScope(float size, bool smooth)
{
    glPushAttrib(GL_POINT_BIT);
    if (size > 0.0f)
        glPointSize(size);
    setEnabled(GL_POINT_SMOOTH, smooth);
}

PointScope::~PointScope() { glPopAttrib(); }

ClientArrayScope::ClientArrayScope()
{
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    // Inside the scope, array pointers are client memory addresses rather than buffer offsets, and
    // client texture-coordinate arrays go to unit 0.
    if (GLEW_VERSION_1_5)
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (GLEW_VERSION_1_3)
        glClientActiveTexture(GL_TEXTURE0);
}

ClientArrayScope::~ClientArrayScope() { glPopClientAttrib(); }

BlendScope::BlendScope()
{
    // When the GL lacks separate alpha factors or equations, they are taken equal to the RGB ones,
    // so the destructor can pass all four through the same setters.
    enabled_ = glIsEnabled(GL_BLEND) == GL_TRUE;
    glGetIntegerv(GL_BLEND_SRC, &sourceRGB_);
    glGetIntegerv(GL_BLEND_DST, &destinationRGB_);
    sourceAlpha_ = sourceRGB_;
    destinationAlpha_ = destinationRGB_;
    if (haveSeparateFactors()) {
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &sourceAlpha_);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &destinationAlpha_);
    }
    if (haveBlendEquation())
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &equationRGB_);
    equationAlpha_ = equationRGB_;
    if (haveSeparateEquations())
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &equationAlpha_);
    // The color write mask is saved too, so channels masked inside the scope are unmasked again.
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    for (int i = 0; i < 4; ++i)
        colorMask_[i] = mask[i];
}

BlendScope::~BlendScope()
{
    setEnabled(GL_BLEND, enabled_);
    setBlendFactors(GLenum(sourceRGB_), GLenum(destinationRGB_), GLenum(sourceAlpha_), GLenum(destinationAlpha_));
    setBlendEquations(GLenum(equationRGB_), GLenum(equationAlpha_));
    glColorMask(colorMask_[0], colorMask_[1], colorMask_[2], colorMask_[3]);
}

namespace InheritedBlend {

namespace {
struct Recorded {
    bool haveEquation = false;
    GLenum equation = GL_FUNC_ADD;
    bool haveFactors = false;
    GLenum source = GL_ONE;
    GLenum destination = GL_ZERO;
};
Recorded recorded;
} // namespace

void recordDrawingModeEnd()
{
    // GL_FUNC_ADD with ONE, ZERO is the GL's initial blend state, so apply after a drawing mode
    // ends returns blending to that default.
    recordEquation(GL_FUNC_ADD);
    recordFactors(GL_ONE, GL_ZERO);
}

void recordFactors(unsigned source, unsigned destination)
{
    recorded.haveFactors = true;
    recorded.source = source;
    recorded.destination = destination;
}

void recordEquation(unsigned equation)
{
    recorded.haveEquation = true;
    recorded.equation = equation;
}

void forget() { recorded = Recorded(); }

void apply()
{
    // Only recorded parts are set. The one equation goes to both RGB and alpha, and glBlendFunc
    // gives alpha the same factors.
    if (recorded.haveEquation)
        setBlendEquations(recorded.equation, recorded.equation);
    if (recorded.haveFactors)
        glBlendFunc(recorded.source, recorded.destination);
}

} // namespace InheritedBlend

ViewportScope::ViewportScope()
{
    glGetIntegerv(GL_VIEWPORT, viewport_);
    // Scissor testing itself, on or off, is not saved.
    glGetIntegerv(GL_SCISSOR_BOX, scissor_);
}

ViewportScope::~ViewportScope()
{
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    glScissor(scissor_[0], scissor_[1], scissor_[2], scissor_[3]);
}

OrthoScope::OrthoScope(double left, double right, double bottom, double top, double nearZ, double farZ)
{
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode_);
    // Between constructor and destructor GL_MODELVIEW is current; the caller's matrix mode comes
    // back only in the destructor.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(left, right, bottom, top, nearZ, farZ);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

OrthoScope::~OrthoScope()
{
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GLenum(matrixMode_));
}

ARBProgramBindingScope::ARBProgramBindingScope()
{
    // Only the bound program names are saved, for each extension present; whether the targets are
    // enabled is not.
    if (GLEW_ARB_vertex_program)
        glGetProgramivARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &vertexProgram_);
    if (GLEW_ARB_fragment_program)
        glGetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &fragmentProgram_);
}

ARBProgramBindingScope::~ARBProgramBindingScope()
{
    if (GLEW_ARB_vertex_program)
        glBindProgramARB(GL_VERTEX_PROGRAM_ARB, GLuint(vertexProgram_));
    if (GLEW_ARB_fragment_program)
        glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, GLuint(fragmentProgram_));
}

PerspectiveScope::PerspectiveScope(double fieldOfViewY, double aspect, double nearZ, double farZ)
{
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode_);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(fieldOfViewY, aspect, nearZ, farZ);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

PerspectiveScope::~PerspectiveScope()
{
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GLenum(matrixMode_));
}

DepthFunctionScope::DepthFunctionScope(unsigned function)
{
    glGetIntegerv(GL_DEPTH_FUNC, &previous_);
    glDepthFunc(GLenum(function));
}

DepthFunctionScope::~DepthFunctionScope() { glDepthFunc(GLenum(previous_)); }

} // namespace Rend
