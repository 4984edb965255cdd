#pragma once
#include "math/Plane.h"
#include "math/Vector3.h"
#include "sg/Node.h"
#include <vector>

namespace Rend {
class Renderer;
}

namespace SG {

// Walks a scene tree and gathers the nodes a pass works on. classify()
// answers, per node, whether to take it (kCollect) and whether to look
// below it (kDescend). A Switch is descended into its active child only.
class Collector {
public:
    enum Flags { kCollect = 1, kDescend = 2 };

    virtual ~Collector() = default;
    virtual int classify(Node& node) = 0;
    // Called by the draw pass once the camera is set, before collecting.
    virtual void prepare(const Rend::Renderer& renderer) { (void)renderer; }

    // Appends the nodes of the tree under `root`, each before its
    // descendants (pre-order). Nothing without a root.
    void collect(std::vector<Node*>& list);
    void collectNode(Node* node, std::vector<Node*>& list);

    Ref<Node> root;
};

// Takes the drawable nodes whose world bounds meet the renderer's view
// frustum, keyed for sorting by their world position projected onto
// `viewReference`. Nodes outside the view are still descended into.
class CameraCollector : public Collector {
public:
    explicit CameraCollector(const Math::Vector3& viewReference) : viewReference(viewReference) {}

    int classify(Node& node) override;
    // Takes the renderer's frustum as it is now.
    void prepare(const Rend::Renderer& renderer) override;

    Math::Vector3 viewReference;
    Math::Frustum frustum;
};

} // namespace SG
