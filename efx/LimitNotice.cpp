/*
 * Formats node paths and notice texts, and holds the single process-wide sink through which
 * tellLimit passes each notice; until setLimitSink installs a callable, notices are dropped.
 */
#include "efx/LimitNotice.h"
#include "core/CreatorRegistry.h"
#include "efx/Node.h"
#include <algorithm>

namespace EFX {

namespace {

LimitSink& sink()
{
    static LimitSink installed;
    return installed;
}

// Only called for a node with a parent: an unnamed node is labelled by its zero-based index among
// its parent's children.
std::string labelOf(const Core::Node& node)
{
    if (!node.name().empty())
        return node.name();
    const Core::Node* parent = node.parent();
    const auto& siblings = parent->children();
    const auto at = std::find_if(siblings.begin(), siblings.end(),
                                 [&node](const Ref<Core::Node>& child) { return child.get() == &node; });
    return "children[" + std::to_string(at - siblings.begin()) + "]";
}

} // namespace

std::string nodePath(const Core::Node& node)
{
    if (!node.parent())
        return node.name().empty() ? std::string("(root)") : node.name();
    std::string path = labelOf(node);
    // The loop stops at the node whose parent is null, so the root's name never appears: root,
    // Main, dust gives "Main/dust".
    for (const Core::Node* above = node.parent(); above->parent(); above = above->parent())
        path = labelOf(*above) + "/" + path;
    return path;
}

std::string describeLimit(const std::string& body, const Node& node, const std::string& what)
{
    return body + ": " + nodePath(node) + " " + CreatorRegistry::instance().nameOf(node) + ": " + what;
}

void LimitNotices::add(const BoundedCount& bounded)
{
    // An empty notice means the count was not cut; a repeated bound keeps its first text.
    if (bounded.notice.empty() || std::find(bounds_.begin(), bounds_.end(), bounded.bound) != bounds_.end())
        return;
    bounds_.push_back(bounded.bound);
    texts_.push_back(bounded.notice);
}

void setLimitSink(LimitSink installed) { sink() = std::move(installed); }

void tellLimit(const Node& node, const std::string& what)
{
    if (sink())
        sink()(node, what);
}

} // namespace EFX
