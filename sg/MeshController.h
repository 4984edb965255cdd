#pragma once
#include "sg/Controller.h"

namespace SG {

class Mesh;
class Model;

// A controller that changes the vertices of the mesh of the model it is
// attached to. It finds that mesh and tells whether it may be changed.
class MeshController : public Controller {
public:
    using Controller::Controller;

protected:
    // The owner as a model with a mesh that is not static (static meshes
    // are drawn from GL buffers, so changing their vertices would not
    // show), or null.
    Model* changeableModel() const;
    // The mesh of changeableModel() when the model also puts every vertex
    // back to its rest pose each frame, so that a deformation always starts
    // from the rest pose and never compounds; else null.
    Mesh* restoredMesh() const;
};

} // namespace SG
