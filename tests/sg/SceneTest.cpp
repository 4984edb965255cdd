/*
 * Tests scene graph behaviour: which camera entry is in force at a given time, that every update
 * runs the whole tree even when the time repeats, that camera and light values are clamped to
 * usable ranges, and how scene resources and nodes are read and written. Tests that read or write
 * classes use the Registered fixture, which rebuilds the creator registry and empties the scene,
 * mesh and shader registries around each test. The helpers build camera scenes, write a resource
 * from the registry contents, and read bytes back either live, resolving names against loaded
 * meshes and shaders, or in data mode, which resolves nothing.
 */
#include "SceneFixtures.h"
#include "Tree.h"
#include "core/BinaryStream.h"
#include "efx/AllClasses.h"
#include "rend/Registries.h"
#include "sg/Containers.h"
#include "sg/InverseKinematics.h"
#include "sg/LagControllers.h"
#include "sg/Light.h"
#include "sg/MeshRegistry.h"
#include "sg/SceneRegistry.h"
#include "sg/SceneResource.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>

using Math::Vector3;

namespace {

// Fed in as stored field values to show that the usable values and projections never pass NaN or
// infinity on.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Reading a class needs its creator registered, and resources and names resolve through the global
// registries, so each test starts and ends with them empty.
class Registered : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Destroying first means registerAllClasses fills a fresh creator registry, not one left
        // over from an earlier test.
        CreatorRegistry::destroyInstance();
        registerAllClasses();
        SG::SceneRegistry::instance().clear();
        SG::MeshRegistry::instance().clear();
        Rend::ShaderRegistry::instance().clear();
    }
    // Clearing again keeps this test's scenes, meshes and shaders from reaching later tests,
    // including ones that do not use the fixture.
    void TearDown() override
    {
        SG::SceneRegistry::instance().clear();
        SG::MeshRegistry::instance().clear();
        Rend::ShaderRegistry::instance().clear();
        CreatorRegistry::destroyInstance();
    }
};

Tree<SG::Node> namedCamera(const std::string& name)
{
    // The name is what a scene's camera entries match against; the size and position do not matter
    // to these tests.
    return SceneFixtures::orthoCamera(name, 10, 10, {0, 0, 0});
}

// A scene with cameras K1, K2, K3 in the tree and the given list entries.
Ref<SG::Scene> cameraScene(const std::vector<std::pair<std::string, float>>& entries)
{
    // The camera nodes go into the tree first and the entries are added afterwards by name, so
    // each entry can find its node.
    Tree<SG::Scene> scene = SceneFixtures::scene("s", {namedCamera("K1"), namedCamera("K2"), namedCamera("K3")});
    for (const auto& entry : entries)
        scene->addCamera(entry.first, entry.second);
    return scene;
}

// Gives null a printable name so expectations can compare strings.
std::string nameOf(const SG::Node* node) { return node ? node->name() : "null"; }

// The bytes of a scene resource holding `scenes`.
std::string resourceBytes(const std::vector<Ref<SG::Scene>>& scenes)
{
    // The resource writes whatever the registry holds, so clearing it first makes the bytes carry
    // exactly the given scenes.
    SG::SceneRegistry::instance().clear();
    for (const Ref<SG::Scene>& scene : scenes)
        SG::SceneRegistry::instance().add(scene);
    Tree<SG::SceneResource> resource(new SG::SceneResource);
    return SceneFixtures::objectBytes(*resource);
}

// Live reading resolves mesh and shader names against the registries, as the missing-names test
// shows.
Ref<Core::Streamable> readLive(const std::string& bytes)
{
    std::istringstream in(bytes);
    return CreatorRegistry::instance().readObject(in);
}

// Data mode looks nothing up: a model read this way has a null mesh even when a mesh of that name
// is loaded.
Ref<Core::Streamable> readData(const std::string& bytes)
{
    std::istringstream in(bytes);
    return CreatorRegistry::instance().readObject(in, Core::BinaryReader::Mode::Data);
}

// Returns the message of a std::runtime_error thrown while reading, or "no error"; other exception
// types propagate out of the test.
std::string errorOf(const std::string& bytes)
{
    try {
        readLive(bytes);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

// Checks all the values of the matrix, so a single NaN or infinity fails it.
bool finite(const Math::Matrix4& m)
{
    for (float value : m.m)
        if (!std::isfinite(value))
            return false;
    return true;
}

} // namespace

// The entry in force has the greatest start time that is not after the given time; starts are
// inclusive (K2 at time 5), equal starts go to the entry listed last, and a time before every
// start gives null unless there is only one entry.
TEST(SceneCameras, TheEntryInForceIsTheLatestStartedOne)
{
    struct Case {
        std::vector<std::pair<std::string, float>> entries;
        float time;
        std::string expected;
    };
    // Listed out of start order: at 7, K1 (0) and K2 (5) have started but K3 (10) has not, so K2
    // is in force.
    const std::vector<std::pair<std::string, float>> three = {{"K3", 10}, {"K1", 0}, {"K2", 5}};
    const Case cases[] = {
        {three, 7, "K2"},
        {three, 12, "K3"},
        {three, 5, "K2"},
        {three, 0, "K1"},
        {three, -1, "null"},
        {{{"K2", 5}}, -100, "K2"}, // one entry: in force at any time
        {{{"K1", 0}, {"K2", 5}, {"K3", 5}}, 5, "K3"}, // equal starts: the last listed
        {{{"K1", 0}, {"K3", 5}, {"K2", 5}}, 6, "K2"},
        {{{"K1", 0}, {"K2", 5}, {"K3", 5}}, 4.9f, "K1"},
        {{}, 3, "null"},
    };
    // The time is streamed so a failing case can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(nameOf(cameraScene(c.entries)->cameraAt(c.time)), c.expected) << c.time;
}

// An entry whose node is not in the tree is kept with a null camera; update then leaves the
// current camera as it was, both when that entry is in force and when no entry is.
TEST(SceneCameras, UpdateKeepsTheCurrentCameraWhenNoneOrAMissingOneIsInForce)
{
    Tree<SG::Scene> scene = cameraScene({{"K1", 0}, {"nowhere", 5}});
    ASSERT_EQ(scene->cameras().size(), 2u);
    EXPECT_FALSE(scene->cameras()[1].camera) << "an entry naming no node stays, with a null node";
    // At -1 no entry has started and nothing was current before, so the current camera is still
    // null.
    scene->update(-1);
    EXPECT_EQ(scene->currentCamera(), nullptr);
    scene->update(1);
    EXPECT_EQ(nameOf(scene->currentCamera()), "K1");
    // At 6 the "nowhere" entry (start 5) is in force but has no node, so K1 stays current.
    scene->update(6);
    EXPECT_EQ(nameOf(scene->currentCamera()), "K1");
    scene->update(-1);
    EXPECT_EQ(nameOf(scene->currentCamera()), "K1");
}

// Every update runs the whole tree, also at the time of the update before
// (two scene effects at one time, a paused clock, an offset holding the
// scene still): what keeps state between updates goes on.
TEST(SceneUpdate, EveryCallRunsTheTreeAlsoAtAHeldTime)
{
    // The recording controller logs each time it is updated with, so a skipped update shows as a
    // missing entry.
    Tree<SG::Node> recorded(new SG::Group);
    Ref<SceneFixtures::RecordingController> recorder(new SceneFixtures::RecordingController);
    recorded->addController(recorder);

    // An IK joint halving the distance of its bone to a target 3 away, one
    // pass per update: each update takes the chain on from where it is.
    Ref<SG::Node> bone(new SG::Group);
    bone->setName("bone");
    bone->setPosition({2, 0, 0});
    Ref<SG::IKJoint> joint(new SG::IKJoint);
    joint->setName("joint");
    // Only the x axis may move, and the factor of 0.5 takes half the step each pass.
    joint->translateAxes[0] = 1;
    joint->translateMin = {-10, -10, -10};
    joint->translateMax = {10, 10, 10};
    joint->translateFactor = {0.5f, 1, 1};
    bone->addChild(joint);
    Ref<SG::Node> target(new SG::Group);
    target->setName("target");
    target->setPosition({5, 0, 0});
    Ref<SG::IKGoal> goal(new SG::IKGoal);
    goal->setName("goal");
    goal->setTargetName("target");
    goal->setEffectorName("bone");
    goal->weight = 1.0f;
    Ref<SG::IKController> solver(new SG::IKController);
    // One iteration per update, so the bone moves by exactly one halving on each call.
    solver->iterations = 1;
    solver->setJointNames({"joint"});
    solver->setGoalNames({"goal"});

    // A lag controller without a transform controller: its first update
    // turns the mesh by the node's stored rotation and takes that off the
    // node, so the next update holds the mesh at its captured positions.
    Ref<SG::Mesh> mesh = SceneFixtures::quadMesh("lagging", 2, 2);
    mesh->setFlags(SG::Mesh::kNormals | SG::Mesh::kTexCoords | SG::Mesh::kDeformable);
    // The vertex positions before any update, the reference for what the lag controller does to
    // the mesh.
    std::vector<Vector3> captured;
    for (const SG::MeshVertex& vertex : mesh->vertices())
        captured.push_back(vertex.position);
    Tree<SG::Model> model = SceneFixtures::model("model", mesh, {});
    const Vector3 turn(0.5f, 0.25f, 0);
    model->setRotation(turn);
    model->addController(Ref<SG::Controller>(new SG::VectorSlimeController));

    Tree<SG::Scene> scene = SceneFixtures::scene("s", {recorded, bone, target, goal, solver, model});
    // Bone at 2, target at 5: 2 + 3/2 = 3.5, then 3.5 + 1.5/2 = 4.25, then 4.25 + 0.75/2 = 4.625.
    const float reached[] = {3.5f, 4.25f, 4.625f};
    for (int call = 0; call < 3; ++call) {
        // The same time on every call, as with a paused clock.
        scene->update(1.0f);
        EXPECT_EQ(recorder->times.size(), size_t(call + 1)) << call;
        EXPECT_FLOAT_EQ(bone->position().x, reached[call]) << call;
        EXPECT_EQ(model->rotation(), Vector3()) << call;
        // Only the first call expects the turned positions; a zero rotation is the identity, so
        // later calls expect the positions from before any update.
        const Math::Matrix4 rotation = Math::Matrix4::hpbRotation(call == 0 ? turn : Vector3());
        for (size_t i = 0; i < captured.size(); ++i) {
            const Vector3 expected = rotation.transformDirection(captured[i]);
            const Vector3 actual = mesh->vertices()[i].position;
            EXPECT_NEAR((actual - expected).length(), 0.0f, 1e-5f) << "call " << call << " vertex " << i;
        }
    }
    // Three updates at the same time reach the controller three times; none is dropped as a
    // repeat.
    EXPECT_EQ(recorder->times, (std::vector<float>{1, 1, 1}));
}

// The usable values clamp the field of view to 1..179 with NaN giving 45, raise a near plane at or
// below zero to kMinNear, and push a far plane that is not beyond the near one to near + 1 (10 and
// 2 give 11).
TEST(SceneCameras, ProjectionsStayFiniteWhateverTheStoredValues)
{
    struct Perspective {
        float nearPlane, farPlane, fieldOfView;
        float usedNear, usedFar, usedFieldOfView;
    };
    const Perspective perspectives[] = {
        {1, 256, 45, 1, 256, 45},
        {1, 256, 0, 1, 256, 1},
        {1, 256, 200, 1, 256, 179},
        {1, 256, kNaN, 1, 256, 45},
        {0, 256, 45, SG::PerspectiveCamera::kMinNear, 256, 45},
        {-5, 256, 45, SG::PerspectiveCamera::kMinNear, 256, 45},
        {10, 10, 45, 10, 11, 45},
        {10, 2, 45, 10, 11, 45},
        {kNaN, kInf, 45, 1, 257, 45},
    };
    // The projection must also stay finite for a NaN aspect ratio, whatever the stored planes and
    // angle.
    for (const Perspective& p : perspectives) {
        SG::PerspectiveCamera camera;
        camera.nearPlane = p.nearPlane;
        camera.farPlane = p.farPlane;
        camera.fieldOfView = p.fieldOfView;
        EXPECT_FLOAT_EQ(camera.usableNear(), p.usedNear) << p.nearPlane;
        EXPECT_FLOAT_EQ(camera.usableFar(), p.usedFar) << p.farPlane;
        EXPECT_FLOAT_EQ(camera.usableFieldOfView(), p.usedFieldOfView) << p.fieldOfView;
        EXPECT_TRUE(finite(camera.projectionMatrix(4.0f / 3.0f)));
        EXPECT_TRUE(finite(camera.projectionMatrix(kNaN)));
    }

    SG::PerspectiveCamera camera;
    // The setter clamps to the same 1..179 range at store time, so the field itself holds the
    // clamped value.
    camera.setFieldOfView(0.5f);
    EXPECT_EQ(camera.fieldOfView, 1.0f);
    camera.setFieldOfView(200);
    EXPECT_EQ(camera.fieldOfView, 179.0f);

    // Zero, negative zero, tiny, NaN, infinite and negative sizes for all three extents.
    const float sizes[] = {0.0f, -0.0f, 1e-9f, kNaN, kInf, -4.0f};
    for (float size : sizes) {
        SG::OrthographicCamera ortho;
        ortho.width = size;
        ortho.height = size;
        ortho.depth = size;
        EXPECT_TRUE(finite(ortho.projectionMatrix(1))) << size;
    }
}

// A spot light with no linear attenuation, or a directional light, gets a bounding radius of
// 10240; a point light's radius is 1 until it is read.
TEST_F(Registered, LightBoundsAndTheValuesGivenToTheGL)
{
    SG::SpotLight spot;
    EXPECT_EQ(spot.localBounds().radius, 10240.0f) << "no linear attenuation reaches everywhere";
    SG::PointLight point;
    EXPECT_EQ(point.localBounds().radius, 1.0f) << "set only when read";
    EXPECT_TRUE(point.drawLast());
    SG::DirectionalLight directional;
    EXPECT_EQ(directional.localBounds().radius, 10240.0f);

    struct Spot {
        float linear, radius;
        float cutoff, usedCutoff;
        float exponent, usedExponent;
    };
    // The radius comes out as ten times a positive linear attenuation (0.5 gives 5, 2 gives 20)
    // and 10240 when that is zero or negative; cutoffs of 120 or NaN give 180, -10 gives 0;
    // exponents are held to 0..128, with NaN giving 0.
    const Spot spots[] = {{0.5f, 5, 45, 45, 1, 1},       {0, 10240, 90, 90, 0, 0},   {-1, 10240, 120, 180, 200, 128},
                          {2, 20, -10, 0, -3, 0},        {1, 10, kNaN, 180, kNaN, 0}, {1, 10, 180, 180, 128, 128}};
    for (const Spot& s : spots) {
        SG::SpotLight light;
        light.attenuation[1] = s.linear;
        light.cutoff = s.cutoff;
        light.exponent = s.exponent;
        // Writing and reading back in data mode makes the bounds those computed on reading.
        const std::string bytes = SceneFixtures::objectBytes(light);
        Tree<SG::SpotLight> read = refCast<SG::SpotLight>(readData(bytes));
        ASSERT_TRUE(read);
        EXPECT_FLOAT_EQ(read->localBounds().radius, s.radius) << s.linear;
        EXPECT_FLOAT_EQ(read->usableCutoff(), s.usedCutoff) << s.cutoff;
        EXPECT_FLOAT_EQ(read->usableExponent(), s.usedExponent) << s.exponent;
        // Even a stored linear attenuation of -1 is never handed on negative.
        EXPECT_GE(read->usableAttenuation(1), 0.0f);
    }

    struct Point {
        float range, radius, usedRange;
    };
    // Ranges of 0.25 and 3 give radii of 20 and 60; ranges at or below zero, or NaN, are used as
    // kMinRange.
    const Point points[] = {{0.25f, 20, 0.25f}, {3, 60, 3}, {0, 20, SG::PointLight::kMinRange},
                            {-2, 20, SG::PointLight::kMinRange}, {kNaN, 20, SG::PointLight::kMinRange}};
    for (const Point& p : points) {
        SG::PointLight light;
        light.range = p.range;
        Tree<SG::PointLight> read = refCast<SG::PointLight>(readData(SceneFixtures::objectBytes(light)));
        ASSERT_TRUE(read);
        EXPECT_FLOAT_EQ(read->localBounds().radius, p.radius) << p.range;
        EXPECT_FLOAT_EQ(read->usableRange(), p.usedRange) << p.range;
    }
}

// The header starts at the "SCEN" magic: changing its last letter fails the read, the byte after
// it is a version that both 15 and 17 fail, and the byte after that is a flags byte that must not
// be 1.
TEST_F(Registered, SceneResourceRefusesADamagedHeader)
{
    const std::string good = resourceBytes({cameraScene({{"K1", 0}})});
    const size_t magic = good.find("SCEN");
    ASSERT_NE(magic, std::string::npos);
    struct Case {
        size_t offset;
        char byte;
        const char* error;
    };
    const Case cases[] = {{magic + 3, 'X', "unable to read scene resource"},
                          {magic + 4, 15, "unsupported scene resource version"},
                          {magic + 4, 17, "unsupported scene resource version"},
                          {magic + 5, 1, "unsupported scene resource flags"}};
    for (const Case& c : cases) {
        std::string bad = good;
        bad[c.offset] = c.byte;
        EXPECT_EQ(errorOf(bad), c.error);
    }

    // A scene entry of another class, and a root that is no scene node.
    std::ostringstream one;
    Core::Binary::writeU32(one, 1);
    Tree<SG::Node> group(new SG::Group);
    // The header up to and including the flags byte, followed by a 32-bit count of one scene.
    const std::string header = good.substr(0, magic + 6) + one.str();
    // A group where a scene is expected is refused with the class named in the message.
    EXPECT_EQ(errorOf(header + SceneFixtures::objectBytes(*group)),
              "unable to read class SG::Scene but found class Core::Streamable *");
    Rend::Shader shader("x");
    // The literal has embedded nulls, so its length of 8 is given explicitly; a shader then stands
    // where the scene's root node should be.
    EXPECT_EQ(errorOf(header + std::string("Scene\0s\0", 8) + SceneFixtures::objectBytes(shader)),
              "unable to read class SG::Node but found class Core::Streamable *");
}

// Reading a resource replaces the registry contents: the stale scene goes, the two written scenes
// arrive, camera entries come back sorted by start time with their nodes found, and writing the
// resource again gives the same bytes.
TEST_F(Registered, SceneResourceFillsTheRegistryAndWritesItBack)
{
    Tree<SG::Scene> first = cameraScene({{"K2", 5}, {"K1", 0}});
    Tree<SG::Scene> second = SceneFixtures::scene("second", {namedCamera("only")});
    second->addCamera("only", 1);
    const std::string bytes = resourceBytes({first, second});
    SG::SceneRegistry::instance().clear();
    SG::SceneRegistry::instance().add(SceneFixtures::scene("stale", {}));

    // The resource name is fixed and does not depend on the scenes it holds.
    Ref<Core::Resource> resource = refCast<Core::Resource>(readLive(bytes));
    ASSERT_TRUE(resource);
    EXPECT_EQ(resource->name(), "scenes.sg");
    const auto& scenes = SG::SceneRegistry::instance().scenes();
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_FALSE(SG::SceneRegistry::instance().find("stale"));
    Tree<SG::Scene> read = SG::SceneRegistry::instance().find("s");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->cameras().size(), 2u);
    EXPECT_EQ(read->cameras()[0].name, "K1") << "sorted by start time";
    EXPECT_EQ(nameOf(read->cameras()[0].camera.get()), "K1") << "found in the tree";
    EXPECT_EQ(SceneFixtures::objectBytes(*resource), bytes);
}

// An entry count larger than the input is not trusted: reading stops where the input ends and
// keeps only complete entries.
TEST_F(Registered, CameraEntriesStopWhereTheInputEnds)
{
    Tree<SG::Scene> scene = cameraScene({{"K1", 0}, {"K2", 5}});
    std::string bytes = SceneFixtures::objectBytes(*scene);
    // The count field sits before the two entries: claim far more.
    const size_t count = bytes.size() - (3 + 4) - (3 + 4) - 4;
    ASSERT_EQ(bytes[count], 2);
    // Writes the top byte of the 32-bit count, making it 0x7f000002 if it is stored least
    // significant byte first.
    bytes[count + 3] = 0x7f;
    Tree<SG::Scene> read = refCast<SG::Scene>(readLive(bytes));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->cameras().size(), 2u);

    // Cut inside the second entry: only the whole first one is kept.
    Tree<SG::Scene> cut = refCast<SG::Scene>(readLive(bytes.substr(0, bytes.size() - 2)));
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->cameras().size(), 1u);
    EXPECT_EQ(cut->cameras()[0].name, "K1");
}

// Models, arrays, billboards and point lights keep the names of meshes and shaders that are not
// loaded, so reading in either mode and writing again gives the same bytes.
TEST_F(Registered, NamesOfMissingMeshesAndShadersSurviveReadingAndWriting)
{
    Tree<SG::Model> model(new SG::Model);
    Tree<SG::Array> array(new SG::Array);
    Tree<SG::Billboard> billboard(new SG::Billboard);
    Tree<SG::PointLight> light(new SG::PointLight);
    model->setMesh(SceneFixtures::quadMesh("gone.msh", 1, 1));
    array->setMesh(SceneFixtures::quadMesh("gone too.msh", 1, 1));
    billboard->setShader(Ref<Rend::Shader>(new Rend::Shader("no such shader")));
    light->setSpriteShader(Ref<Rend::Shader>(new Rend::Shader("no sprite")));
    const std::vector<Ref<SG::Node>> nodes = {model, array, billboard, light};
    for (const Ref<SG::Node>& node : nodes) {
        const std::string bytes = SceneFixtures::objectBytes(*node);
        for (auto read : {readLive(bytes), readData(bytes)}) {
            ASSERT_TRUE(read);
            EXPECT_EQ(SceneFixtures::objectBytes(*read), bytes) << CreatorRegistry::instance().nameOf(*node);
        }
    }
    Tree<SG::Model> readModel = refCast<SG::Model>(readLive(SceneFixtures::objectBytes(*model)));
    // With no mesh found the model falls back to a bounding radius of 1, but keeps the name.
    EXPECT_EQ(readModel->mesh(), nullptr);
    EXPECT_EQ(readModel->meshName(), "gone.msh");
    EXPECT_EQ(readModel->localBounds().radius, 1.0f);

    // Live reading finds what is loaded.
    Tree<SG::Mesh> loaded = SceneFixtures::quadMesh("gone.msh", 4, 2);
    SG::MeshRegistry::instance().add(loaded);
    Ref<Rend::Shader> shader(new Rend::Shader("no such shader"));
    Rend::ShaderRegistry::instance().add(shader);
    readModel = refCast<SG::Model>(readLive(SceneFixtures::objectBytes(*model)));
    EXPECT_EQ(readModel->mesh(), loaded.get());
    EXPECT_FLOAT_EQ(readModel->localBounds().radius, loaded->bounds().radius);
    auto readBillboard = refCast<SG::Billboard>(readLive(SceneFixtures::objectBytes(*billboard)));
    EXPECT_EQ(readBillboard->shader(), shader.get());
    auto dataModel = refCast<SG::Model>(readData(SceneFixtures::objectBytes(*model)));
    EXPECT_EQ(dataModel->mesh(), nullptr) << "tools look nothing up";
}

// A model keeps one rest position per vertex of a deformable mesh and writes them back on update
// only when it has controllers; a static mesh keeps none.
TEST_F(Registered, ModelRestoresTheRestPoseOfADeformableMeshOnlyWithControllers)
{
    Tree<SG::Mesh> mesh = SceneFixtures::quadMesh("soft.msh", 2, 2);
    mesh->setFlags(SG::Mesh::kNormals | SG::Mesh::kDeformable);
    Tree<SG::Model> model = SceneFixtures::model("m", mesh, {0, 0, 0});
    ASSERT_EQ(model->restPositions().size(), mesh->vertices().size());
    const Vector3 rest = mesh->vertices()[0].position;

    // Disturbs a vertex to see whether update restores it.
    mesh->vertices()[0].position = {9, 9, 9};
    model->update(0);
    EXPECT_EQ(mesh->vertices()[0].position, (Vector3{9, 9, 9})) << "no controller: left alone";
    model->addController(Ref<SG::Controller>(new SceneFixtures::RecordingController));
    model->update(1);
    EXPECT_EQ(mesh->vertices()[0].position, rest);

    Tree<SG::Model> still = SceneFixtures::model("s", SceneFixtures::quadMesh("hard.msh", 2, 2), {0, 0, 0});
    EXPECT_TRUE(still->restPositions().empty()) << "a static mesh keeps no rest pose";
    // Setting a null mesh is ignored, not a way to clear the mesh.
    still->setMesh(Ref<SG::Mesh>());
    EXPECT_TRUE(still->mesh()) << "a null mesh keeps the current one";
}
