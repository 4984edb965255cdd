/*
 * Registers each scene graph class with the shared CreatorRegistry, pairing the class with its
 * creator type under a plain string name so that these names can be looked up.
 */
#include "sg/SGClasses.h"
#include "core/CreatorRegistry.h"
#include "sg/Camera.h"
#include "sg/Containers.h"
#include "sg/FaceControllers.h"
#include "sg/InverseKinematics.h"
#include "sg/LagControllers.h"
#include "sg/Deformers.h"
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
#include "sg/TransformControllers.h"

namespace SG {

void registerSGClasses()
{
    CreatorRegistry& registry = CreatorRegistry::instance();
    // The string given is the class name without the SG namespace; for Scene this differs from
    // Scene::kTypeName, which is "SG::Scene".
    registry.registerClass<Array, ArrayCreator>("Array");
    registry.registerClass<Billboard, BillboardCreator>("Billboard");
    // Both camera kinds are registered separately; FieldOfViewController acts only on a
    // PerspectiveCamera.
    registry.registerClass<PerspectiveCamera, PerspectiveCameraCreator>("PerspectiveCamera");
    registry.registerClass<OrthographicCamera, OrthographicCameraCreator>("OrthographicCamera");
    // Particles is registered apart from the emitters and operators it names; those are found by
    // node name in the scene tree at link time, not through this registry.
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
    registry.registerClass<BendController, BendControllerCreator>("BendController");
    registry.registerClass<BevelController, BevelControllerCreator>("BevelController");
    registry.registerClass<ExtrudeController, ExtrudeControllerCreator>("ExtrudeController");
    registry.registerClass<Pole1DController, Pole1DControllerCreator>("Pole1DController");
    registry.registerClass<Pole2DController, Pole2DControllerCreator>("Pole2DController");
    registry.registerClass<Taper1DController, Taper1DControllerCreator>("Taper1DController");
    registry.registerClass<Taper2DController, Taper2DControllerCreator>("Taper2DController");
    registry.registerClass<TwistController, TwistControllerCreator>("TwistController");
    registry.registerClass<SinWaveController, SinWaveControllerCreator>("SinWaveController");
    registry.registerClass<VortexController, VortexControllerCreator>("VortexController");
    registry.registerClass<SinNormalController, SinNormalControllerCreator>("SinNormalController");
    registry.registerClass<WaveController, WaveControllerCreator>("WaveController");
    // FieldOfViewController and TransformController are registered under their class names, not
    // under the "FOV" and "Transform" names their constructors pass to Controller.
    registry.registerClass<FieldOfViewController, FieldOfViewControllerCreator>("FieldOfViewController");
    registry.registerClass<TransformController, TransformControllerCreator>("TransformController");
    registry.registerClass<PerlinController, PerlinControllerCreator>("PerlinController");
    registry.registerClass<MeltController, MeltControllerCreator>("MeltController");
    registry.registerClass<VectorSlimeController, VectorSlimeControllerCreator>("VectorSlimeController");
    registry.registerClass<LazyPointsController, LazyPointsControllerCreator>("LazyPointsController");
    // Scene and the two resources are registered alongside the nodes, although Scene derives from
    // Core::Streamable and SceneResource from Core::Resource rather than from Node.
    registry.registerClass<Scene, SceneCreator>("Scene");
    registry.registerClass<SceneResource, SceneResourceCreator>("SceneResource");
    registry.registerClass<MeshResource, MeshResourceCreator>("MeshResource");
    // The six particle operators; ForceToVelocity among them is the one that Particles places last
    // in its operator list.
    registry.registerClass<RadialForce, RadialForceCreator>("RadialForce");
    registry.registerClass<ReflectionPlane, ReflectionPlaneCreator>("ReflectionPlane");
    registry.registerClass<ReflectionSphere, ReflectionSphereCreator>("ReflectionSphere");
    registry.registerClass<ReflectionMesh, ReflectionMeshCreator>("ReflectionMesh");
    registry.registerClass<Force, ForceCreator>("Force");
    registry.registerClass<ForceToVelocity, ForceToVelocityCreator>("ForceToVelocity");
    // The seven emitter classes, registered after the operators.
    registry.registerClass<BubbleEmitter, BubbleEmitterCreator>("BubbleEmitter");
    registry.registerClass<FireEmitter, FireEmitterCreator>("FireEmitter");
    registry.registerClass<NewtonEmitter, NewtonEmitterCreator>("NewtonEmitter");
    registry.registerClass<RainEmitter, RainEmitterCreator>("RainEmitter");
    registry.registerClass<SmokeEmitter, SmokeEmitterCreator>("SmokeEmitter");
    registry.registerClass<SphereEmitter, SphereEmitterCreator>("SphereEmitter");
    registry.registerClass<BrownianEmitter, BrownianEmitterCreator>("BrownianEmitter");
    // MorphController comes last, apart from the other controllers.
    registry.registerClass<MorphController, MorphControllerCreator>("MorphController");
}

} // namespace SG
