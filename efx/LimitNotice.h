#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Core { class Node; }

// Bounds on an effect's work. A show may ask an effect for any count (joints,
// cuts, iterations, elements, a picture's pixels); where following it would
// hang a frame or exhaust memory, the effect does less, and says so: once a
// node for each bound, when the node is next drawn, through the sink
// the player installs ("zorvo: track.efx: Main/dust BitmapExplosionEffect:
// picture 8192x8192 has more pixels than 16777216; no particles"). The
// package check foresees the same texts without drawing.
namespace EFX {

class Node;

// A count as an effect uses it, and what to say when a bound changed it
// (empty when the count is the one asked for). `bound` names what is
// bounded ("Iterations", "picture"): a node says once what one bound does,
// however the value asked for changes from frame to frame.
struct BoundedCount {
    int64_t count = 0;
    std::string bound;
    std::string notice;
};

// The notices of one node: the first text of each bound that acted.
class LimitNotices {
public:
    // Keeps the notice unless it is empty or its bound has one already.
    void add(const BoundedCount& bounded);
    const std::vector<std::string>& texts() const { return texts_; }

private:
    std::vector<std::string> bounds_;
    std::vector<std::string> texts_;
};

// "Main/dust": the names from below the tree's root down to the node, an
// unnamed node shown by its place among its parent's children
// ("children[2]"); the root itself by its name, or "(root)". The tools name
// nodes so too.
std::string nodePath(const Core::Node& node);

// "track.efx: Main/dust BitmapExplosionEffect: what", `body` being the
// resource that holds the tree.
std::string describeLimit(const std::string& body, const Node& node, const std::string& what);

// Receives each notice of a node once. Without a sink notices are dropped.
using LimitSink = std::function<void(const Node& node, const std::string& what)>;
void setLimitSink(LimitSink sink);
void tellLimit(const Node& node, const std::string& what);

// What a check of a package knows without GL, to foresee the bounds: the
// textures and programs the player would find by name.
class LimitFacts {
public:
    virtual ~LimitFacts() = default;
    // A texture of that name is registered.
    virtual bool hasTexture(const std::string& name) const = 0;
    // The size of the internal texture of that name; false when the name
    // finds no internal texture.
    virtual bool internalTextureSize(const std::string& name, int& width, int& height) const = 0;
    // The size of the 2D picture of the image texture of that name; false
    // when the name finds no image texture holding a 2D picture.
    virtual bool pictureSize(const std::string& name, int& width, int& height) const = 0;
    // A GLSL or ARB program of that name is registered.
    virtual bool hasProgram(const std::string& name) const = 0;
};

} // namespace EFX
