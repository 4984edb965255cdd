#include "sg/SGClasses.h"
#include "core/CreatorRegistry.h"
#include "sg/Camera.h"
#include "sg/Containers.h"
#include "sg/FaceControllers.h"
#include "sg/InverseKinematics.h"
#include "sg/LagControllers.h"
#include "sg/Light.h"
#include "sg/Mesh.h"
#include "sg/MeshResource.h"
#include "sg/Model.h"
#include "sg/MorphController.h"
#include "sg/ParticleEmitters.h"
#include "sg/ParticleOperators.h"
#include "sg/Particles.h"
#include "sg/Scene.h"
#include "sg/SceneResource.h"

namespace SG {

void registerSGClasses()
{
    CreatorRegistry& registry = CreatorRegistry::instance();
    // The other scene-graph classes take their places as they arrive.
    registry.registerClass<Array, ArrayCreator>("Array");
    registry.registerClass<Billboard, BillboardCreator>("Billboard");
    registry.registerClass<PerspectiveCamera, PerspectiveCameraCreator>("PerspectiveCamera");
    registry.registerClass<OrthographicCamera, OrthographicCameraCreator>("OrthographicCamera");
    registry.registerClass<Particles, ParticlesCreator>("Particles");
    registry.registerClass<Mesh, MeshCreator>("Mesh");
    registry.registerClass<Model, ModelCreator>("Model");
    registry.registerClass<DirectionalLight, DirectionalLightCreator>("DirectionalLight");
    registry.registerClass<SpotLight, SpotLightCreator>("SpotLight");
    registry.registerClass<PointLight, PointLightCreator>("PointLight");
    registry.registerClass<ProjectiveLight, ProjectiveLightCreator>("ProjectiveLight");
    registry.registerClass<Switch, SwitchCreator>("Switch");
    registry.registerClass<Group, GroupCreator>("Group");
    registry.registerClass<IKController, IKControllerCreator>("IKController");
    registry.registerClass<IKGoal, IKGoalCreator>("IKGoal");
    registry.registerClass<IKJoint, IKJointCreator>("IKJoint");
    // BendController goes here.
    registry.registerClass<BevelController, BevelControllerCreator>("BevelController");
    registry.registerClass<ExtrudeController, ExtrudeControllerCreator>("ExtrudeController");
    // Pole1DController ... MeltController go here.
    registry.registerClass<VectorSlimeController, VectorSlimeControllerCreator>("VectorSlimeController");
    registry.registerClass<LazyPointsController, LazyPointsControllerCreator>("LazyPointsController");
    registry.registerClass<Scene, SceneCreator>("Scene");
    registry.registerClass<SceneResource, SceneResourceCreator>("SceneResource");
    registry.registerClass<MeshResource, MeshResourceCreator>("MeshResource");
    registry.registerClass<RadialForce, RadialForceCreator>("RadialForce");
    registry.registerClass<ReflectionPlane, ReflectionPlaneCreator>("ReflectionPlane");
    registry.registerClass<ReflectionSphere, ReflectionSphereCreator>("ReflectionSphere");
    registry.registerClass<ReflectionMesh, ReflectionMeshCreator>("ReflectionMesh");
    registry.registerClass<Force, ForceCreator>("Force");
    registry.registerClass<ForceToVelocity, ForceToVelocityCreator>("ForceToVelocity");
    registry.registerClass<BubbleEmitter, BubbleEmitterCreator>("BubbleEmitter");
    registry.registerClass<FireEmitter, FireEmitterCreator>("FireEmitter");
    registry.registerClass<NewtonEmitter, NewtonEmitterCreator>("NewtonEmitter");
    registry.registerClass<RainEmitter, RainEmitterCreator>("RainEmitter");
    registry.registerClass<SmokeEmitter, SmokeEmitterCreator>("SmokeEmitter");
    registry.registerClass<SphereEmitter, SphereEmitterCreator>("SphereEmitter");
    registry.registerClass<BrownianEmitter, BrownianEmitterCreator>("BrownianEmitter");
    registry.registerClass<MorphController, MorphControllerCreator>("MorphController");
}

} // namespace SG
