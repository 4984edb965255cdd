#pragma once
#include "core/CreatorRegistry.h"
#include "sg/Mesh.h"
#include "sg/Node.h"
#include <string>
#include <vector>

namespace SG {

// A node that draws a mesh. When the mesh is deformable, the model keeps
// its vertex positions as a rest pose and, while controllers are attached,
// puts them back every frame before the controllers deform them.
class Model : public Node {
public:
    Model();
    void fields(Core::FieldVisitor& v) override;
    void onUpdate(float time) override;
    void draw(Rend::Renderer& renderer) override;

    // A null mesh keeps the current one. Takes the rest pose of a
    // deformable mesh and the mesh's bounds.
    void setMesh(const Ref<Mesh>& mesh);
    Mesh* mesh() const { return mesh_.get(); }
    // The name the model was read with, kept (and written) even when no
    // mesh of that name was loaded.
    const std::string& meshName() const { return meshName_; }
    const std::vector<Math::Vector3>& restPositions() const { return restPositions_; }
    // Whether every vertex of the mesh is put back to its rest position
    // before the controllers run: only then may a controller move vertices
    // without its changes piling up from frame to frame.
    bool restoresEveryVertex() const;
    // The mesh has just gained a vertex copied from vertex `source`: while
    // the model keeps a rest pose, the copy rests where its source rests,
    // so the pose put back every frame covers it too.
    void addRestCopy(uint32_t source);

private:
    Ref<Mesh> mesh_;
    std::string meshName_;
    std::vector<Math::Vector3> restPositions_;
};

ZORVO_CREATOR(Model);

} // namespace SG
