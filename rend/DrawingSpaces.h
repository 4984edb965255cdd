#pragma once
#include "rend/GLScopes.h"

// The flat drawing spaces that overlays and effects set up again and
// again, each for the lifetime of the object and built from the scopes of
// GLScopes.h, so that everything they change is put back as it was found.
// Inside each: lighting and depth test off, depth writes off, an
// orthographic projection and an identity modelview (matrix mode
// modelview).
namespace Rend {

// The 640 x 480 overlay with y down in which 2D effects and the player's
// text draw, whatever the window size. Face culling off.
class ScreenOverlay {
public:
    static constexpr double kWidth = 640;
    static constexpr double kHeight = 480;

    ScreenOverlay();
    ScreenOverlay(const ScreenOverlay&) = delete;
    ScreenOverlay& operator=(const ScreenOverlay&) = delete;

private:
    EnableScope enables_;
    DepthWriteScope depthWrites_{false};
    OrthoScope space_{0, kWidth, kHeight, 0, -1, 1};
};

// The unit square with y down: x from 0 at the left to 1 at the right, y
// from 0 at the top to 1 at the bottom. Face culling is turned off only
// when asked.
class UnitSquareOverlay {
public:
    enum class FaceCulling { Keep, Off };
    explicit UnitSquareOverlay(FaceCulling culling = FaceCulling::Keep);
    UnitSquareOverlay(const UnitSquareOverlay&) = delete;
    UnitSquareOverlay& operator=(const UnitSquareOverlay&) = delete;

private:
    EnableScope enables_;
    DepthWriteScope depthWrites_{false};
    OrthoScope space_{0, 1, 1, 0, -1, 1};
};

// A frame for full-screen quads: glOrtho(left, right, bottom, top, -1, 1),
// face culling off, current colour white.
class QuadFrame {
public:
    QuadFrame(double left, double right, double bottom, double top);
    QuadFrame(const QuadFrame&) = delete;
    QuadFrame& operator=(const QuadFrame&) = delete;

private:
    EnableScope enables_;
    DepthWriteScope depthWrites_{false};
    ColorScope color_{1, 1, 1, 1};
    OrthoScope space_;
};

// The lower-left width x height corner of the current viewport as scratch
// space for multi-pass filters: viewport and scissor box set to it with the
// scissor test on, glOrtho(0, width, 0, height) (y up) or glOrtho(0,
// width, height, 0) (y down), face culling off, colour white. Each pass
// drawn there is copied back into a texture from (x(), y()).
class ScratchArea {
public:
    enum class YAxis { Up, Down };
    ScratchArea(int width, int height, YAxis axis);
    ScratchArea(const ScratchArea&) = delete;
    ScratchArea& operator=(const ScratchArea&) = delete;

    int x() const { return viewport_.viewport()[0]; }
    int y() const { return viewport_.viewport()[1]; }

private:
    ViewportScope viewport_;
    EnableScope enables_;
    DepthWriteScope depthWrites_{false};
    ColorScope color_{1, 1, 1, 1};
    OrthoScope space_;
};

} // namespace Rend
