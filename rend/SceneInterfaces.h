#pragma once

namespace Rend {

// What the renderer needs from the scene graph's cameras and lights. The
// scene nodes implement these; the renderer keeps only plain pointers
// (it does not own cameras or lights).

class SceneCamera {
public:
    virtual ~SceneCamera() = default;
    // Loads the projection and modelview matrices of this camera and leaves
    // GL_MODELVIEW as the matrix mode. `aspect` is the current viewport's
    // width / height. Returns false for a camera kind that loads nothing;
    // the renderer then leaves the view frustum as it was.
    virtual bool loadMatrices(float aspect) const = 0;
};

class SceneLight {
public:
    virtual ~SceneLight() = default;
    // Sets every parameter of GL light `glLight` (GL_LIGHT0 + slot):
    // position, direction, attenuation, colours. Returns false for a light
    // kind that sets nothing; the renderer then leaves the GL light off.
    virtual bool applyTo(unsigned glLight) const = 0;
};

} // namespace Rend
