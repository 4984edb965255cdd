/*
 * A scene node that holds a mesh both by reference and by name. fields looks the name up in the
 * MeshRegistry when reading live, and setMesh takes the rest pose and bounds. onUpdate puts the
 * pose back each frame, and draw hands the mesh to the renderer.
 */
#include "sg/Model.h"
#include "rend/Renderer.h"
#include "sg/MeshRegistry.h"
#include <algorithm>

namespace SG {

Model::Model() { drawable_ = true; }

void Model::fields(Core::FieldVisitor& v)
{
    Node::fields(v);
    if (!v.reading() && mesh_)
        meshName_ = mesh_->name();
    v.string("mesh", meshName_);
    // Tools walk the body as data and look nothing up.
    if (v.reading() && v.live())
        setMesh(MeshRegistry::instance().find(meshName_));
}

void Model::setMesh(const Ref<Mesh>& mesh)
{
    mesh_ = mesh; // a null mesh keeps the current one
    restPositions_.clear();
    // With no mesh, the rest pose stays empty and the bounds fall back to a fixed sphere.
    if (!mesh_) {
        setBounds(Vis::BoundingSphere(1.0f));
        return;
    }
    meshName_ = mesh_->name();
    if (mesh_->flags() & Mesh::kDeformable)
        for (const MeshVertex& vertex : mesh_->vertices())
            restPositions_.push_back(vertex.position);
    setBounds(mesh_->bounds());
}

void Model::addRestCopy(uint32_t source)
{
    if (!mesh_ || restPositions_.empty() || restPositions_.size() >= mesh_->vertices().size())
        return;
    // A source past the pose takes the new vertex's current position. With 10 rest positions and
    // an 11th vertex, source 3 rests at rest position 3, while source 12 rests where vertex 10 now
    // is.
    const Math::Vector3 rest = source < restPositions_.size() ? restPositions_[source]
                                                              : mesh_->vertices()[restPositions_.size()].position;
    restPositions_.push_back(rest);
}

void Model::onUpdate(float)
{
    // Runs only with controllers attached, so a deformable mesh with no controllers keeps whatever
    // positions it has.
    if (!mesh_ || controllers().empty() || !(mesh_->flags() & Mesh::kDeformable) || restPositions_.empty())
        return;
    std::vector<MeshVertex>& vertices = mesh_->vertices();
    const size_t count = std::min(vertices.size(), restPositions_.size());
    for (size_t i = 0; i < count; ++i)
        vertices[i].position = restPositions_[i];
}

bool Model::restoresEveryVertex() const
{
    return mesh_ && (mesh_->flags() & Mesh::kDeformable) && !restPositions_.empty() &&
           restPositions_.size() >= mesh_->vertices().size() && !controllers().empty();
}

void Model::draw(Rend::Renderer& renderer)
{
    if (mesh_)
        renderer.drawModel(*mesh_, lit);
}

} // namespace SG
