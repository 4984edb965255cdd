#pragma once

namespace Rend {

class Renderer;
class Shader;

// What the renderer needs from the scene graph's cameras, lights and
// meshes. The scene nodes implement these; the renderer keeps only plain
// pointers (it owns none of them).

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

// Indexed geometry that draws itself whole: arrays on, every part under
// its shader, arrays off, the caller's client array state kept.
class SceneMesh {
public:
    virtual ~SceneMesh() = default;
    virtual void draw(Renderer& renderer) = 0;
};

// A camera-facing quad around the current origin. `width` and `height` are
// half extents; `mode` picks the plane (0: view z and y, 1: view x and z,
// 2: view x and y).
struct BillboardQuad {
    int mode = 1;
    float width = 1.0f;
    float height = 1.0f;
    Shader* shader = nullptr;
    bool lit = true;
};

// The glow drawn at a point light: a camera-facing quad of half size
// `range` in the light's diffuse colour, only when it has a shader.
struct LightSprite {
    Shader* shader = nullptr;
    float range = 1.0f;
    float color[4] = {1, 1, 1, 1};
    bool lit = true;
};

} // namespace Rend
