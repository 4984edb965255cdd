#pragma once
#include "core/CreatorRegistry.h"
#include "core/Streamable.h"
#include <string>
#include <vector>

namespace Core {

// A named tree node with counted children. Child and parent reference each
// other, and derived nodes may hold more references back up the tree (an
// effect's variables hold their owner); whoever drops a tree for good
// breaks those cycles with releaseTree(), or the tree outlives its holders.
class Node : public virtual Streamable {
public:
    static constexpr const char* kTypeName = "Core::Node";

    void fields(FieldVisitor& v) override;

    // Resolve names of resources and build per-run state. Runs again after
    // the whole package is loaded, so it must tolerate existing resources
    // and names that cannot be found yet.
    virtual void createResources() = 0;
    virtual void destroyResources() = 0;

    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    Node* parent() const { return parent_.get(); }
    const std::vector<Ref<Node>>& children() const { return children_; }

    // Appends child unless it is already a child; the child's parent becomes this node.
    void addChild(const Ref<Node>& child);
    // This node or the first match of a depth-first, pre-order search.
    Ref<Node> findNode(const std::string& name);
    // createResources on this node, then on each subtree in order.
    void createResourcesTree();
    // Drops the back references of this subtree: each child's reference to
    // its parent and what releaseBackReferences() drops. The children stay,
    // so the tree is freed when its last holder lets go of the root.
    void releaseTree();

protected:
    // References this node holds back to itself or up its tree, besides its
    // parent; none here.
    virtual void releaseBackReferences() {}

private:
    std::string name_;
    Ref<Node> parent_;
    std::vector<Ref<Node>> children_;
};

// releaseTree() when `object` is a tree node, for code that drops objects
// of any class it made (a read cut short, a default instance looked at).
void releaseTreeOf(Streamable* object);

} // namespace Core
