#pragma once
#include "core/CreatorRegistry.h"
#include "rend/Shader.h"
#include "sg/Mesh.h"
#include "sg/Node.h"
#include <string>

namespace SG {

// The plain container node.
class Group : public Node {};

// Shows one of its children: collection and drawing go only into the
// active child, while every child is still updated.
class Switch : public Node {
public:
    void draw(Rend::Renderer& renderer) override;
    void setActiveChild(const Ref<Node>& child) { activeChild_ = child; }
    Node* activeChild() const { return activeChild_.get(); }

private:
    Ref<Node> activeChild_;
};

// A grid of copies of one mesh, counts[i] along each world axis, spaced by
// `spacing` and centred on the node's origin. One sphere bounds the grid.
class Array : public Node {
public:
    // A hostile count must not stall a frame: past this many copies the
    // rest of the grid is not drawn.
    static constexpr int64_t kMaxCopies = 65536;

    Array();
    void fields(Core::FieldVisitor& v) override;
    void onUpdate(float time) override;
    void draw(Rend::Renderer& renderer) override;

    // The mesh found under its name when the show was loaded; the name is
    // kept (and written) even when no such mesh was found.
    void setMesh(const Ref<Mesh>& mesh);
    Mesh* mesh() const { return mesh_.get(); }
    const std::string& meshName() const { return meshName_; }
    // The copies along x, y and z; counts below zero count as zero.
    int32_t count(int axis) const { return std::max(counts[axis], 0); }
    // How many copies draw() draws (capped at kMaxCopies).
    int64_t copyCount() const;
    // Offset of copy (x, y, z) from the node's world origin, along world axes.
    Math::Vector3 copyOffset(int x, int y, int z) const;

    int32_t counts[3] = {1, 1, 1};
    Math::Vector3 spacing{1, 1, 1};

private:
    Ref<Mesh> mesh_;
    std::string meshName_;
};

// A quad that turns to the camera; `width` and `height` are half extents.
class Billboard : public Node {
public:
    Billboard();
    void fields(Core::FieldVisitor& v) override;
    void draw(Rend::Renderer& renderer) override;

    // The shader found under its name when the show was loaded; the name
    // is kept (and written) even when no such shader was found.
    void setShader(const Ref<Rend::Shader>& shader);
    Rend::Shader* shader() const { return shader_.get(); }
    const std::string& shaderName() const { return shaderName_; }

    int32_t mode = 1;
    float width = 1.0f;
    float height = 1.0f;

private:
    Ref<Rend::Shader> shader_;
    std::string shaderName_;
};

ZORVO_CREATOR(Group);
ZORVO_CREATOR(Switch);
ZORVO_CREATOR(Array);
ZORVO_CREATOR(Billboard);

} // namespace SG
