#pragma once
#include "core/Node.h"
#include "anim/VariableMap.h"
#include "efx/LimitNotice.h"
#include <string>
#include <vector>

namespace Rend { class Renderer; }

namespace EFX {

// A node of the effect tree: a named tree node and a set of animatable
// variables with an active time range. Times are absolute music seconds.
class Node : public Core::Node, public Core::VariableMap {
public:
    static constexpr const char* kTypeName = "EFX::Node";
    Node();

    void fields(Core::FieldVisitor& v) override;

    virtual void update(float time) { (void)time; }
    virtual void draw(Rend::Renderer* renderer, float time) { (void)renderer; (void)time; }

    // startTime <= t <= endTime.
    bool isActiveAt(float t) const { return startTime <= t && t <= endTime; }
    // This node's update, then each active child's subtree, in file order.
    void updateTree(float t);
    // Each node's draw, then its notices of bounds (see noticeLimit), then
    // its active children's subtrees.
    void drawTree(Rend::Renderer* renderer, float t);

    // A bound on this node's work may have acted: when it did, its notice
    // says what the show asked for and what the node does instead. Told
    // through the limit sink (efx/LimitNotice.h) when the node is next
    // drawn, once for each bound however often the node raises it.
    void noticeLimit(const BoundedCount& bounded);
    // Tells the notices raised since the last time, now.
    void tellLimits();
    // A variable the file gave in place of a declared one cannot fill what
    // the effect reads: a notice of the node, told like those of bounds.
    void variableMismatch(const Core::Variable& found, const char* kind) override;
    // The notices the bounds on this node's work would raise for the show
    // as it is, found without GL or drawing: for the package check.
    virtual void foreseeLimits(const LimitFacts& facts, LimitNotices& notices) const
    {
        (void)facts;
        (void)notices;
    }

    float startTime = 0.0f;
    float endTime = 0.0f;
    int32_t drawMode = 0; // copied from "DrawMode" by effects; never stored

protected:
    // The node owns its own variable map, so it holds itself and each of
    // its variables holds it: these references go with the tree's.
    void releaseBackReferences() override { releaseOwners(); }

private:
    LimitNotices limits_;   // every bound's first notice, in order
    size_t limitsTold_ = 0; // how many of them were told
};

} // namespace EFX
