#include "sg/SGClasses.h"
#include "core/CreatorRegistry.h"
#include "sg/Mesh.h"
#include "sg/MeshResource.h"

namespace SG {

void registerSGClasses()
{
    CreatorRegistry& registry = CreatorRegistry::instance();
    // The scene-graph classes keep these places as the others arrive:
    // Array, Billboard, PerspectiveCamera, OrthographicCamera, Particles,
    // Mesh, Model, ..., SceneResource, MeshResource, RadialForce, ...
    registry.registerClass<Mesh, MeshCreator>("Mesh");
    registry.registerClass<MeshResource, MeshResourceCreator>("MeshResource");
}

} // namespace SG
