/*
 * Each constructor's body runs after its member scopes are set up, then turns off lighting and
 * depth test, and face culling where asked. ScratchArea also narrows the viewport and scissor box.
 */
#include "rend/DrawingSpaces.h"
#include <GL/glew.h>

namespace Rend {

namespace {

// Culling is left as it was unless cullingOff is true.
void flatDrawing(bool cullingOff)
{
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    if (cullingOff)
        glDisable(GL_CULL_FACE);
}

} // namespace

ScreenOverlay::ScreenOverlay() { flatDrawing(true); }

UnitSquareOverlay::UnitSquareOverlay(FaceCulling culling) { flatDrawing(culling == FaceCulling::Off); }

QuadFrame::QuadFrame(double left, double right, double bottom, double top) : space_(left, right, bottom, top, -1, 1)
{
    flatDrawing(true);
}

ScratchArea::ScratchArea(int width, int height, YAxis axis)
    : space_(0, width, axis == YAxis::Up ? 0 : height, axis == YAxis::Up ? height : 0, -1, 1)
{
    flatDrawing(true);
    // x() and y() come from the viewport captured by viewport_ before this change.
    glViewport(x(), y(), width, height);
    glScissor(x(), y(), width, height);
    glEnable(GL_SCISSOR_TEST);
}

} // namespace Rend
