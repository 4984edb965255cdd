#pragma once
#include "sg/Collector.h"
#include "sg/Node.h"
#include <cstdint>
#include <vector>

namespace Rend {
class Renderer;
}

namespace SG {

// Turns a scene tree into GL calls, the camera already set: collect, sort,
// give the lights their slots, draw each node under its world transform.
// The lists are kept between frames, so a warm pass allocates nothing.
class DrawPass {
public:
    // The whole pass; the caller removes the lights afterwards.
    void run(Node* root, Collector& collector, Rend::Renderer& renderer);
    // Collection and sorting alone (the first half of run).
    void collectAndSort(Node* root, Collector& collector);
    // The nodes of the last collection in drawing order.
    const std::vector<Node*>& nodes() const { return nodes_; }

    // A node with what orders it.
    struct Entry {
        Node* node;
        float key;
        uint32_t group; // 2 for drawLast, plus 1 for a NaN key
        uint32_t order; // place in collection order
    };
    // Drawing order: nodes without drawLast first; within each group by
    // increasing sortKey, NaN keys last; equal keys keep collection order
    // (a stable sort, whatever the keys).
    static void sortNodes(std::vector<Node*>& nodes, std::vector<Entry>& scratch);

private:
    std::vector<Node*> nodes_;
    std::vector<Entry> scratch_;
};

} // namespace SG
