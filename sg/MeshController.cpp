/*
 * Finds the mesh a vertex-changing controller may touch, giving null when the owner is not a
 * model, has no mesh, or has a static mesh.
 */
#include "sg/MeshController.h"
#include "sg/Mesh.h"
#include "sg/Model.h"

namespace SG {

Model* MeshController::changeableModel() const
{
    auto* model = dynamic_cast<Model*>(owner());
    if (!model || !model->mesh() || (model->mesh()->flags() & Mesh::kStatic))
        return nullptr;
    return model;
}

Mesh* MeshController::restoredMesh() const
{
    Model* model = changeableModel();
    return model && model->restoresEveryVertex() ? model->mesh() : nullptr;
}

} // namespace SG
