/*
 * Tests SG::MshFile on bytes made by its own writer. One test checks that meshes survive a
 * write/read round trip, with their face shaders created in Rend::ShaderRegistry and their part
 * shaders only looked up there. Another checks that damaged or truncated files return no mesh, a
 * non-empty error and no registered shader. QuadFile records where the counts and indices of a
 * one-quad file sit, so single fields can be overwritten.
 */
#include "rend/Registries.h"
#include "sg/MeshGeometry.h"
#include "sg/MshFile.h"
#include <cstring>
#include <gtest/gtest.h>

using SG::Mesh;

namespace {

class MshFile : public ::testing::Test {
protected:
    // Resetting the shader registry before and after each test makes shader counts start at zero,
    // so registrations never leak between tests.
    void SetUp() override { Rend::ShaderRegistry::destroyInstance(); }
    void TearDown() override { Rend::ShaderRegistry::destroyInstance(); }

    // The file name passed here becomes the read mesh's name, replacing the name it was written
    // with.
    Ref<Mesh> read(const std::vector<uint8_t>& bytes, std::string& error)
    {
        return SG::MshFile::read(bytes.data(), bytes.size(), "test.msh", error);
    }
};

// Stores the value little-endian. at() throws if the four bytes run past the vector.
void putU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

// A one-quad mesh: 4 vertices, 2 faces and 1 part, all of the shader
// "Default"; where its counts and indices sit in the file.
struct QuadFile {
    std::vector<uint8_t> bytes;
    // The vertex count follows 16 leading bytes. Vertices are 32-byte records from offset 20, so
    // the face count sits at 20 + 4 × 32 = 148.
    static constexpr size_t kVertexCount = 16;
    static constexpr size_t kFaceCount = 20 + 4 * 32;
    // Each face record is 36 bytes, starting with its three 4-byte indices.
    static constexpr size_t kFaceRecord = 12 + 16 + 8;
    // 148 + 4 + 2 × 36 = 224. Eight bytes then separate the part count from the first part's index
    // count (236), and the first index sits at 240.
    static constexpr size_t kPartCount = kFaceCount + 4 + 2 * kFaceRecord;
    static constexpr size_t kPartIndexCount = kPartCount + 4 + 8;
    static constexpr size_t kFirstPartIndex = kPartIndexCount + 4;

    QuadFile() : bytes(SG::MshFile::write(*SG::meshFromGeometry(SG::makeGrid(1, 1, 2, 2), "quad"))) {}
};

} // namespace

TEST_F(MshFile, WrittenMeshesReadBackWithTheirShadersRegistered)
{
    Ref<Mesh> box = SG::meshFromGeometry(SG::makeBox({2, 4, 6}), "box");
    // A distinct shader on face 0 makes buildParts produce two parts.
    box->faces()[0].shader = Ref<Rend::Shader>(new Rend::Shader("lid"));
    box->buildParts();
    std::string error;
    Ref<Mesh> back = read(SG::MshFile::write(*box), error);
    ASSERT_TRUE(back) << error;

    EXPECT_EQ(back->name(), "test.msh");
    EXPECT_EQ(back->flags(), 11);
    ASSERT_EQ(back->vertices().size(), 24u);
    // Vertices must come back byte for byte, not just nearly equal.
    EXPECT_EQ(std::memcmp(back->vertices().data(), box->vertices().data(), 24 * sizeof(SG::MeshVertex)), 0);
    ASSERT_EQ(back->faces().size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(std::memcmp(back->faces()[i].indices, box->faces()[i].indices, 12), 0) << i;
        EXPECT_EQ(back->faces()[i].plane.normal(), box->faces()[i].plane.normal()) << i;
        EXPECT_EQ(back->faces()[i].shader->name, box->faces()[i].shader->name) << i;
    }
    ASSERT_EQ(back->parts().size(), 2u);
    EXPECT_EQ(back->parts()[0].shader->name, "lid");
    EXPECT_EQ(back->parts()[1].indices, box->parts()[1].indices);
    // Bounds are recomputed on read. The 2 × 4 × 6 box has a diagonal of sqrt(56), about 7.48, so
    // the radius is about 3.82.
    EXPECT_FLOAT_EQ(back->bounds().radius, 0.51f * std::sqrt(4.0f + 16.0f + 36.0f));

    // Faces made the two shaders; parts found them.
    Rend::ShaderRegistry& shaders = Rend::ShaderRegistry::instance();
    // Reading the faces registered "lid" and "Default", and the parts reuse those entries.
    ASSERT_EQ(shaders.shaders().size(), 2u);
    EXPECT_EQ(back->parts()[0].shader, shaders.find("lid"));
    EXPECT_EQ(back->faces()[2].shader, shaders.find("Default"));

    // A second file reuses them.
    ASSERT_TRUE(read(SG::MshFile::write(*box), error));
    EXPECT_EQ(shaders.shaders().size(), 2u);
}

TEST_F(MshFile, PartsOnlyFindShadersThatExist)
{
    Ref<Mesh> mesh = SG::meshFromGeometry(SG::makeGrid(1, 1, 1, 1), "quad");
    mesh->parts()[0].shader = Ref<Rend::Shader>(new Rend::Shader("nowhere"));
    std::string error;
    Ref<Mesh> back = read(SG::MshFile::write(*mesh), error);
    ASSERT_TRUE(back) << error;
    // A part shader that no face created is only looked up, so the part's shader stays null and
    // nothing is registered.
    EXPECT_FALSE(back->parts()[0].shader);
    EXPECT_FALSE(Rend::ShaderRegistry::instance().find("nowhere"));
}

TEST_F(MshFile, DamagedFilesGiveNoMeshAndTouchNoRegistry)
{
    const QuadFile quad;
    auto with = [&](size_t offset, uint32_t value) {
        std::vector<uint8_t> bytes = quad.bytes;
        putU32(bytes, offset, value);
        return bytes;
    };
    std::vector<uint8_t> version2 = quad.bytes;
    version2[13] = '2';
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"MESH version 2.0", version2},
        {"empty", {}},
        {"magic only", std::vector<uint8_t>(quad.bytes.begin(), quad.bytes.begin() + 16)},
        {"vertex count near 2^32", with(QuadFile::kVertexCount, 0xFFFFFFFFu)},
        {"one vertex more than the bytes", with(QuadFile::kVertexCount, static_cast<uint32_t>((quad.bytes.size() - 20) / 32 + 1))},
        {"face count near 2^32", with(QuadFile::kFaceCount, 0xFFFFFFF0u)},
        {"part count near 2^32", with(QuadFile::kPartCount, 0x7FFFFFFFu)},
        {"part index count near 2^32", with(QuadFile::kPartIndexCount, 0xFFFFFFFFu)},
        {"face index at the vertex count", with(QuadFile::kFaceCount + 4, 4)},
        {"face index far out", with(QuadFile::kFaceCount + 4 + QuadFile::kFaceRecord + 8, 0x80000000u)},
        {"part index at the vertex count", with(QuadFile::kFirstPartIndex + 8, 4)},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(read(c.bytes, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // Cut short anywhere.
    for (size_t size = 0; size < quad.bytes.size(); ++size) {
        std::string error;
        EXPECT_FALSE(read(std::vector<uint8_t>(quad.bytes.begin(), quad.bytes.begin() + size), error)) << size;
    }
    // None of the failed reads left a shader behind, even those that got as far as the faces.
    EXPECT_TRUE(Rend::ShaderRegistry::instance().shaders().empty());

    std::string error;
    EXPECT_TRUE(read(quad.bytes, error)) << error; // the undamaged file still reads
}
