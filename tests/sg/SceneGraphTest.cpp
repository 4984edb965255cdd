/*
 * Checks scene-graph behaviour with no GL fixture. It covers node transforms and their
 * composition, world bounds and frustum culling, controller attachment and serialisation, array
 * copy layout and caps, collection from a root, and the draw pass's sort order. Nodes are built in
 * code and updated at a time so world matrices and bounds are computed. They are then inspected
 * directly or fed to a CameraCollector with a hand-made frustum. The controller test rebuilds the
 * creator registry and destroys it afterwards.
 */
#include "SceneFixtures.h"
#include "Tree.h"
#include "core/BinaryStream.h"
#include "efx/AllClasses.h"
#include "sg/Collector.h"
#include "sg/Containers.h"
#include "sg/DrawPass.h"
#include "sg/Light.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>

using Math::Matrix4;
using Math::Vector3;

namespace {

// A quarter turn, used so that axes map onto axes within the 1e-5 tolerance.
constexpr float kHalfPi = 1.57079632679f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

void expectNear(const Vector3& actual, const Vector3& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// A view of the box -10..10 on every axis, looking down -Z.
Math::Frustum boxFrustum()
{
    // Scaling x and y by 0.1 maps -10..10 onto clip range -1..1, and the negative z entry does the
    // same for z with its sign flipped, so a point is inside only when each coordinate lies in
    // -10..10.
    Matrix4 ortho = Matrix4::identity();
    ortho.at(0, 0) = ortho.at(1, 1) = 0.1f;
    ortho.at(2, 2) = -0.1f;
    return Math::Frustum::fromClipMatrix(ortho);
}

Tree<SG::Node> group(const std::string& name)
{
    Tree<SG::Node> made(new SG::Group);
    made->setName(name);
    return made;
}

// A drawable node at `position` with the given key once collected.
Tree<SG::Node> drawableAt(const std::string& name, const Vector3& position)
{
    // A billboard serves as the drawable node that the collector takes.
    Tree<SG::Node> made(new SG::Billboard);
    made->setName(name);
    made->setPosition(position);
    return made;
}

// Turns a collected list into names, so a whole order compares in one EXPECT_EQ.
std::vector<std::string> names(const std::vector<SG::Node*>& nodes)
{
    std::vector<std::string> result;
    for (const SG::Node* node : nodes)
        result.push_back(node->name());
    return result;
}

} // namespace

TEST(SceneNode, TransformMovesByPivotScalesAndTurnsAboutEachAxis)
{
    struct Case {
        const char* what;
        Vector3 pivot, position, scale, rotation;
        Vector3 point, expected;
    };
    const Case cases[] = {
        {"scale about a pivot", {1, 0, 0}, {0, 0, 0}, {2, 1, 1}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}},
        {"scale about a pivot, moved", {1, 0, 0}, {5, 6, 7}, {2, 1, 1}, {0, 0, 0}, {2, 0, 0}, {8, 6, 7}},
        {"heading turns about Y", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {kHalfPi, 0, 0}, {1, 0, 0}, {0, 0, 1}},
        {"pitch turns about X", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, kHalfPi, 0}, {0, 1, 0}, {0, 0, -1}},
        {"bank turns about Z", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, kHalfPi}, {1, 0, 0}, {0, -1, 0}},
        {"heading about a pivot", {1, 0, 0}, {0, 0, 0}, {1, 1, 1}, {kHalfPi, 0, 0}, {2, 0, 0}, {1, 0, 1}},
        {"scale before rotation", {0, 0, 0}, {0, 0, 0}, {3, 1, 1}, {0, 0, kHalfPi}, {1, 0, 0}, {0, -3, 0}},
    };
    // The expected points fit world = position + pivot + R(S(p - pivot)). Scaling by 2 about pivot
    // 1 sends x = 2 to 3, and the position adds 5 to give 8. Scaling by 3 then banking gives (0,
    // -3, 0), whereas rotating first would give (0, -1, 0).
    for (const Case& c : cases) {
        Tree<SG::Node> node = group("n");
        node->setPivot(c.pivot);
        node->setPosition(c.position);
        node->setScale(c.scale);
        node->setRotation(c.rotation);
        node->update(0);
        expectNear(node->worldMatrix().transformPoint(c.point), c.expected, c.what);
        // worldPosition is the image of the local origin, not the position field. In the first
        // case it is (-1, 0, 0), because the origin sits 1 left of the pivot and is scaled by 2.
        expectNear(node->worldPosition(), node->worldMatrix().transformPoint({0, 0, 0}), c.what);
    }
}

TEST(SceneNode, ChildrenComposeMatricesButAddRotationsAngleByAngle)
{
    Tree<SG::Node> parent = group("parent");
    Tree<SG::Node> child = group("child");
    parent->addChild(child);
    parent->setPosition({10, 0, 0});
    parent->setRotation({1, 0, 0});
    parent->setScale({2, 3, 4});
    child->setPosition({0, 5, 0});
    child->setRotation({0.5f, 0, 0});
    child->setScale({0.5f, 1, 1});
    // Only the parent is updated, so the child's world values must come from this same call.
    parent->update(0);

    expectNear(child->worldRotation(), {1.5f, 0, 0}, "summed, not composed");
    expectNear(child->worldScale(), {1, 3, 4}, "componentwise product");
    // The child's (0, 5, 0) scaled by the parent's 3 on Y gives 15. The heading leaves Y
    // unchanged, and the parent's position adds 10 on X.
    expectNear(child->worldPosition(), {10, 15, 0}, "parent's matrix applied to the child's origin");
    // Unlike the summed rotation angles, the matrix is the plain product of the parent's world
    // matrix and the child's local matrix.
    const Matrix4 expected = parent->worldMatrix() * child->localMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(child->worldMatrix().m[i], expected.m[i]);
}

TEST(SceneNode, BoundsFollowTheLargestScaleAlsoWhenMirrored)
{
    struct Case {
        Vector3 scale;
        float radius;
        bool inView; // the unit sphere at (10.8, 10.8, 0), near the corner of the view
    };
    const Case cases[] = {{{2, 1, 1}, 2, true},
                          {{-3, 0.5f, 0.5f}, 3, true},
                          {{1, -1, -0.5f}, 1, true},
                          {{-0.5f, -0.25f, 0.1f}, 0.5f, false}};
    // The sphere centre lies 0.8 outside the box on X and Y, so only a radius above 0.8 reaches
    // in. The radius is the largest absolute scale component, so mirrored scales of -3 and -1
    // still give 3 and 1, while 0.5 stays out of view.
    for (const Case& c : cases) {
        Tree<SG::Node> node = drawableAt("mirrored", {10.8f, 10.8f, 0});
        node->setScale(c.scale);
        node->update(0);
        EXPECT_FLOAT_EQ(node->worldBounds().radius, c.radius);
        SG::CameraCollector collector({0, 0, 1});
        collector.frustum = boxFrustum();
        collector.root = node;
        std::vector<SG::Node*> list;
        collector.collect(list);
        EXPECT_EQ(list.size(), c.inView ? 1u : 0u) << c.scale.x;
    }
}

TEST(SceneNode, ControllersAttachOnceRunAfterOnUpdateAndRoundTrip)
{
    // A fresh registry with every class plus the recording controller, so the read below can
    // create that controller.
    CreatorRegistry::destroyInstance();
    registerAllClasses();
    SceneFixtures::registerRecordingController();

    Tree<SG::Node> node = group("animated");
    Ref<SceneFixtures::RecordingController> controller(new SceneFixtures::RecordingController);
    // The second add of the same controller must be ignored, and the controller records the node
    // as its target.
    node->addController(controller);
    node->addController(controller);
    ASSERT_EQ(node->controllers().size(), 1u);
    EXPECT_EQ(controller->target(), node.get());
    node->update(2.5f);
    EXPECT_EQ(controller->times, std::vector<float>{2.5f});

    // A stored controller list reads back into the same bytes, attached.
    node->setPosition({1, 2, 3});
    node->lit = false;
    const std::string bytes = SceneFixtures::objectBytes(*node);
    // Reading must rebuild the controller list, re-attach each controller to the new node, and
    // write back byte for byte.
    std::istringstream in(bytes);
    Tree<SG::Node> read = CreatorRegistry::instance().readTyped<SG::Node>(in);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->controllers().size(), 1u);
    EXPECT_EQ(static_cast<SG::Controller*>(read->controllers()[0].get())->target(), read.get());
    EXPECT_EQ(read->controllers()[0]->name(), "Recording");
    EXPECT_FALSE(read->lit);
    EXPECT_EQ(SceneFixtures::objectBytes(*read), bytes);

    // Something else in the controller list is refused by its class.
    Tree<SG::Node> plain = group("plain");
    std::string wrong = SceneFixtures::objectBytes(*plain);
    // A plain group's data ends with four zero bytes for its empty controller list. The first of
    // these is set to 1 and a group's data is appended, so the reader expects one controller and
    // finds a group.
    ASSERT_EQ(wrong.substr(wrong.size() - 4), std::string(4, '\0')) << "the controller count ends the body";
    wrong[wrong.size() - 4] = 1;
    wrong += SceneFixtures::objectBytes(*group("not a controller"));
    std::istringstream wrongIn(wrong);
    EXPECT_THROW(
        {
            try {
                CreatorRegistry::instance().readTyped<SG::Node>(wrongIn);
            } catch (const std::runtime_error& e) {
                // The exception is rethrown after its message is checked, so EXPECT_THROW still
                // sees it.
                EXPECT_STREQ(e.what(), "unable to read class SG::Controller but found class Core::Streamable *");
                throw;
            }
        },
        std::runtime_error);
    // The registry is destroyed again so that no later test inherits the recording controller's
    // registration.
    CreatorRegistry::destroyInstance();
}

TEST(SceneArray, CopiesSitAroundTheOriginAndOneSphereBoundsThem)
{
    struct Case {
        int nx, ny, nz;
        Vector3 spacing;
        int64_t copies;
        Vector3 first, last; // offsets of copy (0, 0, 0) and of the last copy
        float radius;
    };
    const Case cases[] = {
        {2, 1, 1, {3, 1, 1}, 2, {-3, 0, 0}, {0, 0, 0}, 3},
        {4, 3, 1, {1, 2, 1}, 12, {-2, -2, 0}, {1, 2, 0}, 3},
        {1, 1, 5, {1, 1, -2}, 5, {0, 0, 4}, {0, 0, -4}, 5}, // a mirrored spacing is as wide
        {-4, 2, 1, {1, 1, 1}, 0, {}, {}, 1},                 // below zero counts as zero
        {0, 0, 0, {1, 1, 1}, 0, {}, {}, 0},
    };
    // The expected offsets fit (i - n / 2) * spacing with integer division. For example, n = 3 at
    // spacing 2 gives -2, 0, 2, and n = 5 at spacing -2 runs from 4 to -4. The copy count is the
    // product of the counts, with a negative count treated as zero.
    for (const Case& c : cases) {
        Tree<SG::Array> array(new SG::Array);
        array->counts[0] = c.nx;
        array->counts[1] = c.ny;
        array->counts[2] = c.nz;
        array->spacing = c.spacing;
        // The pivot sits away from the node origin, to show that the bounds centre follows the
        // pivot.
        array->setPivot({1, 0, 0});
        array->update(0);
        EXPECT_EQ(array->copyCount(), c.copies) << c.nx << " " << c.ny << " " << c.nz;
        EXPECT_FLOAT_EQ(array->localBounds().radius, c.radius);
        expectNear(array->localBounds().centre, {1, 0, 0}, "centred on the pivot");
        if (c.copies > 0) {
            expectNear(array->copyOffset(0, 0, 0), c.first, "first copy");
            // The last copy is read at count(i) - 1 on each axis, and only when there is at least
            // one copy.
            expectNear(array->copyOffset(array->count(0) - 1, array->count(1) - 1, array->count(2) - 1), c.last,
                       "last copy");
        }
    }
}

TEST(SceneArray, HostileCountsAreCapped)
{
    Tree<SG::Array> array(new SG::Array);
    // The product of three maximal int32 counts exceeds any 64-bit integer, so the expected
    // kMaxCopies shows the count is capped rather than overflowing.
    const int32_t huge = std::numeric_limits<int32_t>::max();
    array->counts[0] = huge;
    array->counts[1] = huge;
    array->counts[2] = huge;
    EXPECT_EQ(array->copyCount(), SG::Array::kMaxCopies);
    // A single zero count gives zero copies, however large the other counts are.
    array->counts[1] = 0;
    EXPECT_EQ(array->copyCount(), 0);
}

TEST(SceneCollector, TakesDrawableNodesInViewAndStillVisitsBelowTheRest)
{
    // root (group) -> out (drawable, outside) -> inner (drawable, inside)
    //             -> switch -> a, b (drawable, inside)
    Tree<SG::Node> root = group("root");
    // out lies outside the box but is still descended into. inner's world position is (50 - 45, 50
    // - 50, 0) = (5, 0, 0), which is inside.
    Tree<SG::Node> out = drawableAt("out", {50, 50, 0});
    Tree<SG::Node> inner = drawableAt("inner", {-45, -50, 0});
    Tree<SG::Switch> choice(new SG::Switch);
    choice->setName("switch");
    Tree<SG::Node> a = drawableAt("a", {1, 0, 0});
    Tree<SG::Node> b = drawableAt("b", {2, 0, 0});
    root->addChild(out);
    out->addChild(inner);
    root->addChild(choice);
    choice->addChild(a);
    choice->addChild(b);
    root->update(0);

    SG::CameraCollector collector({1, 0, 0});
    collector.frustum = boxFrustum();
    collector.root = root;
    std::vector<SG::Node*> list;
    collector.collect(list);
    EXPECT_EQ(names(list), (std::vector<std::string>{"inner"})) << "a switch without an active child shows nothing";
    // With view reference (1, 0, 0), the key of (5, 0, 0) is their dot product, 5.
    EXPECT_FLOAT_EQ(inner->sortKey, 5.0f) << "world position projected onto the view reference";

    // Once b is the active child the switch passes only b, and the order follows the depth-first
    // walk from the root.
    choice->setActiveChild(b);
    // The list is emptied first, so the result holds only this collection.
    list.clear();
    collector.collect(list);
    EXPECT_EQ(names(list), (std::vector<std::string>{"inner", "b"}));
}

TEST(SceneDrawPass, SortsLastFlaggedNodesAfterOthersNaNKeysLastAndTiesInCollectionOrder)
{
    struct Item {
        const char* name;
        float key;
        bool last;
    };
    const Item items[] = {{"nan1", kNaN, false}, {"k3", 3, false},   {"lastNaN", kNaN, true}, {"k1a", 1, false},
                          {"last0", 0, true},     {"k1b", 1, false}, {"nan2", kNaN, false},   {"kminus", -2, false},
                          {"last0b", 0, true},    {"k1c", 1, false}};
    // nodes holds the references that keep each node alive, since list keeps only raw pointers.
    std::vector<Ref<SG::Node>> nodes;
    std::vector<SG::Node*> list;
    for (const Item& item : items) {
        // Point lights form the trailing group, and groups sort among the ordinary nodes.
        Tree<SG::Node> node = item.last ? Ref<SG::Node>(new SG::PointLight) : Ref<SG::Node>(new SG::Group);
        node->setName(item.name);
        node->sortKey = item.key;
        nodes.push_back(node);
        list.push_back(node.get());
    }
    std::vector<SG::DrawPass::Entry> scratch;
    // Ordinary nodes come first in ascending key order, with NaN keys after every number and ties
    // and NaNs kept in collection order. The point lights follow, ordered by the same rule.
    // scratch is working storage supplied by the caller.
    SG::DrawPass::sortNodes(list, scratch);
    EXPECT_EQ(names(list), (std::vector<std::string>{"kminus", "k1a", "k1b", "k1c", "k3", "nan1", "nan2", "last0",
                                                      "last0b", "lastNaN"}));
}
