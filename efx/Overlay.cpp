/*
 * Undoes the constructor in reverse. The depth mask is reset by hand because the enable-bit push
 * does not save it, and glOrtho's bottom 480, top 0 puts y down.
 */
#include "efx/Overlay.h"
#include <GL/glew.h>

namespace EFX {

Overlay::Overlay()
{
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 640, 480, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

Overlay::~Overlay()
{
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glDepthMask(GL_TRUE);
    glPopAttrib();
}

} // namespace EFX
