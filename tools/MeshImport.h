#pragma once
#include "sg/Mesh.h"
#include <cstdint>
#include <string>

// Converts the models that today's modellers write (glTF, OBJ, PLY, FBX and
// the other formats Assimp reads) into an engine mesh, ready for the ".msh"
// writer: positions, normals (computed where the file has none), the first
// set of texture coordinates, and one part per material named after it.
namespace MeshImport {

struct Options {
    float scale = 1.0f;   // multiplies every position (after the file's node transforms)
    bool flipUV = false;  // v := 1 - v once more, for files whose textures come out upside down
    bool merge = false;   // one part for everything, named after the first material
};

// What the file held that an engine mesh cannot carry, counted over the
// file's meshes (a mesh placed twice counts once).
struct Dropped {
    uint32_t extraUVSets = 0;
    uint32_t colourSets = 0;
    uint32_t bones = 0;
    uint32_t morphTargets = 0;
    uint32_t animations = 0;
    uint32_t lines = 0;
    uint32_t points = 0;
    uint32_t cameras = 0;
    uint32_t lights = 0;
    uint32_t textures = 0; // pictures embedded in the file
};

struct Result {
    Ref<SG::Mesh> mesh;
    Dropped dropped;
    uint32_t meshesWithComputedNormals = 0;
};

// Reads the model file at `path`. Throws std::runtime_error with a one-line
// reason when the file cannot be read or holds no triangles.
Result importFile(const std::string& path, const Options& options);

// "1 extra UV set, 3 lines" or "nothing".
std::string describeDropped(const Dropped& dropped);

// "8 vertices, 4 faces, 2 parts (red, blue)".
std::string describeMesh(const SG::Mesh& mesh);

} // namespace MeshImport
