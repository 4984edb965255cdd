/*
 * Makes a model's vertices follow its node's rotation late, by an amount that grows with their
 * distance from the mesh origin. rebuild caches rest positions, distances, a distance-sorted order
 * and runs of equal distance. update samples the rotation once per run, writes the vertices,
 * zeroes the node's rotation and recomputes planes and normals. Subclasses supply the pivot and
 * shift through poseAt.
 */
#include "sg/LagControllers.h"
#include "anim/DeclareVariable.h"
#include "sg/Mesh.h"
#include "sg/Model.h"
#include <algorithm>
#include <numeric>

namespace SG {

LagController::LagController(const std::string& name) : MeshController(name)
{
    invertVar_ = Core::declareVariable<Core::IntegerVariable>(*this, "Invert", "invert", 0, Core::kConstant);
    lagRateVar_ = Core::declareVariable<Core::FloatVariable>(*this, "LagRate", "lag rate", 0.25f);
}

void LagController::rebuild(const Mesh& mesh)
{
    const std::vector<MeshVertex>& vertices = mesh.vertices();
    sourcePositions_.clear();
    lagDistances_.clear();
    for (const MeshVertex& vertex : vertices) {
        sourcePositions_.push_back(vertex.position);
        lagDistances_.push_back(vertex.position.length());
    }
    byDistance_.resize(vertices.size());
    std::iota(byDistance_.begin(), byDistance_.end(), 0u);
    // The stable sort keeps equal distances in index order. For example, distances {5, 0, 2, 2}
    // give byDistance {1, 2, 3, 0} and runStarts {0, 1, 3, 4}.
    std::stable_sort(byDistance_.begin(), byDistance_.end(),
                     [this](uint32_t a, uint32_t b) { return lagDistances_[a] < lagDistances_[b]; });
    runStarts_.clear();
    for (size_t i = 0; i < byDistance_.size(); ++i)
        if (i == 0 || lagDistances_[byDistance_[i]] != lagDistances_[byDistance_[i - 1]])
            runStarts_.push_back(static_cast<uint32_t>(i));
    runStarts_.push_back(static_cast<uint32_t>(byDistance_.size()));
}

void LagController::update(float time)
{
    Model* model = changeableModel();
    if (!model)
        return;
    Mesh& mesh = *model->mesh();
    std::vector<MeshVertex>& vertices = mesh.vertices();
    // Rest positions are taken from the mesh as it is at that moment. They are retaken only when
    // the cache is empty or the vertex count changes.
    if (sourcePositions_.empty() || sourcePositions_.size() != vertices.size())
        rebuild(mesh);

    const bool invert = integerAt(invertVar_, time) > 0;
    const float rate = floatAt(lagRateVar_, time);
    // Returns before any vertex is written or the rotation is reset, so the node transform keeps
    // its rotation.
    if (rate == 0.0f)
        return;

    Node& node = *model;
    for (size_t run = 0; run + 1 < runStarts_.size(); ++run) {
        const uint32_t begin = runStarts_[run];
        const uint32_t end = runStarts_[run + 1];
        // One sample per run. With rate 0.25 at time 10, the run at distance 2 uses the rotation
        // at 9.5.
        const float lagTime = time - lagDistances_[byDistance_[begin]] * rate;
        Math::Matrix4 turn = Math::Matrix4::hpbRotation(node.rotationAt(lagTime));
        if (invert)
            turn = turn.transpose(); // the inverse rotation; the translation part is zero
        const Pose pose = poseAt(node, lagTime, turn);
        for (uint32_t i = begin; i < end; ++i) {
            const uint32_t vertex = byDistance_[i];
            // Rotates the rest position about the pivot, then adds the shift.
            vertices[vertex].position =
                pose.pivot + pose.shift + pose.turn.transformDirection(sourcePositions_[vertex] - pose.pivot);
        }
    }
    // The mesh carries the rotation now; the node transform must not add it again.
    node.setRotation({0, 0, 0});
    mesh.computeFacePlanes();
    mesh.computeVertexNormals();
}

// Rotation about the mesh origin with no shift.
LagController::Pose VectorSlimeController::poseAt(const Node&, float, const Math::Matrix4& turn) const
{
    return {turn, {0, 0, 0}, {0, 0, 0}};
}

LagController::Pose LazyPointsController::poseAt(const Node& node, float lagTime, const Math::Matrix4& turn) const
{
    // The shift equals the lagged position minus the current one, so once the node transform adds
    // the current position, vertices end at the lagged one.
    return {turn, node.pivotAt(lagTime), node.positionAt(lagTime) - node.position()};
}

} // namespace SG
