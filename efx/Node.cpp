/*
 * Walks the effect tree for update and draw, skipping inactive children along with their whole
 * subtrees. It queues notices of bounds per node, so each is told through the limit sink once,
 * after the node's next draw.
 */
#include "efx/Node.h"
#include "efx/LimitNotice.h"

namespace EFX {

Node::Node()
{
    // Variables added from now on belong to this node, so that a rebuild-
    // flagged variable can make it rebuild its resources.
    setOwner(Ref<Core::Node>(this));
}

void Node::fields(Core::FieldVisitor& v)
{
    Core::Node::fields(v);
    Core::VariableMap::fields(v);
    v.f32("startTime", startTime);
    v.f32("endTime", endTime);
}

void Node::updateTree(float t)
{
    update(t);
    for (size_t i = 0; i < children().size(); ++i) {
        // Children that are not EFX nodes are skipped, and so is everything under them.
        Node* child = dynamic_cast<Node*>(children()[i].get());
        if (child && child->isActiveAt(t))
            child->updateTree(t);
    }
}

void Node::drawTree(Rend::Renderer* renderer, float t)
{
    draw(renderer, t);
    // Telling after draw lets notices raised by this very draw go out in the same frame.
    if (limitsTold_ < limits_.texts().size())
        tellLimits();
    for (size_t i = 0; i < children().size(); ++i) {
        Node* child = dynamic_cast<Node*>(children()[i].get());
        if (child && child->isActiveAt(t))
            child->drawTree(renderer, t);
    }
}

void Node::noticeLimit(const BoundedCount& bounded) { limits_.add(bounded); }

void Node::variableMismatch(const Core::Variable& found, const char* kind)
{
    BoundedCount bounded;
    // Keyed on the variable's name, so each mismatched variable is told once.
    bounded.bound = "variable " + found.name();
    bounded.notice = "variable \"" + found.name() + "\" is a " + found.kind() + " but the effect reads a " + kind +
                     "; its default is used";
    noticeLimit(bounded);
}

void Node::tellLimits()
{
    while (limitsTold_ < limits_.texts().size()) {
        const std::string what = limits_.texts()[limitsTold_++];
        tellLimit(*this, what);
    }
}

} // namespace EFX
