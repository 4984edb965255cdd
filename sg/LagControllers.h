#pragma once
#include "anim/VariableHandle.h"
#include "core/CreatorRegistry.h"
#include "math/Matrix4.h"
#include "math/Vector3.h"
#include "sg/MeshController.h"
#include <cstdint>
#include <vector>

namespace SG {

class Mesh;
class Node;

// Makes each vertex of its model's mesh follow the node's animated
// rotation late, by its distance from the model origin times "LagRate"
// seconds, and then takes the rotation off the node so that it is not
// applied twice. The positions are those of the mesh when the controller
// first saw it (again whenever the vertex count changes).
class LagController : public MeshController {
public:
    void update(float time) override;

    const std::vector<Math::Vector3>& sourcePositions() const { return sourcePositions_; }
    const std::vector<float>& lagDistances() const { return lagDistances_; }

protected:
    explicit LagController(const std::string& name);

    // Where the vertices of one lag go: position := pivot + shift +
    // turn * (source - pivot).
    struct Pose {
        Math::Matrix4 turn;
        Math::Vector3 pivot;
        Math::Vector3 shift;
    };
    // The pose of `node` at the lagged time; `turn` is its rotation.
    virtual Pose poseAt(const Node& node, float lagTime, const Math::Matrix4& turn) const = 0;

private:
    void rebuild(const Mesh& mesh);

    std::vector<Math::Vector3> sourcePositions_;
    std::vector<float> lagDistances_;
    // The vertices in order of lag distance, and where each run of one
    // distance starts in that order: vertices of one distance share one
    // lagged time, so their pose is built once per update.
    std::vector<uint32_t> byDistance_;
    std::vector<uint32_t> runStarts_;

protected:
    Core::VariableHandle<Core::IntegerValue> invertVar_;
    Core::VariableHandle<Core::FloatValue> lagRateVar_;
};

// Turns each vertex about the model origin by the lagged rotation.
class VectorSlimeController : public LagController {
public:
    VectorSlimeController() : LagController("VectorSlime") {}

protected:
    Pose poseAt(const Node& node, float lagTime, const Math::Matrix4& turn) const override;
};

// Turns each vertex about the lagged pivot and moves it by how far the
// lagged position lies from this frame's.
class LazyPointsController : public LagController {
public:
    LazyPointsController() : LagController("LazyPointsController") {}

protected:
    Pose poseAt(const Node& node, float lagTime, const Math::Matrix4& turn) const override;
};

ZORVO_CREATOR(VectorSlimeController);
ZORVO_CREATOR(LazyPointsController);

} // namespace SG
