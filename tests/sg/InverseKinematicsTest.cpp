#include "SceneFixtures.h"
#include "Tree.h"
#include "efx/AllClasses.h"
#include "sg/Containers.h"
#include "sg/InverseKinematics.h"
#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

using Math::Vector3;

namespace {

Ref<SG::Node> group(const std::string& name, const Vector3& position)
{
    Ref<SG::Node> node(new SG::Group);
    node->setName(name);
    node->setPosition(position);
    return node;
}

// A two-bone arm in the XY plane: shoulder at the origin, elbow 2 along
// its X, hand 2 along the elbow's X; each bone banks (turns about Z)
// within its limits. A target node, the goals and the controller sit
// under the root.
struct Arm {
    Tree<SG::Node> root = group("root", {});
    Ref<SG::Node> shoulder = group("shoulder", {});
    Ref<SG::Node> elbow = group("elbow", {2, 0, 0});
    Ref<SG::Node> hand = group("hand", {2, 0, 0});
    Ref<SG::Node> target = group("target", {});
    Ref<SG::IKJoint> shoulderJoint{new SG::IKJoint};
    Ref<SG::IKJoint> elbowJoint{new SG::IKJoint};
    Ref<SG::IKController> solver{new SG::IKController};

    Arm()
    {
        root->addChild(shoulder);
        shoulder->addChild(elbow);
        elbow->addChild(hand);
        shoulder->addChild(shoulderJoint);
        elbow->addChild(elbowJoint);
        root->addChild(target);
        root->addChild(solver);
        for (SG::IKJoint* joint : {shoulderJoint.get(), elbowJoint.get()}) {
            joint->rotateAxes[2] = 1;
            joint->rotateFactor = {1, 1, 1};
        }
        shoulderJoint->rotateMin.z = -0.5f;
        shoulderJoint->rotateMax.z = 0.5f;
        elbowJoint->rotateMin.z = -2.0f;
        elbowJoint->rotateMax.z = 0.5f;
        solver->addJoint(shoulderJoint);
        solver->addJoint(elbowJoint);
    }

    Ref<SG::IKGoal> goal(const std::string& targetName, const std::string& effectorName, float weight)
    {
        Ref<SG::IKGoal> made(new SG::IKGoal);
        made->setTargetName(targetName);
        made->setEffectorName(effectorName);
        made->weight = weight;
        root->addChild(made);
        made->link(root);
        solver->addGoal(made);
        return made;
    }
};

} // namespace

TEST(InverseKinematics, AnArmReachesAReachableTargetWithinItsLimits)
{
    // (2, 2) is reached with the shoulder straight and the elbow turned a
    // quarter anticlockwise; the limits forbid the elbow-down answer.
    Arm arm;
    arm.target->setPosition({2, 2, 0});
    arm.goal("target", "hand", 1.0f);
    arm.goal("no such node", "hand", 1.0f); // skipped, not pulled towards the origin
    Ref<SG::IKJoint> orphan(new SG::IKJoint); // no bone: skipped
    orphan->rotateAxes[2] = 1;
    arm.solver->addJoint(orphan);
    arm.root->update(0.0f);
    arm.root->update(0.04f);

    const Vector3 hand = arm.hand->worldPosition();
    EXPECT_NEAR(hand.x, 2.0f, 1e-2f);
    EXPECT_NEAR(hand.y, 2.0f, 1e-2f);
    EXPECT_LT(arm.solver->error(), 1e-4f);
    for (const SG::IKJoint* joint : {arm.shoulderJoint.get(), arm.elbowJoint.get()}) {
        const float bank = joint->bone()->rotation().z;
        EXPECT_GE(bank, joint->rotateMin.z);
        EXPECT_LE(bank, joint->rotateMax.z);
    }
}

TEST(InverseKinematics, EveryJointTurnsAboutTheAxisOfItsAngle)
{
    // A chain of bones under a frame of its own, each bone free on one
    // axis within (-3, 3), and a hand at the end that should reach the
    // target, update after update. Axes 0 to 2 turn (heading about Y,
    // pitch about X, bank about Z); 3 to 5 move along X, Y, Z.
    struct Bone {
        Vector3 offset; // from the bone before (the frame for the first)
        int axis;
    };
    struct Case {
        const char* what;
        Vector3 frameTurn;  // heading, pitch, bank of the frame above the chain
        Vector3 frameScale; // scale of that frame
        std::vector<Bone> bones;
        Vector3 hand; // from the last bone
        Vector3 target;
    };
    const float s = std::sqrt(2.0f);
    const Vector3 none(0, 0, 0), unit(1, 1, 1);
    const Case cases[] = {
        {"heading, arm along X", none, unit, {{{}, 0}}, {2, 0, 0}, {0, 0, 2}},
        {"heading, arm along X, behind", none, unit, {{{}, 0}}, {2, 0, 0}, {s, 0, -s}},
        {"heading, arm along Z", none, unit, {{{}, 0}}, {0, 0, 2}, {2, 0, 0}},
        {"pitch, arm along Y", none, unit, {{{}, 1}}, {0, 2, 0}, {0, 0, 2}},
        {"pitch, arm along Z", none, unit, {{{}, 1}}, {0, 0, 2}, {0, s, s}},
        {"bank, arm along X", none, unit, {{{}, 2}}, {2, 0, 0}, {0, 2, 0}},
        // The elbow pitches about the X that the shoulder's heading turned.
        {"heading then pitch", none, unit, {{{}, 0}, {{0, 0, 2}, 1}}, {0, 0, 2}, {-2, 2, 0}},
        // The elbow heads about the Y that the shoulder's pitch turned
        // (the target is where pitch -0.4 and heading 0.6 put the hand).
        {"pitch then heading", none, unit, {{{}, 1}, {{0, 2, 0}, 0}}, {0, 0, 2}, {-1.12928f, 1.19932f, 2.29921f}},
        {"heading, pitch, bank", none, unit, {{{}, 0}, {{0, 0, 2}, 1}, {{0, 0, 2}, 2}}, {2, 0, 0}, {-2, 2, 2}},
        // Under a frame that is turned, mirrored or scaled.
        {"heading in a banked frame", {0, 0, 0.5f}, unit, {{{}, 0}}, {2, 0, 0}, {0, 0, 2}},
        {"pitch in a turned frame", {1.5707964f, 0, 0}, unit, {{{}, 1}}, {0, 2, 0}, {-2, 0, 0}},
        {"heading in a mirrored frame", none, {-1, 1, 1}, {{{}, 0}}, {2, 0, 0}, {0, 0, 2}},
        {"move in a turned, scaled frame", {1.5707964f, 0, 0}, {2, 2, 2}, {{{}, 3}}, {0, 0, 0}, {0, 0, 3}},
        // The forearm slides along the Z that the shoulder's heading turned.
        {"slide along a turned parent", none, unit, {{{}, 0}, {{0, 0, 2}, 5}}, {}, {-3, 0, 0}},
    };
    for (const Case& c : cases) {
        Tree<SG::Node> root = group("root", {});
        Ref<SG::Node> frame = group("frame", {});
        frame->setRotation(c.frameTurn);
        frame->setScale(c.frameScale);
        root->addChild(frame);
        Ref<SG::IKController> solver(new SG::IKController);
        Ref<SG::Node> parent = frame;
        for (const Bone& b : c.bones) {
            Ref<SG::Node> bone = group("bone", b.offset);
            parent->addChild(bone);
            Ref<SG::IKJoint> joint(new SG::IKJoint);
            if (b.axis < 3)
                joint->rotateAxes[b.axis] = 1;
            else
                joint->translateAxes[b.axis - 3] = 1;
            joint->rotateMin = joint->translateMin = {-3, -3, -3};
            joint->rotateMax = joint->translateMax = {3, 3, 3};
            joint->rotateFactor = joint->translateFactor = {1, 1, 1};
            bone->addChild(joint);
            solver->addJoint(joint);
            parent = bone;
        }
        Ref<SG::Node> hand = group("hand", c.hand);
        parent->addChild(hand);
        Ref<SG::Node> target = group("target", c.target);
        root->addChild(target);
        Ref<SG::IKGoal> goal(new SG::IKGoal);
        goal->setTargetName("target");
        goal->setEffectorName("hand");
        goal->weight = 1.0f;
        root->addChild(goal);
        goal->link(root);
        solver->addGoal(goal);
        root->addChild(solver);
        for (int frameIndex = 0; frameIndex < 3; ++frameIndex) {
            root->update(0.04f * float(frameIndex));
            const Vector3 reached = hand->worldPosition();
            EXPECT_NEAR(reached.distance(c.target), 0.0f, 1e-2f) << c.what << ", frame " << frameIndex;
            EXPECT_NEAR(solver->error(), 0.0f, 1e-4f) << c.what << ", frame " << frameIndex;
        }
    }
}

TEST(InverseKinematics, StillChains)
{
    struct Case {
        const char* what;
        float weight;
        const char* target;
    };
    const Case cases[] = {
        {"weight 0", 0.0f, "target"},
        {"NaN weight", std::nanf(""), "target"},
        {"missing target", 1.0f, "nowhere"},
    };
    for (const Case& c : cases) {
        Arm arm;
        arm.target->setPosition({2, 2, 0});
        arm.elbowJoint->translateAxes[0] = 1;
        arm.elbowJoint->translateMin = {-5, -5, -5};
        arm.elbowJoint->translateMax = {5, 5, 5};
        arm.elbowJoint->translateFactor = {1, 1, 1};
        arm.goal(c.target, "hand", c.weight);
        arm.root->update(0.0f);
        EXPECT_EQ(arm.shoulder->rotation(), Vector3(0, 0, 0)) << c.what;
        EXPECT_EQ(arm.elbow->rotation(), Vector3(0, 0, 0)) << c.what;
        EXPECT_EQ(arm.elbow->position(), Vector3(2, 0, 0)) << c.what;
    }
}

TEST(InverseKinematics, TranslationStepsFollowTheirExamples)
{
    // The bone is its own effector; the target lies 3 along X.
    struct Case {
        float factor;
        int iterations;
        float moved;
    };
    const Case cases[] = {{1.0f, 128, 3.0f}, {0.5f, 1, 1.5f}, {0.5f, 2, 2.25f}};
    for (const Case& c : cases) {
        Arm arm;
        arm.elbowJoint->rotateAxes[2] = 0;
        arm.shoulderJoint->rotateAxes[2] = 0;
        arm.elbowJoint->translateAxes[0] = 1;
        arm.elbowJoint->translateMin = {-10, 0, 0};
        arm.elbowJoint->translateMax = {10, 0, 0};
        arm.elbowJoint->translateFactor = {c.factor, 1, 1};
        arm.target->setPosition({5, 0, 0});
        arm.goal("target", "elbow", 1.0f);
        arm.solver->iterations = c.iterations;
        arm.root->update(0.0f);
        EXPECT_FLOAT_EQ(arm.elbow->position().x, 2.0f + c.moved) << c.factor << " " << c.iterations;
    }
}

TEST(InverseKinematics, NamesSurviveTheStreamAndLinkOnce)
{
    CreatorRegistry::destroyInstance();
    registerAllClasses();
    {
        Arm arm;
        Ref<SG::IKGoal> goal = arm.goal("target", "hand", 0.5f);
        goal->setName("goal");
        arm.shoulderJoint->setName("first");
        arm.elbowJoint->setName("second");
        arm.solver->addGoal(goal);
        std::istringstream in(SceneFixtures::objectBytes(*arm.root));
        Tree<SG::Node> back = refCast<SG::Node>(CreatorRegistry::instance().readObject(in));
        ASSERT_TRUE(back);
        back->linkTree(back);
        auto solver = refCast<SG::IKController>(back->children()[2]);
        ASSERT_TRUE(solver);
        ASSERT_EQ(solver->joints().size(), 2u);
        EXPECT_EQ(solver->joints()[1]->name(), "second");
        ASSERT_EQ(solver->goals().size(), 1u);
        EXPECT_EQ(solver->goals()[0]->effector()->name(), "hand");
        EXPECT_EQ(solver->goals()[0]->weight, 0.5f);
        EXPECT_EQ(SceneFixtures::objectBytes(*back), SceneFixtures::objectBytes(*arm.root));
        back->linkTree(back); // the names were consumed
        EXPECT_TRUE(solver->joints().empty());
    }
    CreatorRegistry::destroyInstance();
}

// Names that find no node are kept through a read, a link and a write, so
// that tools passing a scene through (JSON to package and back) keep them
// for the author to see and mend; the linked ones come first.
TEST(InverseKinematics, NamesThatFindNothingAreWrittenBack)
{
    CreatorRegistry::destroyInstance();
    registerAllClasses();
    {
        Arm arm;
        arm.shoulderJoint->setName("first");
        arm.elbowJoint->setName("second");
        Ref<SG::IKGoal> goal = arm.goal("nowhere", "hand", 1.0f);
        goal->setName("goal");
        EXPECT_FALSE(goal->complete());
        // As a read that found none of these would leave them.
        arm.solver->setJointNames({"wrist"});
        arm.solver->setGoalNames({"grab"});

        std::istringstream in(SceneFixtures::objectBytes(*arm.root));
        Tree<SG::Node> back = refCast<SG::Node>(CreatorRegistry::instance().readObject(in));
        ASSERT_TRUE(back);
        back->linkTree(back);
        auto solver = refCast<SG::IKController>(back->children()[2]);
        ASSERT_TRUE(solver);
        EXPECT_EQ(solver->joints().size(), 2u);
        EXPECT_EQ(solver->goals().size(), 1u);
        const std::string bytes = SceneFixtures::objectBytes(*back);
        for (const char* name : {"wrist", "grab", "nowhere", "hand"})
            EXPECT_NE(bytes.find(name), std::string::npos) << name;
        EXPECT_EQ(bytes, SceneFixtures::objectBytes(*arm.root));
    }
    CreatorRegistry::destroyInstance();
}
