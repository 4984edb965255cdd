/*
 * Saves the matrix mode and both matrices into members and pushes every attribute group. The
 * destructor loads the matrices back before popping the attributes, then sets the matrix mode.
 */
#include "rend/SceneStateScope.h"
#include <GL/glew.h>

namespace Rend {

SceneStateScope::SceneStateScope()
{
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode_);
    glGetFloatv(GL_PROJECTION_MATRIX, projection_);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview_);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
}

SceneStateScope::~SceneStateScope()
{
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection_);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(modelview_);
    // Restores the matrix mode as well (transform attributes).
    glPopAttrib();
    glMatrixMode(static_cast<GLenum>(matrixMode_));
}

} // namespace Rend
