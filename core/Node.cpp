/*
 * Implements the node tree: it serialises a name and children, adds children with parent links,
 * searches by name, runs resource creation over the tree, and breaks parent cycles so that a
 * dropped tree can be freed.
 */
#include "core/Node.h"
#include <algorithm>

namespace Core {

void Node::fields(FieldVisitor& v)
{
    v.string("name", name_);
    objectListField<Node>(v, "children", children_, [this](const Ref<Node>& child) { addChild(child); });
}

void Node::addChild(const Ref<Node>& child)
{
    // Null and duplicate children are ignored, so adding the same child twice leaves one entry.
    if (!child || std::find(children_.begin(), children_.end(), child) != children_.end())
        return;
    // The parent link is a counted Ref, which forms a cycle with children_ that releaseTree must
    // break.
    child->parent_ = Ref<Node>(this);
    children_.push_back(child);
}

Ref<Node> Node::findNode(const std::string& name)
{
    if (name_ == name)
        return Ref<Node>(this);
    for (const Ref<Node>& child : children_) {
        Ref<Node> found = child->findNode(name);
        if (found)
            return found;
    }
    return Ref<Node>();
}

void Node::createResourcesTree()
{
    createResources();
    // The indexed loop rereads the size at each step, so children added during createResources are
    // visited too.
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->createResourcesTree();
}

void Node::releaseTree()
{
    releaseBackReferences();
    for (const Ref<Node>& child : children_) {
        child->releaseTree();
        // A child that was added to a later parent as well answers to that one.
        if (child->parent_.get() == this)
            child->parent_.reset();
    }
}

void releaseTreeOf(Streamable* object)
{
    if (auto* node = dynamic_cast<Node*>(object))
        node->releaseTree();
}

} // namespace Core
