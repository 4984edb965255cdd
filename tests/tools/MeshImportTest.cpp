/*
 * Tests the mesh importer end to end. Small glTF and OBJ models are written into a temporary
 * folder and imported with MeshImport::importFile under several options. Each resulting SG::Mesh
 * is checked for vertex and face counts, part names, bounds, normals and texture coordinates, and
 * is also written and read back through SG::MshFile to show the file format keeps what was
 * imported. The last two tests run the zorvo-mesh program itself and check its standard output,
 * standard error and exit status.
 */
#include "RunTool.h"
#include "TestFiles.h"
#include "rend/Registries.h"
#include "sg/MshFile.h"
#include "tools/MeshImport.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using TestFiles::runTool;
using TestFiles::shellQuote;

namespace {

// Encodes bytes as base64 text with '=' padding, so the glTF writer can embed its buffer as a data
// URI. Each step packs up to three bytes into a 24-bit group and emits four 6-bit digits. The glTF
// buffer here is 124 bytes: 41 full groups plus one group of a single byte, giving 168 characters
// that end in "==".
std::string base64(const std::string& bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The uint8_t cast keeps bytes above 127 from sign-extending into the group's high bits.
        uint32_t group = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            group |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size())
            group |= uint8_t(bytes[i + 2]);
        text += digits[(group >> 18) & 63];
        text += digits[(group >> 12) & 63];
        // A final group with only one real byte yields two real digits; both remaining places
        // become '='.
        text += i + 1 < bytes.size() ? digits[(group >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? digits[group & 63] : '=';
    }
    return text;
}

// Appends each float's four in-memory bytes, unconverted, to the buffer.
void putFloats(std::string& bytes, std::initializer_list<float> values)
{
    for (float value : values)
        bytes.append(reinterpret_cast<const char*>(&value), 4);
}

// One quad in the xy plane (0..1), placed at z = 2 by its node, material
// "paint", two UV sets (glTF's v = 0 at the top of the picture), no normals.
std::string writeGltf(const TestFiles::TempDir& dir)
{
    std::string buffer;
    // Positions, four VEC3 floats: 48 bytes at offset 0, the span of the first bufferView.
    putFloats(buffer, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    // First UV set, 32 bytes at offset 48; vertex 3 at (0,1,0) gets (0,1).
    putFloats(buffer, {0, 0, 1, 0, 1, 1, 0, 1});
    // Second UV set, all 0.5, at offset 80; the importer drops it and reports it as "1 extra UV
    // set".
    putFloats(buffer, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
    // Two triangles, 0-1-2 and 0-2-3, both counterclockwise seen from +z; these 12 bytes at offset
    // 112 bring the buffer to 124 bytes.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    buffer.append(reinterpret_cast<const char*>(indices), sizeof(indices));
    // Component types 5126 and 5123 are glTF's codes for float and unsigned short. byteLength is
    // taken from the buffer itself, so it always agrees with the encoded data.
    const std::string gltf = R"({
 "asset": {"version": "2.0"},
 "scene": 0,
 "scenes": [{"nodes": [0]}],
 "nodes": [{"mesh": 0, "translation": [0, 0, 2]}],
 "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "TEXCOORD_0": 1, "TEXCOORD_1": 2},
                             "indices": 3, "material": 0}]}],
 "materials": [{"name": "paint"}],
 "buffers": [{"byteLength": )" + std::to_string(buffer.size()) +
                             R"(, "uri": "data:application/octet-stream;base64,)" + base64(buffer) + R"("}],
 "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 48},
                 {"buffer": 0, "byteOffset": 48, "byteLength": 32},
                 {"buffer": 0, "byteOffset": 80, "byteLength": 32},
                 {"buffer": 0, "byteOffset": 112, "byteLength": 12}],
 "accessors": [{"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3",
                "min": [0, 0, 0], "max": [1, 1, 0]},
               {"bufferView": 1, "componentType": 5126, "count": 4, "type": "VEC2"},
               {"bufferView": 2, "componentType": 5126, "count": 4, "type": "VEC2"},
               {"bufferView": 3, "componentType": 5123, "count": 6, "type": "SCALAR"}]
})";
    const std::string path = dir.file("quad.gltf");
    TestFiles::writeFile(path, gltf);
    return path;
}

// Two quads side by side (x 0..2, y 0..1), "red" and "blue" from the .mtl,
// no normals, and a line the engine cannot draw. OBJ's v = 0 is the bottom
// of the picture.
std::string writeObj(const TestFiles::TempDir& dir)
{
    // The .mtl is written beside the .obj under the name its mtllib line refers to.
    TestFiles::writeFile(dir.file("two.mtl"), "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\n");
    const std::string path = dir.file("two.obj");
    // The quads share corners 2 and 3 but give them different texture indices (2/2 against 2/1,
    // 3/3 against 3/4), so no corner can be shared: 4 + 4 = 8 vertices. The final "l" line is the
    // element the importer must drop.
    TestFiles::writeFile(path,
                         "mtllib two.mtl\n"
                         "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 2 1 0\n"
                         "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                         "usemtl red\nf 1/1 2/2 3/3 4/4\n"
                         "usemtl blue\nf 2/1 5/2 6/3 3/4\n"
                         "l 1 5\n");
    return path;
}

// Lists each part's shader name in part order, using an empty string for a part with no shader, so
// part order and materials compare as one vector.
std::vector<std::string> partNames(const SG::Mesh& mesh)
{
    std::vector<std::string> names;
    for (const SG::MeshPart& part : mesh.parts())
        names.push_back(part.shader ? part.shader->name : "");
    return names;
}

// Matches positions by exact float equality, which holds for the whole-number coordinates used
// here. If nothing matches, it throws, and gtest reports the exception as a failure of the calling
// test.
const SG::MeshVertex& vertexAt(const SG::Mesh& mesh, const Math::Vector3& position)
{
    for (const SG::MeshVertex& vertex : mesh.vertices())
        if (vertex.position.x == position.x && vertex.position.y == position.y && vertex.position.z == position.z)
            return vertex;
    throw std::runtime_error("no vertex there");
}

class MeshImportTest : public ::testing::Test {
protected:
    // Destroys the shader registry instance after every test, so no test sees registry state left
    // by the one before.
    void TearDown() override { Rend::ShaderRegistry::destroyInstance(); }

    // The mesh as the player reads it back from the written file.
    Ref<SG::Mesh> roundTrip(const SG::Mesh& mesh)
    {
        // Serialises into memory and parses the same bytes back, with no file on disk.
        const std::vector<uint8_t> bytes = SG::MshFile::write(mesh);
        std::string error;
        Ref<SG::Mesh> read = SG::MshFile::read(bytes.data(), bytes.size(), "model.msh", error);
        // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions
        // returning void; the caller asserts on the returned reference.
        EXPECT_TRUE(read) << error;
        return read;
    }

    // Bounds must survive exactly (EXPECT_EQ, no tolerance), and every index in the read mesh must
    // still point at a vertex.
    void expectSameAsRead(const SG::Mesh& mesh)
    {
        Ref<SG::Mesh> read = roundTrip(mesh);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->vertices().size(), mesh.vertices().size());
        EXPECT_EQ(read->faces().size(), mesh.faces().size());
        EXPECT_EQ(partNames(*read), partNames(mesh));
        EXPECT_EQ(read->bounds().centre.x, mesh.bounds().centre.x);
        EXPECT_EQ(read->bounds().centre.y, mesh.bounds().centre.y);
        EXPECT_EQ(read->bounds().centre.z, mesh.bounds().centre.z);
        EXPECT_EQ(read->bounds().radius, mesh.bounds().radius);
        EXPECT_TRUE(read->indicesInRange());
    }

    TestFiles::TempDir dir;
};

TEST_F(MeshImportTest, GltfQuadKeepsItsPlacementMaterialAndFirstUVSet)
{
    // Default-constructed options are the baseline the option tests compare against.
    const MeshImport::Result result = MeshImport::importFile(writeGltf(dir), {});
    const SG::Mesh& mesh = *result.mesh;
    EXPECT_EQ(mesh.vertices().size(), 4u);
    EXPECT_EQ(mesh.faces().size(), 2u);
    EXPECT_EQ(partNames(mesh), std::vector<std::string>{"paint"});
    EXPECT_FLOAT_EQ(mesh.bounds().centre.z, 2.0f) << "the node's translation is applied";
    // 0.51·√2 ≈ 0.721 is 1.02 times the quad's half-diagonal √2/2 ≈ 0.707.
    EXPECT_FLOAT_EQ(mesh.bounds().radius, 0.51f * std::sqrt(2.0f));
    // The file has no normals, so they are computed for its one mesh; with counterclockwise
    // winding seen from +z they come out as (0, 0, 1).
    EXPECT_EQ(result.meshesWithComputedNormals, 1u);
    for (const SG::MeshVertex& vertex : mesh.vertices()) {
        EXPECT_NEAR(vertex.normal.z, 1.0f, 1e-5f) << "computed normals face the quad's front";
        EXPECT_NEAR(std::abs(vertex.normal.x) + std::abs(vertex.normal.y), 0.0f, 1e-5f);
    }
    // File vertex 3 at (0,1,0), moved to z = 2 by the node, carries UV (0,1); v stays 1, so no
    // flip is applied to glTF.
    EXPECT_FLOAT_EQ(vertexAt(mesh, {0, 1, 2}).v, 1.0f) << "glTF and the engine both put v = 0 at the top";
    EXPECT_FLOAT_EQ(vertexAt(mesh, {1, 0, 2}).u, 1.0f);
    // The second UV set is the only thing dropped.
    EXPECT_EQ(MeshImport::describeDropped(result.dropped), "1 extra UV set");
    expectSameAsRead(mesh);
}

TEST_F(MeshImportTest, ObjMaterialsBecomePartsAndLinesAreDropped)
{
    const MeshImport::Result result = MeshImport::importFile(writeObj(dir), {});
    const SG::Mesh& mesh = *result.mesh;
    // 8 is two quads of four corners each; nothing is added for "l 1 5".
    EXPECT_EQ(mesh.vertices().size(), 8u) << "the line's vertices are not written";
    EXPECT_EQ(mesh.faces().size(), 4u);
    // Materials become parts in the order the usemtl lines name them.
    EXPECT_EQ(partNames(mesh), (std::vector<std::string>{"red", "blue"}));
    for (const SG::MeshPart& part : mesh.parts())
        EXPECT_EQ(part.indices.size(), 6u);
    EXPECT_FLOAT_EQ(mesh.bounds().centre.x, 1.0f);
    EXPECT_FLOAT_EQ(mesh.bounds().centre.y, 0.5f);
    // Across x 0..2 and y 0..1 the half-diagonal is √5/2, and the expected radius is 1.02 times
    // that.
    EXPECT_FLOAT_EQ(mesh.bounds().radius, 0.51f * std::sqrt(5.0f));
    for (const SG::MeshFace& face : mesh.faces())
        EXPECT_NEAR(face.plane.c, 1.0f, 1e-6f) << "winding kept: every face looks along +z";
    EXPECT_NEAR(vertexAt(mesh, {1, 1, 0}).normal.z, 1.0f, 1e-5f);
    // Vertex 1 has "vt 0 0" in the file, and the engine's v is 1 − 0 = 1.
    EXPECT_FLOAT_EQ(vertexAt(mesh, {0, 0, 0}).v, 1.0f) << "OBJ's bottom row becomes the engine's v = 1";
    EXPECT_EQ(MeshImport::describeDropped(result.dropped), "1 line");
    // The part names appear inside the parentheses in part order.
    EXPECT_EQ(MeshImport::describeMesh(mesh), "8 vertices, 4 faces, 2 parts (red, blue)");
    expectSameAsRead(mesh);
}

TEST_F(MeshImportTest, OptionsScaleFlipAndMerge)
{
    const std::string obj = writeObj(dir);
    // Imported with default options, as the reference for each variant below.
    const Ref<SG::Mesh> plainMesh = MeshImport::importFile(obj, {}).mesh;
    const SG::Mesh& plain = *plainMesh;

    MeshImport::Options scaled;
    scaled.scale = 2.0f;
    const Ref<SG::Mesh> twice = MeshImport::importFile(obj, scaled).mesh;
    // The bounds scale with the positions: centre x goes from 1 to 2, and the radius doubles.
    EXPECT_FLOAT_EQ(twice->bounds().centre.x, 2.0f * plain.bounds().centre.x);
    EXPECT_FLOAT_EQ(twice->bounds().radius, 2.0f * plain.bounds().radius);
    // (4,2,0) is OBJ vertex 6 at (2,1,0) doubled; its "vt 1 1" still gives u = 1.
    EXPECT_FLOAT_EQ(vertexAt(*twice, {4, 2, 0}).u, 1.0f) << "texture coordinates do not scale";

    MeshImport::Options flipped;
    flipped.flipUV = true;
    // flipUV turns v into 1 − v on top of the usual OBJ conversion, so (0,0,0) ends at v = 0
    // instead of 1, while u is unchanged.
    const Ref<SG::Mesh> upsideDown = MeshImport::importFile(obj, flipped).mesh;
    EXPECT_FLOAT_EQ(vertexAt(*upsideDown, {0, 0, 0}).v, 0.0f);
    EXPECT_FLOAT_EQ(vertexAt(*upsideDown, {1, 1, 0}).v, 1.0f - vertexAt(plain, {1, 1, 0}).v);
    EXPECT_FLOAT_EQ(vertexAt(*upsideDown, {1, 1, 0}).u, vertexAt(plain, {1, 1, 0}).u);

    MeshImport::Options merged;
    merged.merge = true;
    // Merging puts every face into one part, named after the first material, holding both quads'
    // 12 indices; the face count does not change.
    const Ref<SG::Mesh> one = MeshImport::importFile(obj, merged).mesh;
    EXPECT_EQ(partNames(*one), std::vector<std::string>{"red"});
    EXPECT_EQ(one->parts()[0].indices.size(), 12u);
    EXPECT_EQ(one->faces().size(), plain.faces().size());
    expectSameAsRead(*one);
}

TEST_F(MeshImportTest, NormalsInTheFileAreKept)
{
    const std::string path = dir.file("back.obj");
    // One triangle wound counterclockwise seen from +z, yet given normal (0,0,−1). A computed
    // normal would be +z, so z = −1 shows the file's normal was used.
    TestFiles::writeFile(path, "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 -1\nf 1//1 2//1 3//1\n");
    const MeshImport::Result result = MeshImport::importFile(path, {});
    EXPECT_EQ(result.meshesWithComputedNormals, 0u);
    for (const SG::MeshVertex& vertex : result.mesh->vertices())
        EXPECT_FLOAT_EQ(vertex.normal.z, -1.0f);
}

TEST_F(MeshImportTest, ComputedNormalsKeepACubesEdgesHard)
{
    const std::string path = dir.file("cube.obj");
    // A unit cube whose six quads are wound so their normals point outward.
    TestFiles::writeFile(path, "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
                               "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n");
    const MeshImport::Result result = MeshImport::importFile(path, {});
    // Each of the 8 corners lies on 3 sides with a different normal on each, giving 8 × 3 = 24
    // vertices; the 6 quads give 12 triangles.
    EXPECT_EQ(result.mesh->vertices().size(), 24u) << "each corner once per side";
    EXPECT_EQ(result.mesh->faces().size(), 12u);
    for (const SG::MeshVertex& vertex : result.mesh->vertices()) {
        // An averaged corner normal would have all three components near 1/√3 ≈ 0.577, whereas a
        // side's normal has one component of magnitude 1.
        const float largest =
            std::max({std::abs(vertex.normal.x), std::abs(vertex.normal.y), std::abs(vertex.normal.z)});
        EXPECT_NEAR(largest, 1.0f, 1e-5f) << "a side's normal, not a corner's average";
    }
}

TEST_F(MeshImportTest, ProgramReportsWhatItWroteAndDropped)
{
    const std::string out = dir.file("two.msh");
    // Runs the built program on the OBJ from writeObj, with the output path given by -o.
    auto run = runTool("zorvo-mesh", shellQuote(writeObj(dir)) + " -o " + shellQuote(out));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "") << "nothing of the import library's own logging";
    // Both the summary and the dropped list go to standard output, one line each, each starting
    // with the program name.
    EXPECT_EQ(run.out, "zorvo-mesh: wrote " + out + ": 8 vertices, 4 faces, 2 parts (red, blue); "
                       "normals computed for 2 meshes\nzorvo-mesh: dropped 1 line\n");
    // The file on disk, not only the report, must parse with four faces and two parts.
    const std::string bytes = TestFiles::readFile(out);
    std::string error;
    Ref<SG::Mesh> read = SG::MshFile::read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                           "two.msh", error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->faces().size(), 4u);
    EXPECT_EQ(read->parts().size(), 2u);
}

TEST_F(MeshImportTest, ProgramMistakesAreOneClearLine)
{
    const std::string obj = shellQuote(writeObj(dir));
    TestFiles::writeFile(dir.file("junk.gltf"), "{ this is not json");
    struct Case {
        std::string args;
        std::string err;
    };
    // Each case pairs the arguments with the start of the expected error. Where the message goes
    // on with a reason from the system ("cannot read", "cannot write"), only that start is given.
    // The last case writes into a folder that does not exist.
    const Case cases[] = {
        {obj + " -o x.msh --shiny", "zorvo-mesh: unknown option or missing value: --shiny (see --help)\n"},
        {obj + " -o x.msh --scale -2", "zorvo-mesh: --scale needs a positive number, not \"-2\"\n"},
        {obj, "zorvo-mesh: give a model file and -o OUT.msh (see --help)\n"},
        {shellQuote(dir.file("none.obj")) + " -o x.msh", "zorvo-mesh: cannot read " + dir.file("none.obj")},
        {shellQuote(dir.file("junk.gltf")) + " -o x.msh", "zorvo-mesh: cannot read " + dir.file("junk.gltf")},
        {obj + " -o " + shellQuote(dir.file("no/such/dir.msh")), "zorvo-mesh: cannot write "},
    };
    for (const Case& c : cases) {
        auto run = runTool("zorvo-mesh", c.args);
        EXPECT_NE(run.status, 0) << c.args;
        // rfind from position 0 returns 0 only when err begins with c.err, so this is a prefix
        // check.
        EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << c.args << " said: " << run.err;
        // The error must be exactly one line, whatever its reason.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        // A failed run prints nothing on standard output.
        EXPECT_EQ(run.out, "") << c.args;
    }
}

} // namespace
