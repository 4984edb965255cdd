#pragma once
#include "core/Node.h"
#include "math/Matrix4.h"
#include "math/Vector3.h"
#include "sg/Controller.h"
#include "vis/Bounds.h"
#include <vector>

namespace Rend {
class Renderer;
}

namespace SG {

// A node of a 3D scene: a named tree node with a transform (pivot,
// position, scale, heading/pitch/bank rotation), world values recomputed
// by every update, bounds for culling, drawing flags and the controllers
// that animate it. Only `lit`, the four transform vectors and the
// controller list are stored; the rest is derived each frame.
class Node : public Core::Node {
public:
    static constexpr const char* kTypeName = "SG::Node";

    Node();
    void fields(Core::FieldVisitor& v) override;

    void createResources() override {}
    void destroyResources() override {}
    // Resolves references to other nodes of the tree once it is read.
    virtual void link(const Ref<Node>& root) { (void)root; }
    // The node's own per-frame work, before its controllers run.
    virtual void onUpdate(float time) { (void)time; }
    // Draws the node; the draw pass has pushed its world transform.
    virtual void draw(Rend::Renderer& renderer) { (void)renderer; }

    // Attaches a controller once; the node becomes the owner of its map.
    void addController(const Ref<Controller>& controller);
    const std::vector<Ref<Controller>>& controllers() const { return controllers_; }

    // onUpdate, the controllers, transforms, bounds, then each child.
    void update(float time);
    // link(root) on this node, then on each descendant, pre-order.
    void linkTree(const Ref<Node>& root);
    void setBounds(const Vis::BoundingSphere& sphere);

    // The transform, the controller that drives it and the transform at
    // another time (through that controller when there is one).
    const Math::Vector3& pivot() const { return pivot_; }
    const Math::Vector3& position() const { return position_; }
    const Math::Vector3& scale() const { return scale_; }
    const Math::Vector3& rotation() const { return rotation_; }
    void setPivot(const Math::Vector3& pivot) { pivot_ = pivot; }
    void setPosition(const Math::Vector3& position) { position_ = position; }
    void setScale(const Math::Vector3& scale) { scale_ = scale; }
    void setRotation(const Math::Vector3& rotation) { rotation_ = rotation; }
    Controller* transformController() const { return transformController_.get(); }
    Math::Vector3 pivotAt(float time) const;
    Math::Vector3 positionAt(float time) const;
    Math::Vector3 rotationAt(float time) const;

    const Math::Matrix4& localMatrix() const { return localMatrix_; }
    const Math::Matrix4& worldMatrix() const { return worldMatrix_; }
    const Math::Vector3& worldPosition() const { return worldPosition_; }
    const Math::Vector3& worldScale() const { return worldScale_; }
    // The rotations along the parent chain added up, angle by angle (not
    // the rotation of worldMatrix): cameras build their view from it.
    const Math::Vector3& worldRotation() const { return worldRotation_; }
    const Vis::BoundingSphere& localBounds() const { return localBounds_; }
    const Vis::BoundingSphere& worldBounds() const { return worldBounds_; }

    float sortKey = 100000000.0f; // written by the camera collector
    bool lit = true;
    bool drawable() const { return drawable_; }
    bool drawLast() const { return drawLast_; }

    // The parent as a scene node, or null.
    Node* sceneParent() const;

    // The local and world transforms from the node's own values and its
    // parent's world values. Update runs it every frame; a solver that
    // moves nodes runs it in between to see where they went.
    void computeTransforms();

protected:
    // Controllers hold this node as the owner of their maps: dropping that
    // lets a released tree free itself.
    void releaseBackReferences() override;
    void updateBounds();

    // Fixed per class by its constructor.
    bool drawable_ = false;
    bool drawLast_ = false;
    Vis::BoundingSphere localBounds_{1.0f};

private:
    Math::Vector3 valueAt(const char* variable, float time, const Math::Vector3& stored) const;

    std::vector<Ref<Controller>> controllers_;
    Ref<Controller> transformController_;
    Math::Vector3 pivot_;
    Math::Vector3 position_;
    Math::Vector3 scale_{1, 1, 1};
    Math::Vector3 rotation_;
    Math::Matrix4 localMatrix_;
    Math::Vector3 worldPosition_;
    Math::Vector3 worldScale_{1, 1, 1};
    Math::Vector3 worldRotation_;
    Math::Matrix4 worldMatrix_;
    Vis::BoundingSphere worldBounds_{1.0f};
};

} // namespace SG
