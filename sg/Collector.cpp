/*
 * Walks a scene tree depth-first, asking classify() per node whether to append it and whether to
 * visit its children. A Switch is followed into its active child alone. CameraCollector culls
 * against a frustum copied in prepare(), which must run before collect().
 */
#include "sg/Collector.h"
#include "rend/Renderer.h"
#include "sg/Containers.h"

namespace SG {

void Collector::collect(std::vector<Node*>& list)
{
    if (root)
        collectNode(root.get(), list);
}

void Collector::collectNode(Node* node, std::vector<Node*>& list)
{
    if (!node)
        return;
    const int flags = classify(*node);
    if (flags & kCollect)
        list.push_back(node);
    if (!(flags & kDescend))
        return;
    // Checked after the flags, so a Switch whose flags lack kDescend is not entered.
    if (auto* switchNode = dynamic_cast<Switch*>(node)) {
        collectNode(switchNode->activeChild(), list);
        return;
    }
    // A child that is not an SG node casts to null and stops at the null check.
    for (const Ref<Core::Node>& child : node->children())
        collectNode(dynamic_cast<Node*>(child.get()), list);
}

int CameraCollector::classify(Node& node)
{
    if (!node.drawable() || !node.worldBounds().intersects(frustum))
        return kDescend;
    node.sortKey = node.worldPosition().dot(viewReference);
    return kCollect | kDescend;
}

void CameraCollector::prepare(const Rend::Renderer& renderer)
{
    for (int i = 0; i < 6; ++i)
        frustum.planes[i] = Math::Plane::fromArray(renderer.frustumPlane(i));
}

} // namespace SG
