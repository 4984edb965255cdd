/*
 * Tests the LightWave object reader, `SG::LightWaveFile::read`, on objects written by
 * `writeLightWave` from generated geometry and on objects assembled chunk by chunk with
 * `LwoBuilder`. They check the read mesh's vertices, triangulated faces, parts grouped by surface,
 * flags and the shaders registered for its surfaces. The projection helpers `planarUV`,
 * `cylindricalUV` and `sphericalUV` are checked directly against worked values, then used as the
 * reference for every corner the reader maps by projection. Damaged objects must either be refused
 * with an error message or be read with the bad pieces dropped.
 */
#include "rend/Registries.h"
#include "sg/LightWaveFile.h"
#include "sg/LightWaveWriter.h"
#include "sg/MeshGeometry.h"
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using Math::Vector3;
using SG::LwoBuilder;
using SG::Mesh;

namespace {

// Clears the shader registry around each test, so checks such as `find("second")` see only
// surfaces registered by that test's reads.
class LightWave : public ::testing::Test {
protected:
    void SetUp() override { Rend::ShaderRegistry::destroyInstance(); }
    void TearDown() override { Rend::ShaderRegistry::destroyInstance(); }

    // The name "test.lwo" becomes the mesh name, as the first test checks.
    static Ref<Mesh> read(const std::vector<uint8_t>& bytes, std::string& error)
    {
        return SG::LightWaveFile::read(bytes.data(), bytes.size(), "test.lwo", error);
    }
    // Records a non-fatal failure with the reader's message when the read fails, and still returns
    // the null mesh so callers can ASSERT on it.
    static Ref<Mesh> read(const std::vector<uint8_t>& bytes)
    {
        std::string error;
        Ref<Mesh> mesh = read(bytes, error);
        EXPECT_TRUE(mesh) << error;
        return mesh;
    }
};

// Chunk bodies for objects put together by hand.
LwoBuilder tagsChunk(const std::vector<std::string>& names)
{
    // The position of each name in the list is the tag index that PTAG entries and surface lookups
    // refer to.
    LwoBuilder body;
    for (const std::string& name : names)
        body.evenString(name);
    return body;
}

// A layer with the given number, zero flags, a pivot at the origin and an empty name, in that
// order as the LAYR layout expects.
LwoBuilder layerChunk(uint16_t number)
{
    LwoBuilder body;
    body.u16(number);
    body.u16(0);
    body.vector({0, 0, 0});
    body.evenString("");
    return body;
}

LwoBuilder pointsChunk(const std::vector<Vector3>& points)
{
    LwoBuilder body;
    for (const Vector3& p : points)
        body.vector(p);
    return body;
}

// Writes the polygon type ID first, then for each polygon its corner count as a u16 followed by
// each corner through `index`. Passing "PTCH" instead of "FACE" builds patches.
LwoBuilder polygonsChunk(const std::vector<std::vector<uint32_t>>& polygons, const char* type = "FACE")
{
    LwoBuilder body;
    body.id(type);
    for (const std::vector<uint32_t>& polygon : polygons) {
        body.u16(static_cast<uint16_t>(polygon.size()));
        for (uint32_t corner : polygon)
            body.index(corner);
    }
    return body;
}

// Pairs of a polygon index and a tag index into TAGS, under the SURF type that marks them as
// surface assignments.
LwoBuilder surfaceTagsChunk(const std::vector<std::pair<uint32_t, uint16_t>>& entries)
{
    LwoBuilder body;
    body.id("SURF");
    for (const auto& entry : entries) {
        body.index(entry.first);
        body.u16(entry.second);
    }
    return body;
}

// One vertex map entry: a point, the polygon it applies to, and the map's values for that point.
struct MapEntry {
    uint32_t point;
    uint32_t polygon; // discontinuous maps only
    std::vector<float> values;
};

// Writes each entry's values as they are, so the caller must give each entry as many values as
// `dimension` says. With `discontinuous` set, each point is followed by its polygon index, as the
// VMAD layout requires.
LwoBuilder vertexMapChunk(uint16_t dimension, const std::string& name, const std::vector<MapEntry>& entries,
                          bool discontinuous = false)
{
    LwoBuilder body;
    body.id("TXUV");
    body.u16(dimension);
    body.evenString(name);
    for (const MapEntry& entry : entries) {
        body.index(entry.point);
        if (discontinuous)
            body.index(entry.polygon);
        for (float value : entry.values)
            body.f32(value);
    }
    return body;
}

// A surface whose one image block is placed as given.
LwoBuilder surfaceChunk(const std::string& name, uint16_t projection, const std::string& vertexMap,
                        const Vector3& size = {1, 1, 1})
{
    // Builds the sub-chunks inside out. CNTR and SIZE go into TMAP; IMAP, TMAP, PROJ, AXIS and
    // VMAP go into one BLOK; the BLOK goes after the surface name and an empty source name.
    LwoBuilder header, centre, extent, textureMap, proj, axis, mapName, block, body;
    header.evenString("\x80");
    centre.vector({0, 0, 0});
    centre.index(0);
    extent.vector(size);
    extent.index(0);
    textureMap.subChunk("CNTR", centre);
    textureMap.subChunk("SIZE", extent);
    proj.u16(projection);
    // Every surface built here gives the same axis. Cases that pass 5, the UV projection, rely on
    // the named vertex map instead.
    axis.u16(2);
    mapName.evenString(vertexMap);
    block.subChunk("IMAP", header);
    block.subChunk("TMAP", textureMap);
    block.subChunk("PROJ", proj);
    block.subChunk("AXIS", axis);
    block.subChunk("VMAP", mapName);
    body.evenString(name);
    body.evenString("");
    body.subChunk("BLOK", block);
    return body;
}

// Corners run anticlockwise from the origin, so a quad over 0, 1, 2, 3 faces +Z.
const std::vector<Vector3> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// TAGS, LAYR, PNTS of the unit square and one quad over it.
LwoBuilder squareObject()
{
    // No PTAG chunk is written, so the quad takes its surface from the one tag, and damaged cases
    // expect it to be named "Default".
    LwoBuilder file;
    file.chunk("TAGS", tagsChunk({"Default"}));
    file.chunk("LAYR", layerChunk(0));
    file.chunk("PNTS", pointsChunk(kSquare));
    file.chunk("POLS", polygonsChunk({{0, 1, 2, 3}}));
    return file;
}

// The polygon field is 0 throughout, because a continuous VMAP does not write it.
std::vector<MapEntry> squareUVs()
{
    return {{0, 0, {0, 0}}, {1, 0, {1, 0}}, {2, 0, {1, 1}}, {3, 0, {0, 1}}};
}

void expectUV(const SG::MeshVertex& vertex, float u, float v, const std::string& what)
{
    EXPECT_NEAR(vertex.u, u, 1e-5f) << what;
    EXPECT_NEAR(vertex.v, v, 1e-5f) << what;
}

} // namespace

// A 1 by 1 grid written and read back: four points and one quad.
TEST_F(LightWave, AQuadBecomesTwoFacesSharingItsPlaneAndCoordinates)
{
    Ref<Mesh> mesh = read(SG::writeLightWave(SG::makeGrid(1, 1, 2, 2)));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->name(), "test.lwo");
    // The reader's flag value for normals, texture coordinates and static, as the inline comment
    // lists them.
    EXPECT_EQ(mesh->flags(), 11); // normals, texture coordinates, static
    ASSERT_EQ(mesh->vertices().size(), 4u);
    ASSERT_EQ(mesh->faces().size(), 2u);
    // The grid's quad runs 0, 1, 3, 2: fanned from its first corner.
    const uint32_t first[3] = {0, 1, 3}, second[3] = {0, 3, 2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mesh->faces()[0].indices[i], first[i]);
        EXPECT_EQ(mesh->faces()[1].indices[i], second[i]);
    }
    for (const SG::MeshFace& face : mesh->faces()) {
        EXPECT_EQ(face.plane.normal(), Vector3(0, 0, 1));
        EXPECT_EQ(face.plane.d, 0.0f);
        EXPECT_EQ(face.shader, Rend::ShaderRegistry::instance().find("Default"));
    }
    // v is turned over: the map's (0, 0) at the bottom left becomes (0, 1).
    expectUV(mesh->vertices()[0], 0, 1, "bottom left");
    expectUV(mesh->vertices()[3], 1, 0, "top right");
    EXPECT_EQ(mesh->vertices()[2].normal, Vector3(0, 0, 1));
    ASSERT_EQ(mesh->parts().size(), 1u);
    // Both triangles share one surface, so they form one part whose indices follow face order.
    EXPECT_EQ(mesh->parts()[0].indices, (std::vector<uint32_t>{0, 1, 3, 0, 3, 2}));
    EXPECT_EQ(mesh->bounds().centre, Vector3(0, 0, 0));
}

// Two quads share the edge through points 1 and 2. The VMAD gives three per-polygon entries, each
// of which should append one copy of its point after the six originals.
TEST_F(LightWave, DiscontinuousCoordinatesCopyVerticesOncePerEntry)
{
    LwoBuilder file;
    file.chunk("TAGS", tagsChunk({"Default"}));
    file.chunk("LAYR", layerChunk(0));
    file.chunk("PNTS", pointsChunk({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}}));
    file.chunk("POLS", polygonsChunk({{0, 1, 2, 3}, {1, 4, 5, 2}}));
    file.chunk("PTAG", surfaceTagsChunk({{0, 0}, {1, 0}}));
    std::vector<MapEntry> uvs;
    for (uint32_t i = 0; i < 6; ++i)
        uvs.push_back({i, 0, {0.25f * float(i), 0.5f}});
    file.chunk("VMAP", vertexMapChunk(2, "UV", uvs));
    // Point 1 has its own coordinates in each polygon: a seam.
    file.chunk("VMAD", vertexMapChunk(2, "UV", {{0, 0, {0.9f, 0.8f}}, {1, 0, {0.1f, 0.1f}}, {1, 1, {0.2f, 0.3f}}},
                                      true));
    file.chunk("SURF", surfaceChunk("Default", 5, "UV"));
    Ref<Mesh> mesh = read(file.form());
    ASSERT_TRUE(mesh);

    // Six points plus one copy for each of the three VMAD entries: point 0 in polygon 0 becomes 6,
    // point 1 in polygon 0 becomes 7, and point 1 in polygon 1 becomes 8.
    ASSERT_EQ(mesh->vertices().size(), 9u);
    // Quad 0, 1, 2, 3 becomes 6, 7, 2, 3 and is fanned from 6. Quad 1, 4, 5, 2 becomes 8, 4, 5, 2
    // and is fanned from 8.
    const uint32_t expected[4][3] = {{6, 7, 2}, {6, 2, 3}, {8, 4, 5}, {8, 5, 2}};
    ASSERT_EQ(mesh->faces().size(), 4u);
    for (int f = 0; f < 4; ++f)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(mesh->faces()[f].indices[i], expected[f][i]) << f << "," << i;
    // The VMAD value (0.9, 0.8) with v turned over gives (0.9, 0.2).
    expectUV(mesh->vertices()[6], 0.9f, 0.2f, "corner 0 of the first polygon, in both its triangles");
    expectUV(mesh->vertices()[7], 0.1f, 0.9f, "point 1 in the first polygon");
    expectUV(mesh->vertices()[8], 0.2f, 0.7f, "point 1 in the second polygon");
    // The VMAP gives point 2 the values (0.25 * 2, 0.5), and 1 - 0.5 leaves v at 0.5.
    expectUV(mesh->vertices()[2], 0.5f, 0.5f, "a point without a seam keeps the map");
    EXPECT_EQ(mesh->vertices()[8].position, mesh->vertices()[1].position);
}

// The quads use surfaces B, A, D, C, A in turn. A and C come first in order of first use. B and D,
// whose second values are 0.5 and NaN, follow after them.
TEST_F(LightWave, SurfacesAreGroupedInOrderOfUseWithTransparentOnesLast)
{
    SG::MeshGeometry geometry = SG::makeGrid(5, 1, 5, 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    geometry.surfaces = {{"A", 0.0f}, {"B", 0.5f}, {"C", 0.0f}, {"D", nan}};
    const uint32_t surfaceOfQuad[5] = {1, 0, 3, 2, 0};
    for (int i = 0; i < 5; ++i)
        geometry.polygons[i].surface = surfaceOfQuad[i];
    Ref<Mesh> mesh = read(SG::writeLightWave(geometry));
    ASSERT_TRUE(mesh);

    std::string order;
    for (const SG::MeshPart& part : mesh->parts())
        order += part.shader->name + std::to_string(part.indices.size() / 3) + " ";
    // A covers quads 1 and 4, giving 4 triangles. Each other surface covers one quad, giving 2
    // triangles.
    EXPECT_EQ(order, "A4 C2 B2 D2 ");
    // Within a surface the polygons keep file order: quad 1 before quad 4.
    EXPECT_EQ(mesh->faces()[0].indices[0], 1u);
    EXPECT_EQ(mesh->faces()[2].indices[0], 4u);
}

// Axis numbers run 1 to 3 for X, Y and Z, and 0 means none. In the planar cases each expected
// value is a coordinate of d over the matching size plus 0.5: for planar X, 3/12 + 0.5 = 0.75 and
// -2/8 + 0.5 = 0.25. For the low cylinders, -0.75 + 0.5 = -0.25 is raised by one turn to 0.75, and
// -3/2 + 0.5 = -1 is raised to 0.
TEST_F(LightWave, ProjectionFormulas)
{
    const float quarter = 0.25f;
    struct Case {
        const char* what;
        int kind; // 0 planar, 1 cylindrical, 2 spherical
        int axis;
        Vector3 d;
        Vector3 size;
        float u, v;
    };
    const Case cases[] = {
        {"planar X", 0, 1, {1, -2, 3}, {4, 8, 12}, 0.75f, 0.25f},
        {"planar Y", 0, 2, {1, -2, 3}, {4, 8, 12}, 0.75f, 0.75f},
        {"planar Z", 0, 3, {1, -2, 3}, {4, 8, 12}, 0.75f, 0.25f},
        {"planar, no axis", 0, 0, {1, -2, 3}, {4, 8, 12}, 0, 0},
        {"cylinder Y, front", 1, 2, {0, 0, 1}, {1, 1, 1}, 1, 0.5f},
        {"cylinder Y, +x", 1, 2, {1, 0, 0}, {1, 1, 1}, 1 - quarter, 0.5f},
        {"cylinder Y, back", 1, 2, {0, 0, -1}, {1, 1, 1}, 0.5f, 0.5f},
        {"cylinder Y, -x", 1, 2, {-1, 0, 0}, {1, 1, 1}, quarter, 0.5f},
        {"cylinder Y, high", 1, 2, {0, 3, 1}, {1, 2, 1}, 1, 2},
        {"cylinder Y, low: raised by whole turns", 1, 2, {0, -0.75f, 1}, {1, 1, 1}, 1, 0.75f},
        {"cylinder Y, low by more than a turn", 1, 2, {0, -3, 1}, {1, 2, 1}, 1, 0},
        {"cylinder Z", 1, 3, {1, 0, 0.25f}, {1, 1, 1}, 1 - quarter, 0.75f},
        {"cylinder Z, -y", 1, 3, {0, -1, 0}, {1, 1, 1}, 1, 0.5f},
        {"cylinder X", 1, 1, {0.25f, -1, 0}, {1, 1, 1}, 1 - quarter, 0.75f},
        {"cylinder X, front", 1, 1, {0, 0, 1}, {1, 1, 1}, 1, 0.5f},
        {"sphere Y, pole", 2, 2, {0, 1, 0}, {1, 1, 1}, 1, 0},
        {"sphere Y, other pole", 2, 2, {0, -1, 0}, {1, 1, 1}, 1, 1},
        {"sphere Y, equator", 2, 2, {1, 0, 0}, {1, 1, 1}, 1 - quarter, 0.5f},
        {"sphere Z, pole", 2, 3, {0, 0, 2}, {1, 1, 1}, 1, 0},
    };
    for (const Case& c : cases) {
        // Starts outside every expected value, so a helper that left an output unset would fail.
        float u = -1, v = -1;
        if (c.kind == 0)
            SG::LightWaveFile::planarUV(c.axis, c.d, c.size, u, v);
        else if (c.kind == 1)
            SG::LightWaveFile::cylindricalUV(c.axis, c.d, c.size, u, v);
        else
            SG::LightWaveFile::sphericalUV(c.axis, c.d, u, v);
        EXPECT_NEAR(u, c.u, 1e-5f) << c.what;
        EXPECT_NEAR(v, c.v, 1e-5f) << c.what;
    }
}

// For each projection, every corner of every face must carry what the helper gives for the point's
// offset from the placement centre, with v turned over. The stored axis runs from 0, so it is
// raised by one to match the helpers.
TEST_F(LightWave, ProjectionsReachEveryCornerOfEveryPolygon)
{
    const SG::MeshGeometry grid = SG::makeGrid(3, 2, 3, 2);
    SG::MeshGeometry box = SG::makeBox({2, 2, 2});

    struct Case {
        const char* what;
        const SG::MeshGeometry* geometry;
        uint16_t projection; // as stored
        uint16_t axis;
    };
    // The cubic case uses a box, whose faces each run along one axis. The other cases use a flat
    // grid.
    const Case cases[] = {
        {"planar", &grid, 0, 2},
        {"cylindrical", &grid, 1, 1},
        {"spherical", &grid, 2, 2},
        {"cubic", &box, 3, 0},
    };
    for (const Case& c : cases) {
        SG::LwoTexturePlacement placement;
        placement.projection = c.projection;
        placement.axis = c.axis;
        placement.centre = {0.5f, 0.25f, -1};
        placement.size = {2, 3, 4};
        // Writing with a placement makes the writer emit a projected image block in place of a UV
        // map.
        Ref<Mesh> mesh = read(SG::writeLightWave(*c.geometry, placement));
        ASSERT_TRUE(mesh) << c.what;
        EXPECT_EQ(mesh->flags() & Mesh::kTexCoords, Mesh::kTexCoords) << c.what;
        for (const SG::MeshFace& face : mesh->faces())
            for (uint32_t index : face.indices) {
                const SG::MeshVertex& vertex = mesh->vertices()[index];
                const Vector3 d = vertex.position - placement.centre;
                float u = 0, v = 0;
                if (c.projection == 0)
                    SG::LightWaveFile::planarUV(c.axis + 1, d, placement.size, u, v);
                else if (c.projection == 1)
                    SG::LightWaveFile::cylindricalUV(c.axis + 1, d, placement.size, u, v);
                else if (c.projection == 2)
                    SG::LightWaveFile::sphericalUV(c.axis + 1, d, u, v);
                else // a box face's axis is the one its normal runs along
                    SG::LightWaveFile::planarUV(std::fabs(face.plane.a) > 0.5f ? 1 : std::fabs(face.plane.b) > 0.5f ? 2 : 3,
                                                d, placement.size, u, v);
                // Projected coordinates are turned over the same way as mapped ones.
                expectUV(vertex, u, 1 - v, std::string(c.what) + " vertex " + std::to_string(index));
            }
    }
}

// Layer 5 comes first in the file, so it alone is read. The second layer's polygon with corner 5,
// which has no such point there, is never looked at.
TEST_F(LightWave, OnlyTheFirstLayerInFileOrderBecomesTheMesh)
{
    LwoBuilder file;
    file.chunk("TAGS", tagsChunk({"first", "second"}));
    file.chunk("LAYR", layerChunk(5));
    file.chunk("PNTS", pointsChunk({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    file.chunk("POLS", polygonsChunk({{0, 1, 2}}));
    file.chunk("PTAG", surfaceTagsChunk({{0, 0}}));
    file.chunk("LAYR", layerChunk(0));
    file.chunk("PNTS", pointsChunk({{0, 0, 10}, {1, 0, 10}, {1, 1, 10}, {0, 1, 10}}));
    file.chunk("POLS", polygonsChunk({{0, 1, 2, 3}, {0, 1, 5}})); // 5 is out of range here
    file.chunk("PTAG", surfaceTagsChunk({{0, 1}}));
    Ref<Mesh> mesh = read(file.form());
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->vertices().size(), 3u);
    ASSERT_EQ(mesh->faces().size(), 1u);
    EXPECT_EQ(mesh->faces()[0].shader->name, "first");
    // The centre of the bounds of the first layer's triangle (0,0,0), (1,0,0), (0,1,0).
    EXPECT_EQ(mesh->bounds().centre, Vector3(0.5f, 0.5f, 0));
    // Tag "second" is used only by the unread layer, so no shader is registered for it.
    EXPECT_FALSE(Rend::ShaderRegistry::instance().find("second"));
}

TEST_F(LightWave, DamagedObjectsAreMendedOrRefusedWithoutCrashing)
{
    auto square = [](const std::function<void(LwoBuilder&)>& more) {
        LwoBuilder file = squareObject();
        more(file);
        return file.form();
    };
    // Overwrites bytes 4 to 7, the FORM size after the "FORM" ID, with a big-endian value. Passing
    // the whole file length claims eight bytes more than follow that header.
    auto withFormSize = [](std::vector<uint8_t> bytes, uint32_t size) {
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = static_cast<uint8_t>(size >> (24 - 8 * i));
        return bytes;
    };
    const std::vector<uint8_t> good = squareObject().form();
    // A FORM of type LWOB, with its size covering just the type ID.
    LwoBuilder lwob;
    lwob.id("FORM");
    lwob.u32(4);
    lwob.id("LWOB");

    // A chunk whose header claims more than the file has.
    LwoBuilder overrun = squareObject();
    overrun.id("PNTS");
    overrun.u32(1000);
    overrun.vector({1, 2, 3});

    // A TRAN sub-chunk that claims 50 bytes while only four follow it.
    LwoBuilder longTran, badSurface;
    longTran.f32(0.5f);
    badSurface.evenString("Default");
    badSurface.evenString("");
    badSurface.id("TRAN");
    badSurface.u16(50);
    badSurface.raw(longTran.bytes());

    LwoBuilder badBlock, badBlockSurface;
    badBlock.subChunk("IMAP", tagsChunk({"\x80"}));
    badBlock.id("TMAP");
    badBlock.u16(200); // more than the block holds
    badBlock.u16(0);
    badBlockSurface.evenString("Default");
    badBlockSurface.evenString("");
    badBlockSurface.subChunk("BLOK", badBlock);

    // Declares four corners but supplies two.
    LwoBuilder shortPolygon;
    shortPolygon.id("FACE");
    shortPolygon.u16(4);
    shortPolygon.index(0);
    shortPolygon.index(1);

    // The count 0x03FF asks for 1023 corners, while the chunk holds one.
    LwoBuilder manyCorners;
    manyCorners.id("FACE");
    manyCorners.u16(0x03FF);
    manyCorners.index(0);

    // The low ten bits give three corners, and the bits above them are flags. Each index is in the
    // four-byte form, whose leading 0xFF marks it, naming points 0, 1 and 2.
    LwoBuilder longIndices;
    longIndices.id("FACE");
    longIndices.u16(0xFC03); // flag bits above the corner count
    longIndices.u32(0xFF000000u);
    longIndices.u32(0xFF000001u);
    longIndices.u32(0xFF000002u);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool refused;
        size_t vertices, faces;
        uint16_t flags;
    };
    // The square alone reads as 4 vertices and 2 faces, so an extra valid triangle makes 3. Cases
    // whose surface gets a usable UV map expect flags 11, the others 9.
    const Case cases[] = {
        {"not LWO2", lwob.bytes(), true, 0, 0, 0},
        {"nothing but the header", LwoBuilder().form(), true, 0, 0, 0},
        {"FORM size beyond the file", withFormSize(good, static_cast<uint32_t>(good.size())), true, 0, 0, 0},
        {"chunk beyond the file", overrun.form(), true, 0, 0, 0},
        {"sub-chunk beyond its surface", square([&](LwoBuilder& f) { f.chunk("SURF", badSurface); }), true, 0, 0, 0},
        {"sub-chunk beyond its block", square([&](LwoBuilder& f) { f.chunk("SURF", badBlockSurface); }), true, 0, 0, 0},
        {"polygon cut short", square([&](LwoBuilder& f) { f.chunk("POLS", shortPolygon); }), true, 0, 0, 0},
        {"corner count beyond the chunk", square([&](LwoBuilder& f) { f.chunk("POLS", manyCorners); }), true, 0, 0, 0},
        {"corner index out of range: polygon dropped",
         square([](LwoBuilder& f) { f.chunk("POLS", polygonsChunk({{0, 1, 9}, {0, 1, 2}})); }), false, 4, 3, 9},
        {"polygon without corners dropped",
         square([](LwoBuilder& f) { f.chunk("POLS", polygonsChunk({{}, {0, 1, 2}})); }), false, 4, 3, 9},
        {"four-byte indices and count flags", square([&](LwoBuilder& f) { f.chunk("POLS", longIndices); }), false, 4, 3, 9},
        {"PTAG polygon and tag out of range",
         square([](LwoBuilder& f) { f.chunk("PTAG", surfaceTagsChunk({{7, 0}, {0, 9}})); }), false, 4, 2, 9},
        {"VMAP entry out of range skipped",
         square([](LwoBuilder& f) {
             std::vector<MapEntry> uvs = squareUVs();
             uvs.insert(uvs.begin(), MapEntry{40000, 0, {5, 5}});
             f.chunk("VMAP", vertexMapChunk(2, "UV", uvs));
             f.chunk("SURF", surfaceChunk("Default", 5, "UV"));
         }),
         false, 4, 2, 11},
        {"VMAD entries out of range skipped",
         square([](LwoBuilder& f) {
             f.chunk("VMAP", vertexMapChunk(2, "UV", squareUVs()));
             f.chunk("VMAD", vertexMapChunk(2, "UV", {{9, 0, {1, 1}}, {0, 3, {1, 1}}}, true));
             f.chunk("SURF", surfaceChunk("Default", 5, "UV"));
         }),
         false, 4, 2, 11},
        {"one-dimensional map named as texture coordinates",
         square([](LwoBuilder& f) {
             f.chunk("VMAP", vertexMapChunk(1, "UV", {{0, 0, {1}}, {1, 0, {1}}}));
             f.chunk("SURF", surfaceChunk("Default", 5, "UV"));
         }),
         false, 4, 2, 9},
        {"projection SIZE of 0", square([](LwoBuilder& f) { f.chunk("SURF", surfaceChunk("Default", 0, "", {0, 1, 1})); }),
         false, 4, 2, 9},
        {"patches and their tags passed over", square([](LwoBuilder& f) {
             f.chunk("TAGS", tagsChunk({"B"}));
             f.chunk("POLS", polygonsChunk({{0, 1, 2, 3}}, "PTCH"));
             f.chunk("PTAG", surfaceTagsChunk({{0, 1}}));
         }),
         false, 4, 2, 9},
    };
    // A refused object must come with a message. A mended one must keep every index in range and
    // every coordinate finite.
    for (const Case& c : cases) {
        std::string error;
        Ref<Mesh> mesh = read(c.bytes, error);
        if (c.refused) {
            EXPECT_FALSE(mesh) << c.what;
            EXPECT_FALSE(error.empty()) << c.what;
            continue;
        }
        ASSERT_TRUE(mesh) << c.what << ": " << error;
        EXPECT_EQ(mesh->vertices().size(), c.vertices) << c.what;
        EXPECT_EQ(mesh->faces().size(), c.faces) << c.what;
        EXPECT_EQ(mesh->flags(), c.flags) << c.what;
        EXPECT_TRUE(mesh->indicesInRange()) << c.what;
        // Even where a PTAG or patch tag names another tag, the kept faces stay on "Default".
        EXPECT_EQ(mesh->faces()[0].shader->name, "Default") << c.what;
        for (const SG::MeshVertex& vertex : mesh->vertices())
            EXPECT_TRUE(std::isfinite(vertex.u) && std::isfinite(vertex.v)) << c.what;
    }
}

// Neither object is fully formed: one has no LAYR or TAGS, and the other has a truncated last
// chunk.
TEST_F(LightWave, DataOutsideLayersAndPaddingAreTolerated)
{
    // Points and polygons before any LAYR belong to the first layer.
    LwoBuilder noLayer;
    noLayer.chunk("PNTS", pointsChunk(kSquare));
    noLayer.chunk("POLS", polygonsChunk({{0, 1, 2, 3}}));
    Ref<Mesh> mesh = read(noLayer.form());
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->faces().size(), 2u);
    // Without a TAGS chunk, the faces still get a surface named "Default".
    EXPECT_EQ(mesh->faces()[0].shader->name, "Default");

    // An odd-sized last chunk whose pad byte is missing.
    LwoBuilder odd = squareObject();
    LwoBuilder tags = tagsChunk({"Default"});
    // The trailing byte gives the chunk an odd length, so the chunk writer adds a pad byte.
    tags.raw({'x'});
    odd.chunk("ZZZZ", tags);
    std::vector<uint8_t> bytes = odd.form();
    // Drops that pad byte, then rewrites the FORM size as the remaining length minus the
    // eight-byte FORM header.
    bytes.pop_back();
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<uint8_t>((bytes.size() - 8) >> (24 - 8 * i));
    EXPECT_TRUE(read(bytes));
}
