/*
 * Exercises the controllers that reshape a model's mesh (morph, bevel, extrude, vector slime and
 * lazy points) by attaching them to a model built around a two-quad strip, updating at a chosen
 * time and comparing vertex positions, vertex counts or drawn pixels with values worked out by
 * hand. Small helpers build one-key and two-key envelopes, the strip, and a controller that
 * animates the model's transform so the lag controllers have motion to trail. Each fixture
 * rebuilds the creator registry before a test and clears the mesh registry after it. The GL
 * fixture also resets the renderer's camera and states, but only when the test was not skipped.
 */
#include "GLTestContext.h"
#include "SceneFixtures.h"
#include "Tree.h"
#include "anim/Variable.h"
#include "efx/AllClasses.h"
#include "math/Envelope.h"
#include "sg/Collector.h"
#include "sg/Containers.h"
#include "sg/FaceControllers.h"
#include "sg/LagControllers.h"
#include "sg/MeshGeometry.h"
#include "sg/MeshRegistry.h"
#include "sg/MorphController.h"
#include <GL/glew.h>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

using Math::Vector3;

namespace {

// A single linear key at time 0, used wherever a controller input should not change with time.
Ref<Math::Envelope> constant(float value)
{
    Ref<Math::Envelope> envelope(new Math::Envelope);
    envelope->insertKey(Math::EnvelopeKey::linear(value, 0.0f));
    return envelope;
}

// A line from (t0, v0) to (t1, v1), held beyond.
Ref<Math::Envelope> ramp(float t0, float v0, float t1, float v1)
{
    Ref<Math::Envelope> envelope(new Math::Envelope);
    envelope->insertKey(Math::EnvelopeKey::linear(v0, t0));
    envelope->insertKey(Math::EnvelopeKey::linear(v1, t1));
    return envelope;
}

// Two quads side by side, 32 x 16 units: faces 0 and 1 on the left, 2
// and 3 on the right. Deformable unless `isStatic`.
Ref<SG::Mesh> strip(const std::string& name, bool isStatic = false)
{
    // A 2 x 1 grid gives six vertices and four faces; the tests rely on both counts. A static
    // strip keeps whatever flags the conversion gave it.
    Tree<SG::Mesh> mesh = SG::meshFromGeometry(SG::makeGrid(2, 1, 32, 16), name);
    if (!isStatic)
        mesh->setFlags(SG::Mesh::kNormals | SG::Mesh::kTexCoords | SG::Mesh::kDeformable);
    return mesh;
}

// Only positions are copied, so comparisons built on this ignore normals and texture coordinates.
std::vector<Vector3> positionsOf(const SG::Mesh& mesh)
{
    std::vector<Vector3> positions;
    for (const SG::MeshVertex& vertex : mesh.vertices())
        positions.push_back(vertex.position);
    return positions;
}

// Each component is checked on its own, and every failure carries the `what` label.
void expectNear(const Vector3& actual, const Vector3& expected, const std::string& what, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Drives its node's transform from three animated variables, as the
// transform controller does; the lag controllers read it at other times.
class DrivingController : public SG::Controller {
public:
    // Each of the three variables starts with all three components at constant(0), so the node
    // stays still until a test swaps one component through `envelopes`.
    DrivingController() : SG::Controller("Driving")
    {
        for (const char* name : {"Position", "PivotPoint", "Rotation"}) {
            Ref<Core::Vector3Variable> variable(new Core::Vector3Variable);
            Ref<Math::Vector3Envelope> envelope(new Math::Vector3Envelope);
            for (int i = 0; i < 3; ++i)
                envelope->setComponent(i, constant(0));
            variable->setEnvelope(envelope);
            addVariable(name, variable, name);
            envelopes[name] = envelope;
        }
    }
    // Reports to the owner that this controller sets the node's transform.
    bool drivesTransform() const override { return true; }
    void update(float time) override
    {
        // With no target node, updating does nothing.
        SG::Node* node = target();
        if (!node)
            return;
        // The node ends up holding its pose as of `time`, which is what the lag controllers find
        // when they run after this one.
        node->setPosition(node->positionAt(time));
        node->setPivot(node->pivotAt(time));
        node->setRotation(node->rotationAt(time));
    }
    // Keyed by variable name, so a test can replace one component envelope after construction.
    std::map<std::string, Ref<Math::Vector3Envelope>> envelopes;
};

class MeshControllers : public ::testing::Test {
protected:
    // Rebuilding the registry means every test starts with the full class list and no objects left
    // over from earlier tests.
    void SetUp() override
    {
        CreatorRegistry::destroyInstance();
        registerAllClasses();
    }
    void TearDown() override
    {
        // Loading a stored model can register meshes, so the registry is emptied before the
        // creator registry goes away.
        SG::MeshRegistry::instance().clear();
        CreatorRegistry::destroyInstance();
    }
};

} // namespace

// Amount cycles through the targets: its integer part picks a target modulo the count, and its
// fraction moves toward the next one, wrapping around. With 3 targets, 2.25 takes target 2 (x = 3)
// a quarter of the way to target 0 (x = 1), which gives 2.5.
TEST_F(MeshControllers, MorphBlendsBetweenTargetsByAmount)
{
    // Target k puts every vertex at x = k + 1 with its normal along axis k.
    auto target = [](int k, size_t count) {
        std::vector<SG::MeshVertex> vertices(count);
        for (SG::MeshVertex& vertex : vertices) {
            vertex.position = {static_cast<float>(k + 1), 0, 0};
            // Each target's normal is a unit axis, so a blend halfway between two of them has
            // length about 0.707 before any normalisation.
            vertex.normal = {k == 0 ? 1.0f : 0.0f, k == 1 ? 1.0f : 0.0f, k == 2 ? 1.0f : 0.0f};
        }
        return vertices;
    };
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        int targets;
        size_t shortLength; // the last target's length; 0 for the mesh's
        float amount;
        float x;           // expected x of the blended vertices; 0 for untouched
        size_t blended;    // how many vertices blend
    };
    const Case cases[] = {
        {"amount 0 blends nothing", 2, 0, 0.0f, 0, 0},
        {"amount 0.5 lies halfway", 2, 0, 0.5f, 1.5f, 6},
        {"amount 1 shows the second target", 2, 0, 1.0f, 2.0f, 6},
        {"1.5 lies halfway back towards the first", 2, 0, 1.5f, 1.5f, 6},
        {"2.25: target 2 towards target 0 by a quarter", 3, 0, 2.25f, 2.5f, 6},
        {"3.25: target 0 towards target 1 by a quarter", 3, 0, 3.25f, 1.25f, 6},
        {"one target does nothing", 1, 0, 0.5f, 0, 0},
        {"NaN blends nothing", 2, 0, nan, 0, 0},
        {"a short target: the common vertices blend", 2, 4, 1.0f, 2.0f, 4},
    };
    for (const Case& c : cases) {
        Tree<SG::Mesh> mesh = strip("m");
        const std::vector<Vector3> before = positionsOf(*mesh);
        Tree<SG::Model> model = SceneFixtures::model("model", mesh, {});
        Tree<SG::MorphController> morph(new SG::MorphController);
        for (int k = 0; k < c.targets; ++k)
            morph->addTarget("t", target(k, k == c.targets - 1 && c.shortLength ? c.shortLength : 6));
        refCast<Core::FloatVariable>(morph->getVariable("Amount"))->setValue(c.amount);
        model->addController(morph);
        // The time passed here does not matter, because Amount is a fixed value and not an
        // envelope.
        model->update(1.0f);
        const std::vector<SG::MeshVertex>& vertices = mesh->vertices();
        ASSERT_EQ(vertices.size(), 6u) << c.what;
        for (size_t i = 0; i < vertices.size(); ++i) {
            // The first `blended` vertices must sit at the blended x, and the rest must keep their
            // positions from before.
            const Vector3 expected = i < c.blended ? Vector3(c.x, 0, 0) : before[i];
            expectNear(vertices[i].position, expected, c.what);
        }
        if (c.blended) {
            // A length of 1 shows that blended normals are renormalised rather than left as a
            // plain average.
            EXPECT_NEAR(vertices[0].normal.length(), 1.0f, 1e-5f) << c.what;
        }
    }
}

TEST_F(MeshControllers, MorphTargetsSurviveTheStream)
{
    Tree<SG::MorphController> morph(new SG::MorphController);
    // Three default vertices, with one position and one `u` changed, so the round trip is shown to
    // keep both fields.
    std::vector<SG::MeshVertex> vertices(3);
    vertices[1].position = {1, 2, 3};
    vertices[2].u = 0.5f;
    morph->addTarget("first", vertices);
    morph->addTarget("second", vertices);
    std::istringstream in(SceneFixtures::objectBytes(*morph));
    Tree<SG::MorphController> back = refCast<SG::MorphController>(CreatorRegistry::instance().readObject(in));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->targets().size(), 2u);
    EXPECT_EQ(back->targets()[1].name, "second");
    ASSERT_EQ(back->targets()[1].vertices.size(), 3u);
    EXPECT_EQ(back->targets()[1].vertices[1].position, Vector3(1, 2, 3));
    EXPECT_EQ(back->targets()[1].vertices[2].u, 0.5f);
    // Writing the object that was read back must give the same bytes as the original.
    EXPECT_EQ(SceneFixtures::objectBytes(*back), SceneFixtures::objectBytes(*morph));
}

TEST_F(MeshControllers, WithoutAModelOrWithAStaticMeshNothingChanges)
{
    // Builds a fresh set of every mesh controller on each call, so the loose case, the group and
    // the model each get their own instances.
    auto makeAll = []() {
        Tree<SG::BevelController> bevel(new SG::BevelController);
        bevel->keepItem(2, constant(3), constant(1), {1, 1, 1});
        Tree<SG::ExtrudeController> extrude(new SG::ExtrudeController);
        extrude->keepItem(2, constant(3), {0, 1, 0});
        Tree<SG::MorphController> morph(new SG::MorphController);
        morph->addTarget("a", std::vector<SG::MeshVertex>(6));
        morph->addTarget("b", std::vector<SG::MeshVertex>(6));
        refCast<Core::FloatVariable>(morph->getVariable("Amount"))->setValue(0.5f);
        std::vector<Ref<SG::Controller>> all = {bevel, extrude, morph, Ref<SG::Controller>(new SG::VectorSlimeController),
                                                Ref<SG::Controller>(new SG::LazyPointsController)};
        return all;
    };
    for (const Ref<SG::Controller>& loose : makeAll())
        loose->update(1.0f); // no owner at all

    // A group has no mesh, and the model's mesh is static; on neither owner may any controller
    // change vertices or the owner's rotation.
    Tree<SG::Group> group(new SG::Group);
    group->setRotation({0.5f, 0, 0});
    Tree<SG::Mesh> mesh = strip("static", true);
    const std::vector<Vector3> before = positionsOf(*mesh);
    Tree<SG::Model> model = SceneFixtures::model("model", mesh, {});
    model->setRotation({0.5f, 0, 0});
    for (const Ref<SG::Controller>& controller : makeAll())
        group->addController(controller);
    for (const Ref<SG::Controller>& controller : makeAll())
        model->addController(controller);
    group->update(1.0f);
    model->update(1.0f);
    EXPECT_EQ(positionsOf(*mesh), before);
    EXPECT_EQ(mesh->vertices().size(), 6u);
    EXPECT_EQ(model->rotation(), Vector3(0.5f, 0, 0));
    EXPECT_EQ(group->rotation(), Vector3(0.5f, 0, 0));
}

TEST_F(MeshControllers, BevelAndExtrudeFollowTheirExamples)
{
    // A bevel with vector (0, 0, 1), offset 0 and scale 1 puts the copies on
    // the Z axis; an extrusion of 0 leaves the face where it was.
    Tree<SG::Mesh> mesh = strip("m");
    // A non-zero z on face 2 shows that the bevel keeps the source's z while the other components
    // go to zero.
    mesh->vertices()[5].position.z = 2.0f; // a corner of face 2
    Tree<SG::Model> model = SceneFixtures::model("model", mesh, {});
    Tree<SG::BevelController> bevel(new SG::BevelController);
    Tree<SG::ExtrudeController> extrude(new SG::ExtrudeController);
    model->addController(bevel);
    model->addController(extrude);
    // The strip has only faces 0 to 3, so face 9 is refused with -1. A valid face returns the new
    // item's index.
    EXPECT_EQ(bevel->addItem(9, constant(0), constant(1), {0, 0, 1}), -1);
    ASSERT_EQ(bevel->addItem(2, constant(0), constant(1), {0, 0, 1}), 0);
    ASSERT_EQ(extrude->addItem(0, constant(0), {5, 5, 5}), 0);
    // Each item adds a copy of its face's three corners: 6 + 3 + 3 = 12. The rest positions grow
    // with the mesh.
    EXPECT_EQ(mesh->vertices().size(), 12u);
    EXPECT_EQ(model->restPositions().size(), 12u);
    model->update(1.0f);

    const SG::BevelItem& bevelled = bevel->items()[0];
    for (int k = 0; k < 3; ++k) {
        const Vector3 source = mesh->vertices()[bevelled.sourceVertices[k]].position;
        expectNear(mesh->vertices()[bevelled.copyVertices[k]].position, {0, 0, source.z}, "bevel corner");
        // After bevelling, face 2 points at the copies instead of its original corners.
        EXPECT_EQ(mesh->faces()[2].indices[k], bevelled.copyVertices[k]);
    }
    const SG::ExtrudeItem& extruded = extrude->items()[0];
    // With an extrusion amount of 0, the copies lie exactly on their sources whatever the
    // direction.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(mesh->vertices()[extruded.copyVertices[k]].position,
                  mesh->vertices()[extruded.sourceVertices[k]].position);
    EXPECT_TRUE(mesh->indicesInRange());
}

TEST_F(MeshControllers, LagControllersShowTheRotationLaterFurtherOut)
{
    // Heading h(t) = t. With "LagRate" 0.25 the vertex at distance 4 shows
    // the heading of one second earlier; the vertex at the origin none.
    auto rotatedY = [](const Vector3& p, float h) {
        // Rotates a point by heading h alone, which is the rotation the driving controller
        // animates.
        return Math::Matrix4::hpbRotation(h, 0, 0).transformDirection(p);
    };
    struct Case {
        const char* what;
        bool lazy;
        int invert;
        float rate;
    };
    const Case cases[] = {
        {"vector slime", false, 0, 0.25f},
        {"vector slime inverted", false, 1, 0.25f},
        {"lazy points", true, 0, 0.25f},
        {"lag rate 0 leaves everything", true, 0, 0.0f},
    };
    for (const Case& c : cases) {
        Tree<SG::Mesh> mesh = strip("m");
        std::vector<SG::MeshVertex>& vertices = mesh->vertices();
        // The lag in seconds is rate times distance: 0.25 x 4 = 1 for vertices 0 and 1, 0 for
        // vertex 2 at the origin, and 0.5 for vertex 3.
        vertices[0].position = {4, 0, 0};
        vertices[1].position = {0, 0, 4}; // the same distance: shares the lagged pose
        vertices[2].position = {0, 0, 0};
        vertices[3].position = {0, 2, 0};
        const std::vector<Vector3> source = positionsOf(*mesh);
        Tree<SG::Model> model = SceneFixtures::model("model", mesh, {});
        Ref<DrivingController> driving(new DrivingController);
        // Heading h(t) = t, held past t = 10.
        driving->envelopes["Rotation"]->setComponent(0, ramp(0, 0, 10, 10));
        driving->envelopes["Position"]->setComponent(0, ramp(0, 0, 10, 20)); // x(t) = 2t
        Tree<SG::LagController> lag;
        if (c.lazy)
            lag = Ref<SG::LagController>(new SG::LazyPointsController);
        else
            lag = Ref<SG::LagController>(new SG::VectorSlimeController);
        refCast<Core::IntegerVariable>(lag->getVariable("Invert"))->setValue(c.invert);
        refCast<Core::FloatVariable>(lag->getVariable("LagRate"))->setValue(c.rate);
        model->addController(driving);
        model->addController(lag);
        const float t = 3.0f;
        model->update(t);
        // With rate 0, the mesh is left alone and the model keeps its own rotation of (t, 0, 0).
        if (c.rate == 0.0f) {
            EXPECT_EQ(positionsOf(*mesh), source) << c.what;
            EXPECT_EQ(model->rotation(), Vector3(t, 0, 0)) << c.what;
            continue;
        }
        // Otherwise the lag controller takes the rotation off the model and builds it into the
        // vertices instead.
        EXPECT_EQ(model->rotation(), Vector3(0, 0, 0)) << c.what;
        const float sign = c.invert ? -1.0f : 1.0f;
        // Lazy points also trail the position: x(t - 1) - x(t) = -2.
        const Vector3 trail = c.lazy ? Vector3(-2, 0, 0) : Vector3(0, 0, 0);
        expectNear(vertices[0].position, trail + rotatedY(source[0], sign * (t - 1)), c.what);
        expectNear(vertices[1].position, trail + rotatedY(source[1], sign * (t - 1)), c.what);
        expectNear(vertices[2].position, {0, 0, 0}, c.what);
        // Vertex 3 lies on the heading axis, so rotation leaves it where it is. Lazy points still
        // move it back by x(2.5) - x(3) = -1.
        expectNear(vertices[3].position, (c.lazy ? Vector3(-1, 0, 0) : Vector3(0, 0, 0)) + source[3], c.what);
    }
}

namespace {

class MeshControllersGL : public GLTestContext::Fixture {
protected:
    void SetUp() override
    {
        GLTestContext::Fixture::SetUp();
        CreatorRegistry::destroyInstance();
        registerAllClasses();
    }
    // The base teardown runs first. Renderer state is reset only when a context actually ran the
    // test.
    void TearDown() override
    {
        GLTestContext::Fixture::TearDown();
        SG::MeshRegistry::instance().clear();
        CreatorRegistry::destroyInstance();
        if (IsSkipped())
            return;
        renderer().setCamera(nullptr);
        renderer().resetStates();
    }

    // Updates the scene before collecting, so controllers have moved the mesh before the camera's
    // view is drawn.
    void draw(SG::Scene& scene, float time)
    {
        renderer().clearBuffers(3);
        scene.update(time);
        SG::CameraCollector collector(scene.cameraAt(time)->worldPosition());
        scene.draw(collector, renderer(), false);
    }
};

// Any red at all counts as drawn; the exact colour is not checked.
bool drawn(int x, int y) { return GLTestContext::readPixel(x, y).r > 0; }

} // namespace

// The bevel moves the quad's centre (40, 32) by 16 along x and y to (56, 48). The extrusion moves
// it by 8 x 2 = 16 along y to (40, 48).
TEST_F(MeshControllersGL, StoredBevelAndExtrudeItemsSurviveLoadingAndMoveTheDrawnFaces)
{
    // The right quad (faces 2 and 3) covers pixels x 32..47, y 24..39 under
    // a camera that maps one unit to one pixel. Both items lift it by 16.
    struct Case {
        const char* what;
        Tree<SG::Controller> controller;
        int movedX, movedY; // a pixel inside the moved quad
    };
    // The bevel pushes by 16 along (1, 1, 0) and scales by (1, 1, 0): up
    // and right. The extrusion pushes by 8 along (0, 2, 0): up.
    Tree<SG::BevelController> bevel(new SG::BevelController);
    Tree<SG::ExtrudeController> extrude(new SG::ExtrudeController);
    // Items on both faces 2 and 3 move the whole right quad. ramp(0, 0, 1, 16) is 0 at time 0 and
    // 16 at time 1.
    for (uint32_t face : {2u, 3u}) {
        bevel->keepItem(face, ramp(0, 0, 1, 16), constant(1), {1, 1, 0});
        extrude->keepItem(face, ramp(0, 0, 1, 8), {0, 2, 0});
    }
    // The same controller objects are reused across cases; each case adds its controller to a
    // freshly built model.
    const Case cases[] = {{"bevel", bevel, 56, 48}, {"extrude", extrude, 40, 48}};

    for (const Case& c : cases) {
        // Each case starts from a newly registered, unmodified strip, because the stored model
        // uses the mesh held in the registry.
        SG::MeshRegistry::instance().clear();
        SG::MeshRegistry::instance().add(strip("strip.msh"));
        Tree<SG::Model> stored = SceneFixtures::model("model", SG::MeshRegistry::instance().find("strip.msh"), {});
        stored->addController(c.controller);
        stored->lit = false;
        std::istringstream in(SceneFixtures::objectBytes(*stored));
        // The model read back must come with a mesh and with its controller's stored items.
        Tree<SG::Model> model = refCast<SG::Model>(CreatorRegistry::instance().readObject(in));
        ASSERT_TRUE(model && model->mesh()) << c.what;
        Tree<SG::Scene> scene =
            SceneFixtures::scene("s", {model, SceneFixtures::orthoCamera("eye", 64, 64, {0, 0, 5})});
        scene->addCamera("eye", 0);

        // The first update binds the items: 6 copy vertices (3 per face, 2 faces) are already
        // added, even though nothing has moved yet.
        draw(*scene, 0.0f); // bound now; the envelopes are still 0
        EXPECT_TRUE(drawn(40, 32)) << c.what;
        EXPECT_FALSE(drawn(c.movedX, c.movedY)) << c.what;
        EXPECT_EQ(model->mesh()->vertices().size(), 6u + 6u) << c.what;
        EXPECT_EQ(model->restPositions().size(), 12u) << c.what;

        draw(*scene, 1.0f);
        EXPECT_FALSE(drawn(40, 32)) << c.what << ": the face left its place";
        EXPECT_TRUE(drawn(c.movedX, c.movedY)) << c.what << ": and is drawn where it went";
        EXPECT_TRUE(drawn(24, 32)) << c.what << ": the left quad stays";

        // Going back to time 0 puts the copies back over the rest pose, and the vertex count stays
        // at 12 instead of growing with each update.
        draw(*scene, 0.0f); // back down: the rest pose covers the copies
        EXPECT_TRUE(drawn(40, 32)) << c.what;
        EXPECT_EQ(model->mesh()->vertices().size(), 12u) << c.what;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}
