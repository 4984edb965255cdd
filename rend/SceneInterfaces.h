#pragma once
#include <cstddef>
#include <cstdint>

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
    // Draws one copy per instance, each moved to (x, y, z) and scaled by s
    // under the current transform; `instances` holds x, y, z, s per copy.
    // The default draws each copy whole; a mesh can set its arrays up once.
    virtual void drawCopies(Renderer& renderer, const float* instances, size_t count);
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

// A particle system as the renderer draws it: `count` records of `stride`
// bytes from `records`, each field at its byte offset inside a record
// (position and previous position three floats, size and life one,
// colour four). Only records whose life is above 0 are drawn.
struct SceneParticles {
    const unsigned char* records = nullptr;
    size_t count = 0;
    size_t stride = 0;
    size_t positionOffset = 0;
    size_t previousPositionOffset = 0;
    size_t sizeOffset = 0;
    size_t lifeOffset = 0;
    size_t colourOffset = 0;
    // Bits: 1 points, 2 lines from the previous position, 4 camera-facing
    // quads, 8 one line loop through the living particles.
    uint16_t drawStyle = 4;
    Shader* shader = nullptr;
    // When set, each particle is drawn as this mesh instead.
    SceneMesh* instanceMesh = nullptr;
    bool lit = true;
};

} // namespace Rend
