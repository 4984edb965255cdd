/*
 * Tests the scene graph's mesh deformers and node controllers by building them through the creator
 * registry by class name. The tests set their variables from typed settings, attach them to a
 * small deformable model or node, run one or more updates and compare the result with hand-worked
 * values. The helpers chain in a fixed order: `controller` creates and configures,
 * `deformableModel` builds a one-face mesh that keeps its rest pose, and `deformed` runs one
 * update and returns only the caller's points. The other tests check geometric invariants,
 * degenerate and non-finite inputs, the cases where a controller must do nothing, and the metadata
 * each variable carries.
 */
#include "Tree.h"
#include "SceneFixtures.h"
#include "anim/Variable.h"
#include "efx/AllClasses.h"
#include "math/Perlin.h"
#include "sg/Containers.h"
#include "sg/Deformers.h"
#include "sg/TransformControllers.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using Math::Vector3;

namespace {

// Single-precision pi, so that angles such as kPi / 2 match the float arithmetic of the
// controllers under test.
constexpr float kPi = 3.14159265f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Resets the global creator registry around each test, so every test creates controllers from a
// freshly registered set of classes.
class Deformers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Destroys any registry left from earlier code before registering, so registration starts
        // from an empty instance.
        CreatorRegistry::destroyInstance();
        registerAllClasses();
    }
    void TearDown() override { CreatorRegistry::destroyInstance(); }
};

// A variable's value as the show would store it.
struct Setting {
    std::string name;
    // Chooses which variable subclass `setVariables` casts to; the value lives in x, y, z for all
    // kinds.
    enum { kInteger, kFloat, kVector } kind;
    float x, y, z;
};
// The integer is carried in a float; this is exact for the small values these tests use.
Setting integer(const std::string& name, int value) { return {name, Setting::kInteger, float(value), 0, 0}; }
Setting real(const std::string& name, float value) { return {name, Setting::kFloat, value, 0, 0}; }
Setting vector(const std::string& name, Vector3 v) { return {name, Setting::kVector, v.x, v.y, v.z}; }

// Writes each setting into the map's variable of that name, in list order.
void setVariables(Core::VariableMap& map, const std::vector<Setting>& settings)
{
    for (const Setting& setting : settings) {
        Ref<Core::Variable> variable = map.getVariable(setting.name);
        // An unknown name fails the test and returns from this helper, leaving the remaining
        // settings unapplied.
        ASSERT_TRUE(variable) << setting.name;
        // The cast is on a reference, so a setting whose kind does not match the variable's real
        // type throws std::bad_cast instead of being ignored.
        if (setting.kind == Setting::kInteger)
            dynamic_cast<Core::IntegerVariable&>(*variable).setValue(int32_t(setting.x));
        else if (setting.kind == Setting::kFloat)
            dynamic_cast<Core::FloatVariable&>(*variable).setValue(setting.x);
        else
            dynamic_cast<Core::Vector3Variable&>(*variable).setValue({setting.x, setting.y, setting.z});
    }
}

// Creates a controller by class name and applies the settings; an unknown class is reported
// through EXPECT (ASSERT cannot return a value) and yields an empty tree.
Tree<SG::Controller> controller(const std::string& className, const std::vector<Setting>& settings)
{
    Tree<SG::Controller> made = refCast<SG::Controller>(CreatorRegistry::instance().create(className));
    EXPECT_TRUE(made) << className;
    if (made)
        setVariables(*made, settings);
    return made;
}

// A deformable mesh holding `points` (normals +Z) with one face over the
// first three, as a model keeping its rest pose.
Tree<SG::Model> deformableModel(const std::vector<Vector3>& points)
{
    // The named mesh gets one vertex per point, every normal along +Z, plus one face over indices
    // 0, 1 and 2.
    Tree<SG::Mesh> mesh(new SG::Mesh);
    mesh->setName("soft.msh");
    for (const Vector3& point : points)
        mesh->vertices().push_back({point, {0, 0, 1}, 0, 0});
    // Pads with vertices at the origin so that the face's three indices are always valid, even
    // when the caller passes fewer than three points.
    while (mesh->vertices().size() < 3)
        mesh->vertices().push_back({{0, 0, 0}, {0, 0, 1}, 0, 0});
    SG::MeshFace face;
    face.indices[0] = 0;
    face.indices[1] = 1;
    face.indices[2] = 2;
    mesh->faces().push_back(face);
    // kDeformable is the flag that gives the model a rest pose; tests that clear it expect the
    // deformers to stand still.
    mesh->setFlags(SG::Mesh::kNormals | SG::Mesh::kDeformable);
    return SceneFixtures::model("m", mesh, {0, 0, 0});
}

// Copies the current vertex positions, padding vertices included.
std::vector<Vector3> positions(const SG::Model& model)
{
    std::vector<Vector3> result;
    for (const SG::MeshVertex& vertex : model.mesh()->vertices())
        result.push_back(vertex.position);
    return result;
}

// The positions of `points` after one update of a deformer at `time`.
std::vector<Vector3> deformed(const std::string& className, const std::vector<Setting>& settings,
                              const std::vector<Vector3>& points, float time = 0.0f)
{
    // Each call builds a fresh model, so the cases in a table never share deformation state.
    Tree<SG::Model> model = deformableModel(points);
    model->addController(controller(className, settings));
    model->update(time);
    std::vector<Vector3> result = positions(*model);
    // Drops the padding vertices, so the result lines up index by index with `points`.
    result.resize(points.size());
    return result;
}

// Compares component by component with an absolute tolerance of 1e-4, labelling each failure with
// `what`.
void expectNear(const Vector3& actual, const Vector3& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// One table row: a controller, its settings, a single point, where that point must end up, and the
// update time.
struct DeformerCase {
    const char* what;
    const char* className;
    std::vector<Setting> settings;
    Vector3 point;
    Vector3 expected;
    float time = 0.0f;
};

TEST_F(Deformers, MoveVerticesWhereTheFormulasSay)
{
    // Bending a length of 2 by an angle of pi/2 gives an arc radius of 2 / (pi/2) = 4/pi, so the
    // point (0, 2, 0) lands at (rho, rho, 0).
    const float rho = 4.0f / kPi; // Radius 2 bent by a quarter turn
    // The pole1D cases compare distances 0.2 and 0.3 against the squared radius 0.5² = 0.25; only
    // 0.2 lies inside.
    const float w02 = std::cos(0.2f * kPi);
    // sqrt(0.5) is cos 45°. For the vortex, r = 1 and R = 2 give (pi/2)·(1 − 1/2) = pi/4, so (1,
    // 0, 0) turns to (h45, −h45, 0).
    const float h45 = std::sqrt(0.5f);
    // In the twist rows the turn grows with z: with Radius 1 and Angle pi, z = 1 gives half a turn
    // ((1,0) to (−1,0)) and z = 0.5 a quarter turn ((0,1) to (−1,0)).
    const std::vector<DeformerCase> cases = {
        {"bend Z: the end of the segment meets the quarter circle", "BendController",
         {integer("Axis", 2), real("Radius", 2), real("Angle", kPi / 2)}, {0, 2, 0}, {rho, rho, 0}},
        {"bend Z: the origin stays", "BendController",
         {integer("Axis", 2), real("Radius", 2), real("Angle", kPi / 2)}, {0, 0, 0}, {0, 0, 0}},
        {"bend about Y bends towards +Z", "BendController",
         {integer("Axis", 1), real("Radius", 2), real("Angle", kPi / 2)}, {0, 2, 0}, {0, rho, rho}},
        {"bend around a centre", "BendController",
         {integer("Axis", 2), real("Radius", 2), real("Angle", kPi / 2), vector("Center", {1, 1, 1})},
         {1, 3, 1}, {1 + rho, 1 + rho, 1}},
        {"twist: half a turn at z = 1", "TwistController",
         {integer("Axis", 2), real("Radius", 1), real("Angle", kPi)}, {1, 0, 1}, {-1, 0, 1}},
        {"twist: a quarter turn at z = 0.5", "TwistController",
         {integer("Axis", 2), real("Radius", 1), real("Angle", kPi)}, {0, 1, 0.5f}, {-1, 0, 0.5f}},
        {"twist: z = 0 stays", "TwistController",
         {integer("Axis", 2), real("Radius", 1), real("Angle", kPi)}, {1, 0, 0}, {1, 0, 0}},
        {"taper1D doubles x and z at y = 1", "Taper1DController", {real("Factor", 2), real("Radius", 1)},
         {1, 1, 1}, {2, 1, 2}},
        {"taper1D at y = -1 scales by 1.01", "Taper1DController", {real("Factor", 2), real("Radius", 1)},
         {1, -1, 1}, {1.01f, -1, 1.01f}},
        {"taper2D about Y scales x by A and z by B", "Taper2DController",
         {real("FactorA", 3), real("FactorB", 2), real("Radius", 1)}, {1, 1, 1}, {3, 1, 2}},
        {"pole1D pulls a point within the squared radius", "Pole1DController",
         {real("Radius", 0.5f), real("Factor", 1), vector("Direction", {0, 0, 2})}, {0.2f, 0, 0},
         {0.2f, 0, 2 * w02}},
        {"pole1D leaves a point beyond the squared radius", "Pole1DController",
         {real("Radius", 0.5f), real("Factor", 1), vector("Direction", {0, 0, 2})}, {0.3f, 0, 0},
         {0.3f, 0, 0}},
        {"pole2D pulls along the unit direction and outwards", "Pole2DController",
         {real("Radius", 2), real("FactorA", 1), real("FactorB", 1), vector("Direction", {0, 0, 5})}, {1, 0, 0},
         {1 + h45, 0, h45}},
        {"vortex about Z turns by Angle * (1 - r/R)", "VortexController",
         {integer("Axis", 2), real("Radius", 2), real("Angle", kPi / 2)}, {1, 0, 0}, {h45, -h45, 0}},
        {"vortex: a point at the radius stays", "VortexController",
         {integer("Axis", 2), real("Radius", 2), real("Angle", kPi / 2)}, {2, 0, 0}, {2, 0, 0}},
        {"wave displace 6 pushes away from the centre", "WaveController",
         {integer("Displace", 6), real("Wavelength", 4)}, {0, 1, 0}, {0, 2, 0}},
        {"wave with range 2 leaves a point at distance 3", "WaveController",
         {integer("Displace", 6), real("Wavelength", 4), real("Range", 2)}, {0, 3, 0}, {0, 3, 0}},
        {"wave along X displacing along Z", "WaveController",
         {integer("Axis", 0), integer("Displace", 2), real("Wavelength", 4), real("Amplitude", 3)}, {1, 0, 0},
         {1, 0, 3}},
        {"sine wave with equal amplitudes", "SinWaveController", {real("Flex", 0.5f)}, {0.25f, 0, 0},
         {0.25f, 0.5f, 0}},
        {"sine wave across the axis takes amplitude 2", "SinWaveController",
         {real("Flex", 0.5f), real("Amplitude 2", 3)}, {0.25f, 0, 0}, {0.25f, 1.5f, 0}},
        {"sine wave moves with the time", "SinWaveController", {real("Flex", 1)}, {1, 0, 0}, {1, 1, 0},
         kPi / 2},
        {"sine normal along the whole normal", "SinNormalController",
         {integer("Axis", 6), real("Amplitude", 1), real("Wavelength", 1)}, {0.5f, 0, 0}, {0.5f, 0, h45}},
        {"sine normal mode 1 uses only the normal's y", "SinNormalController",
         {integer("Axis", 1), real("Amplitude", 1), real("Wavelength", 1)}, {0.5f, 0, 0}, {0.5f, 0, 0}},
        {"melt: a vertex at the centre moves a unit across", "MeltController", {vector("Center", {0, 5, 0})},
         {0, 5, 0}, {1, 5, 1}},
        {"melt: the bulge and the top of the box", "MeltController",
         {vector("Center", {0, 5, 0}), real("Bulge", 1), real("YBR", 1)}, {0, 5, 0},
         {1.5773503f, 6, 1.5773503f}},
        {"melt: a vertex at the origin starts from (1, 1, 1)", "MeltController", {vector("Center", {0, 5, 0})},
         {0, 0, 0}, {0, 1, 0}},
        {"melt down stops at the floor", "MeltController",
         {integer("Neg Axis", 1), real("Bulge", 1), real("Vis Value", 1), real("ZBR", 0.5f)}, {0, 0.5f, 0},
         {0, -0.5f, 0}},
        {"melt down flows by the distance to the rim", "MeltController",
         {integer("Neg Axis", 1), real("Bulge", 1), real("Vis Value", 1)}, {0, 0.5f, 0},
         {0, 0.5f - std::sqrt(2.0f), 0}},
        {"melt: below the floor only bulges", "MeltController",
         {integer("Neg Axis", 1), real("Bulge", 1), real("Vis Value", 1), real("ZBR", 0.5f)}, {0, -0.8f, 0},
         {0, -0.8f, 0}},
    };
    // Every case deforms a lone point; `expectNear` names the row in any failure.
    for (const DeformerCase& c : cases)
        expectNear(deformed(c.className, c.settings, {c.point}, c.time)[0], c.expected, c.what);
}

TEST_F(Deformers, TwistAndVortexKeepTheDistanceToTheAxisAndBendMakesTheAxisACircle)
{
    // Forty points spread over x, y and z from −1 up to 0.95, so the turns differ from point to
    // point.
    std::vector<Vector3> points;
    for (int i = 0; i < 40; ++i)
        points.push_back({0.3f * std::cos(float(i)), 0.4f * std::sin(1.7f * float(i)), -1.0f + 0.05f * float(i)});
    auto radial = [](const Vector3& p) { return std::hypot(p.x, p.y); };

    const std::vector<Vector3> twisted =
        deformed("TwistController", {integer("Axis", 2), real("Radius", 0.7f), real("Angle", 2.5f)}, points);
    const std::vector<Vector3> swirled =
        deformed("VortexController", {integer("Axis", 2), real("Radius", 1.2f), real("Angle", 4)}, points);
    // Twist and vortex only rotate about the Z axis, so for every point the distance to the axis
    // and the z coordinate must match the originals.
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(radial(twisted[i]), radial(points[i]), 1e-5f) << i;
        EXPECT_FLOAT_EQ(twisted[i].z, points[i].z) << i;
        EXPECT_NEAR(radial(swirled[i]), radial(points[i]), 1e-5f) << i;
        EXPECT_FLOAT_EQ(swirled[i].z, points[i].z) << i;
    }
    // Guards the checks above from passing when nothing was deformed at all.
    EXPECT_GT(std::fabs(twisted[0].x - points[0].x), 0.01f) << "the twist did turn";

    // The Y axis of a bend about Z lies on the circle of radius rho around (rho, 0).
    std::vector<Vector3> axis;
    // Twenty-one points on the Y axis from −3 to 3, on both sides of the bend's fixed origin.
    for (int i = -10; i <= 10; ++i)
        axis.push_back({0, 0.3f * float(i), 0});
    // The arc radius is the bend's Radius divided by its Angle, here 1.5 / 0.8 = 1.875.
    const float rho = 1.5f / 0.8f;
    const std::vector<Vector3> bent =
        deformed("BendController", {integer("Axis", 2), real("Radius", 1.5f), real("Angle", 0.8f)}, axis);
    for (size_t i = 0; i < axis.size(); ++i) {
        // Each bent point must lie at distance rho from the circle's centre (rho, 0).
        EXPECT_NEAR(std::hypot(bent[i].x - rho, bent[i].y), rho, 1e-4f) << i;
        // The arc length from the fixed origin is kept.
        EXPECT_NEAR(rho * std::atan2(bent[i].y, rho - bent[i].x), axis[i].y, 1e-4f) << i;
    }
}

// An angle of 0.00005 is expected to fall below the bend's threshold, so the controller skips the
// mesh entirely.
TEST_F(Deformers, BelowTheBendThresholdNothingIsTouchedNotEvenTheNormals)
{
    Tree<SG::Model> model = deformableModel({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    model->addController(controller("BendController", {integer("Axis", 2), real("Radius", 2), real("Angle", 0.00005f)}));
    // A normal the controller would never compute, so any recomputation shows up in the check
    // below.
    model->mesh()->vertices()[0].normal = {7, 7, 7};
    model->update(0);
    EXPECT_EQ(model->mesh()->vertices()[0].position, (Vector3{1, 0, 0}));
    EXPECT_EQ(model->mesh()->vertices()[0].normal, (Vector3{7, 7, 7}));
}

// The expected normal (0.29289, 0.29289, 1), normalised, comes from the pole's uneven lift of the
// three corners.
TEST_F(Deformers, NormalsAndFacePlanesFollowTheDeformation)
{
    // A pole lifts the corner at the centre more than the other two, which
    // tilts the face away from +Z.
    Tree<SG::Model> model = deformableModel({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    model->addController(
        controller("Pole1DController", {real("Radius", 2), real("Factor", 1), vector("Direction", {0, 0, 1})}));
    model->update(0);
    const SG::Mesh& mesh = *model->mesh();
    const Vector3 normal = Vector3{0.29289f, 0.29289f, 1}.normalised();
    // All three vertices share the one face, so each must take that face's normal.
    for (int k = 0; k < 3; ++k)
        expectNear(mesh.vertices()[k].normal, normal, "vertex normal from the moved face");
    const Math::Plane& plane = mesh.faces()[0].plane;
    // The plane's a, b and c must equal the unit normal of the moved face.
    expectNear({plane.a, plane.b, plane.c}, normal, "face plane from the moved corners");
}

// Each controller is updated with no node attached; the test only requires that this does not
// crash.
TEST_F(Deformers, DoNothingWithoutAModelWithARestoredChangeableMesh)
{
    // No owner at all.
    for (const char* className : {"BendController", "TwistController", "MeltController", "TransformController",
                                  "FieldOfViewController"})
        controller(className, {})->update(1.0f);

    const std::vector<Setting> bend = {integer("Axis", 2), real("Radius", 2), real("Angle", 1)};
    const std::vector<Vector3> points = {{0, 2, 0}, {1, 1, 0}, {0, 1, 1}};

    // A static mesh.
    Tree<SG::Model> still = deformableModel(points);
    // kStatic is added to the flags; the bend must then leave the points untouched.
    still->mesh()->setFlags(SG::Mesh::kNormals | SG::Mesh::kStatic | SG::Mesh::kDeformable);
    // Hands the same mesh back to the model after its flags have changed.
    still->setMesh(Ref<SG::Mesh>(still->mesh()));
    still->addController(controller("BendController", bend));
    still->update(0);
    EXPECT_EQ(positions(*still), points);

    // A mesh without a rest pose to return to: it would compound.
    Tree<SG::Model> restless = deformableModel(points);
    // Clearing kDeformable leaves no rest pose; without one, each update would bend the result of
    // the last.
    restless->mesh()->setFlags(SG::Mesh::kNormals);
    restless->addController(controller("BendController", bend));
    restless->update(0);
    // A second update at a different time would show compounding if the controller acted.
    restless->update(1);
    EXPECT_EQ(positions(*restless), points);

    // A group.
    Tree<SG::Node> group(new SG::Group);
    Tree<SG::Controller> onGroup = controller("BendController", bend);
    group->addController(onGroup);
    group->update(0);

    // With a rest pose, frames do not pile up.
    Tree<SG::Model> model = deformableModel(points);
    model->addController(controller("BendController", bend));
    model->update(0);
    const std::vector<Vector3> once = positions(*model);
    // Each update starts again from the rest pose, so repeated updates at the same time must give
    // identical positions.
    model->update(0);
    model->update(0);
    EXPECT_EQ(positions(*model), once);
    // Shows that the first update did move the points, so the equality above is not trivially
    // true.
    EXPECT_NE(once, points);
}

TEST_F(Deformers, DegenerateValuesLeaveTheVerticesFiniteAndInPlace)
{
    // Includes the origin and a point with z = 0, where a zero radius or angle is most likely to
    // reach a division.
    const std::vector<Vector3> points = {{0, 0, 0}, {1, 2, 3}, {-0.5f, 0.25f, 0}};
    struct Degenerate {
        const char* what;
        const char* className;
        std::vector<Setting> settings;
    };
    // Zero, NaN and infinite radii; for every row the vertices must come back exactly as they went
    // in.
    const std::vector<Degenerate> cases = {
        {"taper1D with its default radius 0", "Taper1DController", {real("Factor", 2)}},
        {"taper1D with a NaN radius", "Taper1DController", {real("Factor", 2), real("Radius", kNaN)}},
        {"taper2D with radius 0", "Taper2DController", {real("FactorA", 2), real("FactorB", 3)}},
        {"vortex with its default radius 0", "VortexController", {real("Angle", 2)}},
        {"bend with an infinite radius", "BendController", {real("Radius", kInf), real("Angle", 1)}},
        {"bend with a NaN radius", "BendController", {real("Radius", kNaN), real("Angle", 1)}},
        {"twist with a NaN radius", "TwistController", {real("Radius", kNaN), real("Angle", 1)}},
    };
    for (const Degenerate& c : cases)
        EXPECT_EQ(deformed(c.className, c.settings, points), points) << c.what;
}

TEST_F(Deformers, SineWaveCosineNeverLeavesItsDomain)
{
    // A tiny offset whose squared length is subnormal: the rounded length
    // comes out shorter than the coordinate itself.
    const float y = 6.93842587e-20f;
    // If the platform's float rounding stops producing a ratio above 1, the test aborts instead of
    // passing without exercising the case.
    ASSERT_GT(y / Vector3(0, y, 0).length(), 1.0f) << "the float arithmetic no longer shows the case";
    const Vector3 moved =
        deformed("SinWaveController", {real("Amplitude 2", 3), real("Flex", 1)}, {{0, y, 0}})[0];
    // A ratio above 1 passed straight to an arccosine would give NaN, which this check catches.
    EXPECT_TRUE(finite(moved));
}

TEST_F(Deformers, PerlinDisplacesByTheNoiseAndEndsWithAnInfiniteFrequency)
{
    // A fixed seed makes the noise values, and so the expected positions, repeatable.
    Math::Perlin::instance().init(1234);
    const Vector3 point{0.3f, 0.6f, 0.2f};
    const Vector3 offset{0.1f, 0.1f, 0.1f};
    // The sample point is the vertex minus Offset; `m` is computed the same way the controller is
    // expected to.
    const Vector3 d = point - offset;
    const float m = Math::Perlin::instance().noise3(d.x, d.y, d.z);
    // A zero sample would make the displacement checks pass even if nothing moved.
    ASSERT_NE(m, 0.0f);
    // Displace bits 1 and 4 select x and z, each scaled by its Scale component: x + 2m and z + 4m,
    // with y unchanged.
    expectNear(deformed("PerlinController",
                        {integer("Type", 2), integer("Displace", 1 | 4), vector("Offset", offset),
                         vector("Scale", {2, 3, 4})},
                        {point})[0],
               {point.x + 2 * m, point.y, point.z + 4 * m}, "noise3 along x and z");
    // Bit 4 moves y along the normal's y, which is 0 here; bit 5 along z.
    expectNear(deformed("PerlinController", {integer("Type", 2), integer("Displace", 16 | 32), vector("Offset", offset)},
                        {point})[0],
               {point.x, point.y, point.z + m}, "along the normal");

    // Far-apart points combined with infinite, huge and NaN frequencies; every result must stay
    // finite.
    const std::vector<Vector3> far = {{1000, -2000, 3000}, {0.5f, 0.5f, 0.5f}, {7, 8, 9}};
    for (const float frequency : {kInf, 1e30f, kNaN}) {
        const std::vector<Vector3> moved =
            deformed("PerlinController", {integer("Type", 3), integer("Displace", 7), real("Frequency", frequency)}, far);
        for (const Vector3& p : moved)
            EXPECT_TRUE(finite(p)) << frequency;
    }
}

TEST_F(Deformers, TransformControllerDrivesItsNode)
{
    Tree<SG::Node> node(new SG::Group);
    // The controller's four variables drive the node's position, pivot, rotation and scale on each
    // update.
    Tree<SG::Controller> transform = controller(
        "TransformController", {vector("Position", {1, 2, 3}), vector("PivotPoint", {0.5f, 0, 0}),
                                vector("Rotation", {0, 0, kPi / 2}), vector("Scale", {2, 2, 2})});
    node->addController(transform);
    // Adding a TransformController also registers it as the node's transform controller.
    EXPECT_EQ(node->transformController(), transform.get());
    node->update(0);
    EXPECT_EQ(node->position(), (Vector3{1, 2, 3}));
    EXPECT_EQ(node->pivot(), (Vector3{0.5f, 0, 0}));
    EXPECT_EQ(node->rotation(), (Vector3{0, 0, kPi / 2}));
    EXPECT_EQ(node->scale(), (Vector3{2, 2, 2}));
    // The pivot (0.5, 0, 0) stays put before the translation.
    expectNear(node->worldMatrix().transformPoint({0.5f, 0, 0}), {1.5f, 2, 3}, "pivot");

    // Defaults: at the origin, unit scale.
    Tree<SG::Node> plain(new SG::Group);
    // A scale set by hand beforehand, which the controller's default of 1 must overwrite on
    // update.
    plain->setScale({5, 5, 5});
    plain->addController(controller("TransformController", {}));
    plain->update(0);
    EXPECT_EQ(plain->scale(), (Vector3{1, 1, 1}));
    EXPECT_EQ(plain->position(), (Vector3{0, 0, 0}));
}

TEST_F(Deformers, FieldOfViewControllerDrivesOnlyAPerspectiveCamera)
{
    Tree<SG::PerspectiveCamera> camera(new SG::PerspectiveCamera);
    Tree<SG::Controller> fov = controller("FieldOfViewController", {});
    camera->addController(fov);
    camera->update(0);
    // Before any variable is set, the camera takes the controller's default of 45 degrees.
    EXPECT_FLOAT_EQ(camera->fieldOfView, 45.0f) << "the default";
    // Pairs of (set value, expected angle): the angle is clamped to 1..179, so 500 and infinity
    // give 179 and −5 gives 1.
    const std::vector<std::pair<float, float>> cases = {{60, 60}, {500, 179}, {-5, 1}, {kInf, 179}};
    for (const auto& c : cases) {
        setVariables(*fov, {real("Field Of View", c.first)});
        camera->update(0);
        EXPECT_FLOAT_EQ(camera->fieldOfView, c.second) << c.first;
    }
    // Follows the infinity row, so the camera already holds 179; a NaN must leave that value in
    // place.
    setVariables(*fov, {real("Field Of View", kNaN)});
    camera->update(0);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 179.0f) << "a NaN angle leaves the camera as it was";

    // An orthographic camera gets the same controller; its width and height must stay at 10 and
    // 20.
    Tree<SG::OrthographicCamera> ortho = SceneFixtures::orthoCamera("o", 10, 20, {0, 0, 0});
    ortho->addController(controller("FieldOfViewController", {real("Field Of View", 30)}));
    ortho->update(0);
    EXPECT_FLOAT_EQ(ortho->width, 10.0f);
    EXPECT_FLOAT_EQ(ortho->height, 20.0f);
}

TEST_F(Deformers, VariablesCarryTheirNamesDescriptionsDefaultsAndFlags)
{
    // One expected variable per row: owning class, controller name, variable name, description,
    // default value and constant flag.
    struct Expected {
        const char* className;
        const char* controllerName;
        const char* variable;
        const char* description;
        float value;
        bool constant;
    };
    const std::vector<Expected> table = {
        {"TransformController", "Transform", "Scale", "scale", 1, false},
        {"FieldOfViewController", "FOV", "Field Of View", "field of view", 45, false},
        {"BendController", "Bend", "Axis", "axis", 1, true},
        {"BendController", "Bend", "Radius", "radius", 1, false},
        {"TwistController", "Twist", "Center", "position", 0, false},
        {"Taper1DController", "Taper1D", "Radius", "radius", 0, false},
        {"Taper2DController", "Taper2D", "FactorB", "factor b", 0, false},
        {"Pole1DController", "Pole1D", "Direction", "position", 0, false},
        {"Pole2DController", "Pole2D", "FactorA", "factor a", 0, false},
        {"VortexController", "Vortex", "Radius", "radius", 0, false},
        {"WaveController", "Wave", "Displace", "axis", 7, true},
        {"SinWaveController", "SinWave", "Amplitude 2", "amplitude", 1, false},
        {"SinWaveController", "SinWave", "Wave", "wavelength", 1, false},
        {"SinNormalController", "SinNormal", "Axis", "axis", 1, true},
        {"PerlinController", "Perlin", "Type", "type", 0, true},
        {"PerlinController", "Perlin", "Displace", "displace", 1, true},
        {"PerlinController", "Perlin", "Scale", "scale", 1, false},
        {"MeltController", "Melt", "Neg Axis", "neg axis", 0, false},
        {"MeltController", "Melt", "Size", "scale", 1, false},
    };
    // Each row builds a fresh controller with default settings, so the defaults are read as
    // created.
    for (const Expected& e : table) {
        Tree<SG::Controller> made = controller(e.className, {});
        EXPECT_EQ(made->name(), e.controllerName);
        Ref<Core::Variable> variable = made->getVariable(e.variable);
        ASSERT_TRUE(variable) << e.className << " " << e.variable;
        EXPECT_EQ(variable->description(), e.description) << e.variable;
        EXPECT_EQ(variable->constantFlag(), e.constant) << e.className << " " << e.variable;
        // No variable in the table may be marked for rebuild or hidden.
        EXPECT_FALSE(variable->rebuildFlag() || variable->hiddenFlag()) << e.variable;
        // The variable's real type decides the check: integers compare after truncating `value`,
        // floats compare directly.
        if (auto* i = dynamic_cast<Core::IntegerVariable*>(variable.get())) {
            EXPECT_EQ(i->value(), int32_t(e.value)) << e.variable;
        } else if (auto* f = dynamic_cast<Core::FloatVariable*>(variable.get())) {
            EXPECT_FLOAT_EQ(f->value(), e.value) << e.variable;
        } else {
            auto* v = dynamic_cast<Core::Vector3Variable*>(variable.get());
            ASSERT_TRUE(v) << e.variable;
            // For vectors only the x component is compared with the default.
            EXPECT_FLOAT_EQ(v->value().x, e.value) << e.variable;
        }
    }
    // Melt and SinWave must each expose exactly eight variables.
    EXPECT_EQ(controller("MeltController", {})->variables().size(), 8u);
    EXPECT_EQ(controller("SinWaveController", {})->variables().size(), 8u);
}

} // namespace
