/*
 * Each scope reads the GL state it changes in its constructor and restores it in its destructor:
 * the line width, the depth comparison, the client vertex arrays and the two matrices.
 * Buffer-object and multitexture calls are made only when GLEW reports support for them, so
 * contexts without them skip those calls.
 */
#include "rend/GeometryScopes.h"
#include <GL/glew.h>
#include <GL/glu.h>

namespace Rend {

namespace {
bool haveBufferObjects() { return GLEW_VERSION_1_5 || GLEW_ARB_vertex_buffer_object; }
} // namespace

LineWidthScope::LineWidthScope(float width)
{
    glGetFloatv(GL_LINE_WIDTH, &previous_);
    // Widths of 0 or less leave the width found in force, and the destructor then writes that same
    // value back.
    if (width > 0)
        glLineWidth(width);
}

LineWidthScope::~LineWidthScope() { glLineWidth(previous_); }

DepthFunctionScope::DepthFunctionScope(unsigned function)
{
    glGetIntegerv(GL_DEPTH_FUNC, &previous_);
    glDepthFunc(GLenum(function));
}

DepthFunctionScope::~DepthFunctionScope() { glDepthFunc(GLenum(previous_)); }

ClientArraysScope::ClientArraysScope()
{
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    if (haveBufferObjects()) {
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    }
    if (GLEW_ARB_multitexture)
        glClientActiveTextureARB(GL_TEXTURE0_ARB);
}

ClientArraysScope::~ClientArraysScope() { glPopClientAttrib(); }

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
    // The pops run in reverse of the constructor's pushes, and the saved matrix mode is set last.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GLenum(matrixMode_));
}

} // namespace Rend
