#pragma once
#include "core/Node.h"
#include "anim/VariableMap.h"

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
    void drawTree(Rend::Renderer* renderer, float t);

    float startTime = 0.0f;
    float endTime = 0.0f;
    int32_t drawMode = 0; // copied from "DrawMode" by effects; never stored

protected:
    // The node owns its own variable map, so it holds itself and each of
    // its variables holds it: these references go with the tree's.
    void releaseBackReferences() override { releaseOwners(); }
};

} // namespace EFX
