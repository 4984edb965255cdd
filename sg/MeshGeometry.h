#pragma once
#include "math/Vector3.h"
#include "sg/Mesh.h"
#include <cstdint>
#include <string>
#include <vector>

namespace SG {

// Plain polygon geometry made by code (shapes for examples, tests and
// benchmarks), before it becomes a mesh file or a mesh.
struct MeshGeometry {
    struct Polygon {
        std::vector<uint32_t> corners; // counter-clockwise seen from the front
        uint32_t surface = 0;          // index into `surfaces`
    };
    struct Surface {
        std::string name;
        float transparency = 0.0f;
    };

    std::vector<Math::Vector3> positions;
    std::vector<float> uvs; // u, v per position; empty for none
    std::vector<Polygon> polygons;
    std::vector<Surface> surfaces{{"Default", 0.0f}};

    bool hasUVs() const { return !uvs.empty(); }
};

// An axis-aligned box centred on the origin: six quads of four points
// each, every face mapped to the whole texture.
MeshGeometry makeBox(const Math::Vector3& size);
// A torus around the Y axis: rings x sides quads, texture wrapped once
// around each way (the seams repeat their points).
MeshGeometry makeTorus(float majorRadius, float minorRadius, int rings, int sides);
// A flat grid of columns x rows quads in the XY plane facing +Z, centred
// on the origin, mapped to the whole texture with (0, 0) at the bottom left.
MeshGeometry makeGrid(int columns, int rows, float width, float height);

// The mesh of the geometry: polygons fanned into triangles, face planes and
// vertex normals computed, one part per surface (each surface a new shader
// of its name, not registered), flags 11 (normals, texture coordinates,
// static) or 9 without texture coordinates.
Ref<Mesh> meshFromGeometry(const MeshGeometry& geometry, const std::string& name);

} // namespace SG
