/*
 * Builds box, torus and grid shapes as lists of positions, per-position texture coordinates and
 * quads, and turns any such geometry into a Mesh. The shape makers append through addPoint, which
 * keeps uvs at two floats per position, and addQuad, which indexes points already added.
 * meshFromGeometry then fans each polygon into triangles, makes one shader per surface and runs
 * the mesh's compute steps before setting its flags.
 */
#include "sg/MeshGeometry.h"
#include <cmath>

namespace SG {

namespace {

constexpr float kTwoPi = 6.28318530718f;

void addQuad(MeshGeometry& geometry, uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    MeshGeometry::Polygon quad;
    quad.corners = {a, b, c, d};
    geometry.polygons.push_back(quad);
}

void addPoint(MeshGeometry& geometry, const Math::Vector3& position, float u, float v)
{
    geometry.positions.push_back(position);
    geometry.uvs.push_back(u);
    geometry.uvs.push_back(v);
}

} // namespace

MeshGeometry makeBox(const Math::Vector3& size)
{
    // The size is halved so that each face point, built from unit axes in -1..1, is scaled per
    // axis: size (2, 4, 6) turns front corner (-1, -1, 1) into (-1, -2, 3).
    const Math::Vector3 h = size * 0.5f;
    // Each face: its outward axis and two in-face axes (right, up) such
    // that right x up points outward.
    struct Face {
        Math::Vector3 out, right, up;
    };
    const Face faces[6] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    MeshGeometry geometry;
    for (const Face& face : faces) {
        // Each face adds four fresh points, so no point is shared between faces and each face has
        // its own texture corners.
        const uint32_t first = static_cast<uint32_t>(geometry.positions.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& corner : corners) {
            const Math::Vector3 p = face.out + face.right * corner[0] + face.up * corner[1];
            // Corner (-1, -1) maps to texture (0, 0) and corner (1, 1) maps to texture (1, 1).
            addPoint(geometry, p * h, 0.5f * (corner[0] + 1), 0.5f * (corner[1] + 1));
        }
        addQuad(geometry, first, first + 1, first + 2, first + 3);
    }
    return geometry;
}

MeshGeometry makeTorus(float majorRadius, float minorRadius, int rings, int sides)
{
    MeshGeometry geometry;
    if (rings < 3 || sides < 3)
        return geometry;
    // The loops run to rings and sides inclusive, so the seam points repeat with u or v equal to
    // 1: rings 4 and sides 3 give 5 x 4 = 20 points and 12 quads.
    for (int ring = 0; ring <= rings; ++ring) {
        const float a = kTwoPi * static_cast<float>(ring) / static_cast<float>(rings);
        for (int side = 0; side <= sides; ++side) {
            const float b = kTwoPi * static_cast<float>(side) / static_cast<float>(sides);
            const float distance = majorRadius + minorRadius * std::cos(b);
            addPoint(geometry, {distance * std::cos(a), minorRadius * std::sin(b), -distance * std::sin(a)},
                     static_cast<float>(ring) / static_cast<float>(rings),
                     static_cast<float>(side) / static_cast<float>(sides));
        }
    }
    const uint32_t row = static_cast<uint32_t>(sides + 1);
    for (uint32_t ring = 0; ring < static_cast<uint32_t>(rings); ++ring)
        for (uint32_t side = 0; side < static_cast<uint32_t>(sides); ++side) {
            const uint32_t p = ring * row + side;
            addQuad(geometry, p, p + row, p + row + 1, p + 1);
        }
    return geometry;
}

MeshGeometry makeGrid(int columns, int rows, float width, float height)
{
    MeshGeometry geometry;
    if (columns < 1 || rows < 1)
        return geometry;
    // Points go row by row from the bottom: columns 2, rows 1 and width 4 give x values of -2, 0
    // and 2, and six points in all.
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(columns);
            const float v = static_cast<float>(y) / static_cast<float>(rows);
            addPoint(geometry, {(u - 0.5f) * width, (v - 0.5f) * height, 0.0f}, u, v);
        }
    const uint32_t row = static_cast<uint32_t>(columns + 1);
    for (uint32_t y = 0; y < static_cast<uint32_t>(rows); ++y)
        for (uint32_t x = 0; x < static_cast<uint32_t>(columns); ++x) {
            const uint32_t p = y * row + x;
            // With row 3, that example gives quads (0, 1, 4, 3) and (1, 2, 5, 4),
            // counter-clockwise seen from +Z.
            addQuad(geometry, p, p + 1, p + row + 1, p + row);
        }
    return geometry;
}

Ref<Mesh> meshFromGeometry(const MeshGeometry& geometry, const std::string& name)
{
    Ref<Mesh> mesh(new Mesh(geometry.positions.size(), 2 * geometry.polygons.size()));
    mesh->setName(name);
    for (size_t i = 0; i < geometry.positions.size(); ++i) {
        MeshVertex vertex;
        vertex.position = geometry.positions[i];
        if (geometry.hasUVs()) {
            vertex.u = geometry.uvs[2 * i];
            vertex.v = geometry.uvs[2 * i + 1];
        }
        mesh->vertices().push_back(vertex);
    }
    std::vector<Ref<Rend::Shader>> shaders;
    for (const MeshGeometry::Surface& surface : geometry.surfaces)
        shaders.push_back(Ref<Rend::Shader>(new Rend::Shader(surface.name)));
    for (const MeshGeometry::Polygon& polygon : geometry.polygons)
        for (size_t i = 1; i + 1 < polygon.corners.size(); ++i) {
            MeshFace face;
            // at() throws std::out_of_range when a polygon names a surface beyond the list.
            face.shader = shaders.at(polygon.surface);
            face.indices[0] = polygon.corners[0];
            face.indices[1] = polygon.corners[i];
            face.indices[2] = polygon.corners[i + 1];
            mesh->faces().push_back(face);
        }
    mesh->computeFacePlanes();
    mesh->computeVertexNormals();
    mesh->buildParts();
    mesh->computeBounds();
    // kStatic is set, so the first draw uploads the buffers.
    mesh->setFlags(static_cast<uint16_t>(Mesh::kNormals | Mesh::kStatic | (geometry.hasUVs() ? Mesh::kTexCoords : 0)));
    return mesh;
}

} // namespace SG
