// The LightWave objects of the shared data folder, when it is there.
#include "TestFiles.h"
#include "rend/Registries.h"
#include "sg/LightWaveFile.h"
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

using SG::Mesh;

namespace {

// Points and FACE triangles of each file's first layer and the bounds of
// its points, counted from the files independently of the reader.
struct Expected {
    // Name of the object inside the lwo folder of the shared data directory; `load` also passes it
    // to the reader as the file name.
    const char* file;
    // Points of the first layer. This is the least number of vertices the mesh may have, since the
    // reader only adds copies of points.
    size_t points;
    // FACE triangles of the first layer. The mesh must have exactly this many faces, and its parts
    // must hold three indices for each. It is zero for Subdivision.lwo, whose first layer gives no
    // FACE triangles.
    size_t triangles;
    // Centre and radius of the mesh bounds, each compared within 0.01.
    float cx, cy, cz, radius;
};

// Several objects share the same geometry and differ only in mapping or shading, so their rows
// repeat the same figures.
const Expected kFiles[] = {
    {"MappingModes_earth_cylindrical_x.lwo", 266, 528, -0.55f, 0.2f, 0, 4.92f},
    {"MappingModes_earth_cylindrical_x_scale_222_wrap_21.lwo", 266, 528, -0.55f, 0.2f, 0, 4.92f},
    {"MappingModes_earth_cylindrical_y.lwo", 266, 528, -0.55f, 0.2f, 0, 4.92f},
    {"MappingModes_earth_cylindrical_y_scale_111.lwo", 266, 528, -0.55f, 0.2f, 0, 4.92f},
    {"MappingModes_earth_cylindrical_y_scale_111_wrap_21.lwo", 266, 528, -0.55f, 0.2f, 0, 4.92f},
    {"MappingModes_earth_cylindrical_z.lwo", 266, 528, -0.55f, 0.2f, 0, 4.92f},
    {"MappingModes_earth_planar_x.lwo", 266, 528, -0.55f, 0.2f, 0, 4.92f},
    {"MappingModes_earth_planar_y.lwo", 266, 528, -0.55f, 0.2f, 0, 4.92f},
    {"MappingModes_earth_planar_z.lwo", 266, 528, -0.55f, 0.2f, 0, 4.92f},
    {"MappingModes_earth_planar_z_scale_111.lwo", 266, 528, -0.55f, 0.2f, 0, 4.92f},
    {"MappingModes_earth_spherical_x.lwo", 266, 528, -0.55f, 0.2f, 0, 4.92f},
    {"MappingModes_earth_spherical_x_scale_222_wrap_22.lwo", 266, 528, -0.55f, 0.2f, 0, 4.92f},
    {"MappingModes_earth_spherical_y.lwo", 266, 528, -0.55f, 0.2f, 0, 4.92f},
    {"MappingModes_earth_spherical_z.lwo", 266, 528, -0.55f, 0.2f, 0, 4.92f},
    {"MappingModes_earth_spherical_z_wrap_22.lwo", 266, 528, -0.55f, 0.2f, 0, 4.92f},
    {"MappingModes_earth_uv_cylindrical_y.lwo", 266, 528, -0.55f, 0.2f, 0, 4.92f},
    {"ModoExport_vertNormals.lwo", 266, 528, 0, 0, -0.05f, 4.02f},
    {"Subdivision.lwo", 26, 0, -0.025f, 0.775f, -0.25f, 1.536f},
    {"UglyVertexColors.lwo", 1628, 3202, 3.88f, 0, -0.031f, 10.25f},
    {"box_2uv_1unused.lwo", 8, 12, -0.125f, 0.875f, -0.025f, 2.647f},
    {"box_2vc_1unused.lwo", 218, 432, -0.125f, 0.875f, -0.025f, 2.647f},
    {"boxuv.lwo", 24, 12, 0, 0, 0, 0.8833f},
    {"concave_polygon.lwo", 64, 64, -1.15f, 2.4f, -2.35f, 1.071f},
    {"concave_self_intersecting.lwo", 14, 12, -0.625f, 0, 0.4f, 5.893f},
    {"hierarchy.lwo", 8, 12, 0, 1.25f, -0.025f, 2.463f},
    {"hierarchy_smoothed.lwo", 8, 12, 0, 1.25f, -0.025f, 2.463f},
    {"nonplanar_polygon.lwo", 18, 16, -0.1f, -0.55f, -0.25f, 7.007f},
    {"shader_test_CellShader.lwo", 16, 24, -0.15f, 1.23f, -0.275f, 3.294f},
    {"shader_test_SuperCellShader.lwo", 16, 24, -0.15f, 1.23f, -0.275f, 3.294f},
    {"shader_test_fastFresnel.lwo", 16, 24, -0.15f, 1.23f, -0.275f, 3.294f},
    {"shader_test_realFresnel.lwo", 16, 24, -0.15f, 1.23f, -0.275f, 3.294f},
    {"sphere_with_gradient.lwo", 266, 528, 0, 0, -0.05f, 4.02f},
    {"sphere_with_mat_gloss_10pc.lwo", 266, 528, 0, 0, -0.05f, 4.02f},
    {"transparency.lwo", 274, 540, 0.15f, 0, 0.2f, 7.246f},
    {"uvtest.lwo", 64, 32, 0, 0, 0, 0.7212f},
};

// Skips every test when the shared folder has no lwo directory. It clears the shader registry
// before and after each test, so the registry lookups in one test see only surfaces registered by
// that test's reads.
class LightWaveData : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty result means no shared data directory is configured. The `is_directory` check
        // then never runs.
        directory_ = TestFiles::sharedDataDir();
        if (directory_.empty() || !std::filesystem::is_directory(directory_ + "/lwo"))
            GTEST_SKIP() << "no shared LightWave objects";
        // From here on, `directory_` ends in a separator, so `load` can append a bare file name.
        directory_ += "/lwo/";
        Rend::ShaderRegistry::destroyInstance();
    }
    void TearDown() override { Rend::ShaderRegistry::destroyInstance(); }

    // Reads the whole file into memory and hands its bytes to the reader. A null result leaves the
    // reason in `error`, which the tests print.
    Ref<Mesh> load(const std::string& file, std::string& error) const
    {
        const std::string bytes = TestFiles::readFile(directory_ + file);
        return SG::LightWaveFile::read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), file, error);
    }

    std::string directory_;
};

} // namespace

// Checks every object in `kFiles` against counts taken independently of the reader.
TEST_F(LightWaveData, EveryObjectLoadsWithItsFirstLayersFigures)
{
    for (const Expected& e : kFiles) {
        std::string error;
        Ref<Mesh> mesh = load(e.file, error);
        ASSERT_TRUE(mesh) << e.file << ": " << error;
        // Seams in UV maps add copies of points.
        EXPECT_GE(mesh->vertices().size(), e.points) << e.file;
        // At most one copy per triangle corner can be added, which gives this upper bound of
        // points plus three times the triangles.
        EXPECT_LE(mesh->vertices().size(), e.points + 3 * e.triangles) << e.file;
        EXPECT_EQ(mesh->faces().size(), e.triangles) << e.file;
        // Every face index must name an existing vertex, including the copies made for seams.
        EXPECT_TRUE(mesh->indicesInRange()) << e.file;
        EXPECT_NEAR(mesh->bounds().centre.x, e.cx, 0.01f) << e.file;
        EXPECT_NEAR(mesh->bounds().centre.y, e.cy, 0.01f) << e.file;
        EXPECT_NEAR(mesh->bounds().centre.z, e.cz, 0.01f) << e.file;
        EXPECT_NEAR(mesh->bounds().radius, e.radius, 0.01f) << e.file;
        // Sums the indices over all parts, so that no triangle is dropped or repeated when faces
        // are grouped by surface.
        size_t indices = 0;
        for (const SG::MeshPart& part : mesh->parts())
            indices += part.indices.size();
        EXPECT_EQ(indices, 3 * e.triangles) << e.file;
        // ASSERT rather than EXPECT, so one bad vertex does not flood the output with a failure
        // for every other vertex.
        for (const SG::MeshVertex& vertex : mesh->vertices())
            ASSERT_TRUE(std::isfinite(vertex.u) && std::isfinite(vertex.v) && std::isfinite(vertex.normal.x))
                << e.file;
    }
}

// Shows that "first layer" means the first in the file, not the lowest layer number.
TEST_F(LightWaveData, TheMultiLayerObjectTakesItsFirstLayerInFileOrder)
{
    // Layers 3, 4, 2, 1 in file order; layer 3's box has the surface
    // "BoxOnLayer3", layer 1's "RedBox".
    std::string error;
    Ref<Mesh> mesh = load("hierarchy.lwo", error);
    ASSERT_TRUE(mesh) << error;
    // The first layer's box uses one surface, so its faces form one part.
    ASSERT_EQ(mesh->parts().size(), 1u);
    EXPECT_EQ(mesh->parts()[0].shader->name, "BoxOnLayer3");
    // Reading never reaches layer 1, so its surface is never registered.
    EXPECT_FALSE(Rend::ShaderRegistry::instance().find("RedBox"));
}

// Objects mapped by projection or by a UV map must come out with texture coordinates, and
// untextured objects without them.
TEST_F(LightWaveData, TexturedObjectsCarryCoordinates)
{
    struct Case {
        const char* file;
        bool textured;
    };
    const Case cases[] = {
        {"MappingModes_earth_planar_x.lwo", true},      {"MappingModes_earth_cylindrical_y.lwo", true},
        {"MappingModes_earth_spherical_z.lwo", true},   {"MappingModes_earth_uv_cylindrical_y.lwo", true},
        {"boxuv.lwo", true},                            {"uvtest.lwo", true},
        {"sphere_with_mat_gloss_10pc.lwo", false},      {"shader_test_CellShader.lwo", false},
    };
    for (const Case& c : cases) {
        std::string error;
        Ref<Mesh> mesh = load(c.file, error);
        ASSERT_TRUE(mesh) << c.file << ": " << error;
        // Compares only the texture coordinate bit of the flags, whatever the other bits hold.
        EXPECT_EQ((mesh->flags() & Mesh::kTexCoords) != 0, c.textured) << c.file;
        if (!c.textured)
            continue;
        // The starting values lie beyond any coordinate these objects hold. If every u and v were
        // equal, lowest would not be below highest, which would flag coordinates collapsed to one
        // value.
        float lowest = 1e9f, highest = -1e9f;
        for (const SG::MeshVertex& vertex : mesh->vertices()) {
            lowest = std::min({lowest, vertex.u, vertex.v});
            highest = std::max({highest, vertex.u, vertex.v});
        }
        EXPECT_LT(lowest, highest) << c.file << ": coordinates vary";
    }

    // uvtest.lwo's 16 surfaces in order of first use, one part each.
    std::string error;
    // Each of uvtest.lwo's surfaces must keep a part of its own rather than being merged with
    // another.
    Ref<Mesh> uv = load("uvtest.lwo", error);
    ASSERT_TRUE(uv);
    EXPECT_EQ(uv->parts().size(), 16u);
}
