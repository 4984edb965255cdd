#include "sg/DrawPass.h"
#include "rend/Renderer.h"
#include "sg/Light.h"
#include <algorithm>
#include <cmath>

namespace SG {

void DrawPass::sortNodes(std::vector<Node*>& nodes, std::vector<Entry>& scratch)
{
    scratch.clear();
    for (size_t i = 0; i < nodes.size(); ++i) {
        Node* node = nodes[i];
        const bool unordered = std::isnan(node->sortKey);
        scratch.push_back({node, unordered ? 0.0f : node->sortKey,
                           (node->drawLast() ? 2u : 0u) + (unordered ? 1u : 0u), static_cast<uint32_t>(i)});
    }
    // The collection order breaks every tie, which makes an in-place sort
    // stable without the buffer std::stable_sort would allocate.
    std::sort(scratch.begin(), scratch.end(), [](const Entry& a, const Entry& b) {
        if (a.group != b.group)
            return a.group < b.group;
        if (a.key != b.key)
            return a.key < b.key;
        return a.order < b.order;
    });
    for (size_t i = 0; i < nodes.size(); ++i)
        nodes[i] = scratch[i].node;
}

void DrawPass::collectAndSort(Node* root, Collector& collector)
{
    nodes_.clear();
    collector.root.reset();
    collector.root = Ref<Node>(root);
    collector.collect(nodes_);
    sortNodes(nodes_, scratch_);
}

void DrawPass::run(Node* root, Collector& collector, Rend::Renderer& renderer)
{
    collector.prepare(renderer);
    collectAndSort(root, collector);
    // Lights take GL slots in drawing order; one outside the view lights nothing.
    for (Node* node : nodes_)
        if (auto* light = dynamic_cast<Light*>(node))
            renderer.addLight(light);
    float world[16];
    for (Node* node : nodes_) {
        node->worldMatrix().toGL(world);
        renderer.pushTransform(world);
        node->draw(renderer);
        renderer.popTransform();
    }
}

} // namespace SG
