#pragma once

namespace Rend {

// Keeps the GL state around a 3D scene drawn among 2D effects: every
// attribute group goes on the attribute stack, and the projection and
// modelview matrices and the matrix mode are saved in memory (not on the
// GL's projection stack, which may be only two deep and is used by
// whoever draws around the scene). The destructor puts all of it back, so
// the state after the scope equals the state before.
class SceneStateScope {
public:
    SceneStateScope();
    ~SceneStateScope();
    SceneStateScope(const SceneStateScope&) = delete;
    SceneStateScope& operator=(const SceneStateScope&) = delete;

private:
    float projection_[16];
    float modelview_[16];
    int matrixMode_ = 0;
};

} // namespace Rend
