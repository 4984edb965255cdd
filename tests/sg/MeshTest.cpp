/*
 * Tests for SG::Mesh and SG::MeshRegistry. Small meshes are built by hand with addVertex and
 * addFace, then the derived data is checked: bounds, face planes, vertex normals, face edges, ray
 * hits and per-shader parts. The tests also cover the name-and-flags stream form and the
 * static/dynamic flag switching. computeFaceEdges must run before intersectRay can report a hit.
 * The registry singleton is destroyed before and after its test, so it starts empty and leaves
 * nothing behind.
 */
#include "core/BinaryStream.h"
#include "rend/Shader.h"
#include "rend/States.h"
#include "sg/Mesh.h"
#include "sg/MeshRegistry.h"
#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

using Math::Vector3;
using SG::Mesh;

namespace {

// Sets only the position; every other vertex field keeps its default.
void addVertex(Mesh& mesh, const Vector3& position)
{
    SG::MeshVertex vertex;
    vertex.position = position;
    mesh.vertices().push_back(vertex);
}

// The default argument is a null shader, so such a face ends up in a part with no shader (see
// PartsFollowTheFirstUseOfEachShader).
void addFace(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c, const Ref<Rend::Shader>& shader = Ref<Rend::Shader>())
{
    SG::MeshFace face;
    face.indices[0] = a;
    face.indices[1] = b;
    face.indices[2] = c;
    face.shader = shader;
    mesh.faces().push_back(face);
}

// Two unit right triangles: one in the plane z = 0 at the origin, one in
// z = -2 moved 5 along x.
Ref<Mesh> twoTriangles()
{
    Ref<Mesh> mesh(new Mesh);
    for (float x : {0.0f, 5.0f}) {
        const float z = x == 0.0f ? 0.0f : -2.0f;
        addVertex(*mesh, {x, 0, z});
        addVertex(*mesh, {x + 1, 0, z});
        addVertex(*mesh, {x, 1, z});
    }
    // Each loop pass adds three vertices, so the second triangle's corners are indices 3 to 5.
    addFace(*mesh, 0, 1, 2);
    addFace(*mesh, 3, 4, 5);
    return mesh;
}

// Compares each component within 1e-5, and `what` labels any failure.
void expectNear(const Vector3& actual, const Vector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

} // namespace

TEST(Mesh, StartsStaticWithNormalsAndStoresOnlyNameAndFlags)
{
    Ref<Mesh> mesh(new Mesh);
    EXPECT_EQ(mesh->flags(), 9);
    EXPECT_EQ(mesh->bounds().radius, 0.0f);

    mesh->setName("box.msh");
    mesh->setFlags(0x1234);
    addVertex(*mesh, {1, 2, 3});
    std::ostringstream out;
    mesh->write(out);
    // The expected stream is the name, its NUL terminator, then flags 0x1234 as two bytes with the
    // low byte first: 7 + 1 + 2 = 10 bytes. The vertex added above is not written.
    EXPECT_EQ(out.str(), std::string("box.msh\0\x34\x12", 10));

    Ref<Mesh> back(new Mesh);
    std::istringstream in(out.str());
    back->read(in);
    EXPECT_EQ(back->name(), "box.msh");
    EXPECT_EQ(back->flags(), 0x1234);
    EXPECT_TRUE(back->vertices().empty()); // geometry comes from mesh files only
}

TEST(Mesh, BoundsAreALittleMoreThanHalfTheBoxDiagonal)
{
    Ref<Mesh> mesh(new Mesh);
    mesh->computeBounds();
    EXPECT_EQ(mesh->bounds().radius, 0.0f); // no vertices: bounds kept

    for (int i = 0; i < 8; ++i)
        addVertex(*mesh, {float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)});
    mesh->computeBounds();
    expectNear(mesh->bounds().centre, {0.5f, 0.5f, 0.5f}, "centre");
    // The cube's half diagonal is about 0.866, and 0.51 × sqrt(3) is about 0.883, which is 2%
    // larger.
    EXPECT_FLOAT_EQ(mesh->bounds().radius, 0.51f * std::sqrt(3.0f));
}

TEST(Mesh, PlanesNormalsAndEdgesFollowTheCornerOrder)
{
    // Two triangles folded along the x axis: one facing +z, one facing +y.
    Ref<Mesh> mesh(new Mesh);
    addVertex(*mesh, {0, 0, 0});
    addVertex(*mesh, {1, 0, 0});
    addVertex(*mesh, {0, 1, 0});
    addVertex(*mesh, {0, 0, 1});
    addVertex(*mesh, {7, 7, 7}); // used by no face
    addFace(*mesh, 0, 1, 2);
    addFace(*mesh, 0, 3, 1);
    // Face 1 uses corners 0, 3, 1: (0,0,1) × (1,0,0) = (0,1,0). Its plane passes through the
    // origin, so d is 0.
    mesh->computeFacePlanes();
    expectNear(mesh->faces()[0].plane.normal(), {0, 0, 1}, "plane 0");
    expectNear(mesh->faces()[1].plane.normal(), {0, 1, 0}, "plane 1");
    EXPECT_FLOAT_EQ(mesh->faces()[1].plane.d, 0.0f);

    mesh->computeVertexNormals();
    const float s = std::sqrt(0.5f);
    // A vertex normal is the normalised sum of the normals of the faces using it: (0,0,1) +
    // (0,1,0) gives (0, s, s) with s = sqrt(0.5). A vertex no face uses stays zero.
    expectNear(mesh->vertices()[0].normal, {0, s, s}, "shared corner");
    expectNear(mesh->vertices()[2].normal, {0, 0, 1}, "corner of the first face only");
    expectNear(mesh->vertices()[3].normal, {0, 1, 0}, "corner of the second face only");
    expectNear(mesh->vertices()[4].normal, {0, 0, 0}, "unused vertex");

    EXPECT_FALSE(mesh->flags() & Mesh::kFaceEdges);
    mesh->computeFaceEdges();
    EXPECT_TRUE(mesh->flags() & Mesh::kFaceEdges);
    // edge1 is corner 1 minus corner 0: vertex 3 − vertex 0 = (0,0,1). edge2 is corner 2 minus
    // corner 0: vertex 1 − vertex 0 = (1,0,0).
    expectNear(mesh->faces()[1].edge1, {0, 0, 1}, "edge1");
    expectNear(mesh->faces()[1].edge2, {1, 0, 0}, "edge2");
}

TEST(Mesh, RaysHitTheFirstFaceTheyCrossFromEitherSide)
{
    Ref<Mesh> mesh = twoTriangles();
    SG::MeshRayHit hit;
    EXPECT_FALSE(mesh->intersectRay({0.25f, 0.25f, 5}, {0, 0, -1}, hit)) << "edges not computed yet";
    mesh->computeFaceEdges();

    struct Case {
        const char* what;
        Vector3 origin, direction;
        bool hits;
        uint32_t face;
        Vector3 point;
        float u, v;
    };
    // u and v measure along edge1 (x) and edge2 (y) from each triangle's first corner, e.g. (5.25,
    // 0.25) − (5, 0) gives 0.25, 0.25. "Pointing away" goes +z from z = 5 with length 2 and still
    // hits at z = 0. "Past the hypotenuse" has 0.6 + 0.6 > 1.
    const Case cases[] = {
        {"from the front", {0.25f, 0.25f, 5}, {0, 0, -1}, true, 0, {0.25f, 0.25f, 0}, 0.25f, 0.25f},
        {"from behind", {0.5f, 0.25f, -5}, {0, 0, 1}, true, 0, {0.5f, 0.25f, 0}, 0.5f, 0.25f},
        {"pointing away", {0.25f, 0.5f, 5}, {0, 0, 2}, true, 0, {0.25f, 0.5f, 0}, 0.25f, 0.5f},
        {"the second face", {5.25f, 0.25f, 5}, {0, 0, -1}, true, 1, {5.25f, 0.25f, -2}, 0.25f, 0.25f},
        {"beside both", {2, 2, 5}, {0, 0, -1}, false, 0, {}, 0, 0},
        {"past the hypotenuse", {0.6f, 0.6f, 5}, {0, 0, -1}, false, 0, {}, 0, 0},
        {"parallel to the faces", {0.25f, 0.25f, 1}, {1, 0, 0}, false, 0, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SG::MeshRayHit found;
        // The ASSERT stops the test on a wrong hit result, so hit fields are read only when a hit
        // was expected.
        ASSERT_EQ(mesh->intersectRay(c.origin, c.direction, found), c.hits) << c.what;
        if (!c.hits)
            continue;
        EXPECT_EQ(found.face, c.face) << c.what;
        expectNear(found.point, c.point, c.what);
        EXPECT_NEAR(found.u, c.u, 1e-5f) << c.what;
        EXPECT_NEAR(found.v, c.v, 1e-5f) << c.what;
    }
}

TEST(Mesh, PartsFollowTheFirstUseOfEachShader)
{
    Ref<Rend::Shader> plain(new Rend::Shader("plain"));
    Ref<Rend::Shader> glass(new Rend::Shader("glass"));
    Ref<Mesh> mesh(new Mesh);
    for (int i = 0; i < 4; ++i)
        addVertex(*mesh, {float(i), 0, 0});
    addFace(*mesh, 0, 1, 2, glass);
    addFace(*mesh, 1, 2, 3, plain);
    addFace(*mesh, 2, 3, 0, glass);
    addFace(*mesh, 3, 0, 1);
    // Parts follow the order in which each shader is first used. Faces 0 and 2 share glass, so its
    // part concatenates 0,1,2 and 2,3,0. The face with a null shader gets a part of its own, last.
    mesh->buildParts();
    ASSERT_EQ(mesh->parts().size(), 3u);
    EXPECT_EQ(mesh->parts()[0].shader, glass);
    EXPECT_EQ(mesh->parts()[0].indices, (std::vector<uint32_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(mesh->parts()[1].shader, plain);
    EXPECT_EQ(mesh->parts()[1].indices, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_FALSE(mesh->parts()[2].shader);
    EXPECT_EQ(mesh->parts()[2].indices, (std::vector<uint32_t>{3, 0, 1}));
    EXPECT_FALSE(mesh->flags() & Mesh::kBlended);

    // A second build starts over; a blending shader marks the mesh.
    glass->add(Ref<Rend::State>(new Rend::BlendState));
    // A rebuild replaces the parts rather than appending to them (still 3). The BlendState now in
    // glass sets kBlended.
    mesh->buildParts();
    EXPECT_EQ(mesh->parts().size(), 3u);
    EXPECT_TRUE(mesh->flags() & Mesh::kBlended);
    EXPECT_TRUE(mesh->indicesInRange());
    // Index 4 equals the vertex count, one past the last valid vertex, so the range check fails.
    mesh->parts()[1].indices.push_back(4);
    EXPECT_FALSE(mesh->indicesInRange());
}

TEST(Mesh, StaticAndDeformableSwitchOnlyFromTheOtherForm)
{
    Ref<Mesh> mesh(new Mesh);
    mesh->setFlags(Mesh::kNormals | Mesh::kTexCoords | Mesh::kStatic | Mesh::kDeformable); // 27
    // From 27, makeStatic drops the bit worth 16 (giving 11). makeDynamic then swaps it for the
    // bit worth 8 (giving 19). Repeating either call leaves the flags unchanged.
    mesh->makeStatic();
    EXPECT_EQ(mesh->flags(), 11);
    EXPECT_EQ(mesh->vertexBuffer(), 0u); // buffers wait for the first draw
    mesh->makeStatic();
    EXPECT_EQ(mesh->flags(), 11);
    mesh->makeDynamic();
    EXPECT_EQ(mesh->flags(), 19);
    mesh->makeDynamic();
    EXPECT_EQ(mesh->flags(), 19);
}

TEST(MeshRegistry, KeepsEachMeshOnceAndFindsTheFirstOfAName)
{
    SG::MeshRegistry::destroyInstance();
    SG::MeshRegistry& registry = SG::MeshRegistry::instance();
    Ref<Mesh> first(new Mesh), second(new Mesh);
    first->setName("a.msh");
    second->setName("a.msh");
    // Adding the same Ref twice or a null Ref stores nothing new. A second mesh with the same name
    // is stored, and find returns the first mesh added under the exact name, with no prefix match.
    registry.add(first);
    registry.add(first);
    registry.add(second);
    registry.add(Ref<Mesh>());
    EXPECT_EQ(registry.meshes().size(), 2u);
    EXPECT_EQ(registry.find("a.msh"), first);
    EXPECT_FALSE(registry.find("a.ms"));
    SG::MeshRegistry::destroyInstance();
}
