#include "sg/SGClasses.h"
#include "core/CreatorRegistry.h"
#include "sg/Camera.h"
#include "sg/Containers.h"
#include "sg/Deformers.h"
#include "sg/Light.h"
#include "sg/Mesh.h"
#include "sg/MeshResource.h"
#include "sg/Model.h"
#include "sg/Scene.h"
#include "sg/SceneResource.h"
#include "sg/TransformControllers.h"

namespace SG {

void registerSGClasses()
{
    CreatorRegistry& registry = CreatorRegistry::instance();
    // The other scene-graph classes take their places as they arrive.
    registry.registerClass<Array, ArrayCreator>("Array");
    registry.registerClass<Billboard, BillboardCreator>("Billboard");
    registry.registerClass<PerspectiveCamera, PerspectiveCameraCreator>("PerspectiveCamera");
    registry.registerClass<OrthographicCamera, OrthographicCameraCreator>("OrthographicCamera");
    // Particles goes here.
    registry.registerClass<Mesh, MeshCreator>("Mesh");
    registry.registerClass<Model, ModelCreator>("Model");
    registry.registerClass<DirectionalLight, DirectionalLightCreator>("DirectionalLight");
    registry.registerClass<SpotLight, SpotLightCreator>("SpotLight");
    registry.registerClass<PointLight, PointLightCreator>("PointLight");
    registry.registerClass<ProjectiveLight, ProjectiveLightCreator>("ProjectiveLight");
    registry.registerClass<Switch, SwitchCreator>("Switch");
    registry.registerClass<Group, GroupCreator>("Group");
    // IKController, IKGoal, IKJoint go here.
    registry.registerClass<BendController, BendControllerCreator>("BendController");
    // BevelController, ExtrudeController go here.
    registry.registerClass<Pole1DController, Pole1DControllerCreator>("Pole1DController");
    registry.registerClass<Pole2DController, Pole2DControllerCreator>("Pole2DController");
    registry.registerClass<Taper1DController, Taper1DControllerCreator>("Taper1DController");
    registry.registerClass<Taper2DController, Taper2DControllerCreator>("Taper2DController");
    registry.registerClass<TwistController, TwistControllerCreator>("TwistController");
    registry.registerClass<SinWaveController, SinWaveControllerCreator>("SinWaveController");
    registry.registerClass<VortexController, VortexControllerCreator>("VortexController");
    registry.registerClass<SinNormalController, SinNormalControllerCreator>("SinNormalController");
    registry.registerClass<WaveController, WaveControllerCreator>("WaveController");
    registry.registerClass<FieldOfViewController, FieldOfViewControllerCreator>("FieldOfViewController");
    registry.registerClass<TransformController, TransformControllerCreator>("TransformController");
    registry.registerClass<PerlinController, PerlinControllerCreator>("PerlinController");
    registry.registerClass<MeltController, MeltControllerCreator>("MeltController");
    // VectorSlimeController, LazyPointsController go here.
    registry.registerClass<Scene, SceneCreator>("Scene");
    registry.registerClass<SceneResource, SceneResourceCreator>("SceneResource");
    registry.registerClass<MeshResource, MeshResourceCreator>("MeshResource");
    // RadialForce ... MorphController go here.
}

} // namespace SG
