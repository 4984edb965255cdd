// Inverse kinematics: one solver frame (128 passes) of a 16-joint chain
// with 4 goals, each bone turning about its heading and bank within
// limits, from the same start pose every frame.
#include "sg/Containers.h"
#include "sg/InverseKinematics.h"
#include <benchmark/benchmark.h>
#include <vector>

namespace {

// Goals find their target and effector by name, so these names are what tie the goals to the
// chain.
Ref<SG::Node> group(const std::string& name, const Math::Vector3& position)
{
    Ref<SG::Node> node(new SG::Group);
    node->setName(name);
    node->setPosition(position);
    return node;
}

void BM_IKChain16Joints4Goals(benchmark::State& state)
{
    Ref<SG::Node> root = group("root", {});
    Ref<SG::IKController> solver(new SG::IKController);
    std::vector<SG::Node*> bones;
    Ref<SG::Node> parent = root;
    // The first bone sits at the root's origin and each later bone one unit along x from its
    // parent, so the straight chain reaches x = 15 and the tip x = 16.
    for (int i = 0; i < 16; ++i) {
        Ref<SG::Node> bone = group("bone" + std::to_string(i), {i == 0 ? 0.0f : 1.0f, 0, 0});
        parent->addChild(bone);
        Ref<SG::IKJoint> joint(new SG::IKJoint);
        // Only axes 0 and 2 may turn, each limited to -1..1; axis 1 stays fixed.
        joint->rotateAxes[0] = 1;
        joint->rotateAxes[2] = 1;
        joint->rotateMin = {-1, -1, -1};
        joint->rotateMax = {1, 1, 1};
        joint->rotateFactor = {1, 1, 1};
        bone->addChild(joint);
        solver->addJoint(joint);
        bones.push_back(bone.get());
        parent = bone;
    }
    parent->addChild(group("tip", {1, 0, 0}));
    root->addChild(solver);
    // Goal g pulls bone 4, 8, 12 or the tip toward target g, all with weight 1.
    const char* effectors[4] = {"bone4", "bone8", "bone12", "tip"};
    const Math::Vector3 targets[4] = {{3, 2, 0.5f}, {5, 4, 1}, {6, 7, 1}, {5, 10, 2}};
    for (int g = 0; g < 4; ++g) {
        const std::string name = "target" + std::to_string(g);
        root->addChild(group(name, targets[g]));
        Ref<SG::IKGoal> goal(new SG::IKGoal);
        goal->setTargetName(name);
        goal->setEffectorName(effectors[g]);
        goal->weight = 1.0f;
        root->addChild(goal);
        // Linking comes after the target group was added under root and after the bones were
        // built, so both named nodes are already in the tree.
        goal->link(root);
        solver->addGoal(goal);
    }
    root->update(0); // warm
    for (auto _ : state) {
        // Without this reset each frame would start near the previous solution and the timing
        // would shrink as the chain settled.
        for (SG::Node* bone : bones)
            bone->setRotation({0, 0, 0});
        root->update(0);
        benchmark::DoNotOptimize(solver->error());
    }
    // The reported error is the last timed frame's.
    state.counters["error"] = double(solver->error());
    root->releaseTree();
}
BENCHMARK(BM_IKChain16Joints4Goals)->Unit(benchmark::kMillisecond);

} // namespace
