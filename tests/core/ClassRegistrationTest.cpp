/*
 * Checks that registerAllClasses fills the global creator registry with every class table in a
 * fixed order, namespace by namespace: Core, Math, SG, EFX, Rend, then Img. It also checks that
 * each registered name builds an object whose class maps back to that same name. The registry is
 * destroyed before and after, so registrations from other tests can't leak in or out.
 */
#include "Tree.h"
#include "core/CreatorRegistry.h"
#include "img/ImageRegistry.h"
#include "efx/AllClasses.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(ClassRegistration, EveryNamespaceRegistersItsTableInOrder)
{
    CreatorRegistry::destroyInstance();
    registerAllClasses();

    // The order here must follow each namespace's table exactly; adding, removing or moving a
    // class there means the same change here.
    const std::vector<std::string> expected = {
        // Core
        "FloatProperty", "IntegerProperty", "StringProperty", "Resource", "StringVariable", "IntegerVariable",
        "FloatVariable", "Vector2Variable", "Vector3Variable", "Vector4Variable", "VariableMap", "SEL",
        // Math
        "Envelope", "Vector2Envelope", "Vector3Envelope", "Vector4Envelope", "RandomFunction", "SinusFunction",
        "SawToothFunction", "InvSawToothFunction", "TriangleFunction", "QuadFunction", "FFTFunction",
        // SG
        "Array", "Billboard", "PerspectiveCamera", "OrthographicCamera", "Particles", "Mesh", "Model",
        "DirectionalLight", "SpotLight", "PointLight", "ProjectiveLight", "Switch", "Group", "IKController", "IKGoal",
        "IKJoint", "BendController", "BevelController", "ExtrudeController", "Pole1DController", "Pole2DController",
        "Taper1DController", "Taper2DController", "TwistController", "SinWaveController", "VortexController",
        "SinNormalController", "WaveController", "FieldOfViewController", "TransformController", "PerlinController",
        "MeltController", "VectorSlimeController", "LazyPointsController", "Scene", "SceneResource", "MeshResource",
        "RadialForce", "ReflectionPlane", "ReflectionSphere", "ReflectionMesh", "Force", "ForceToVelocity",
        "BubbleEmitter", "FireEmitter", "NewtonEmitter", "RainEmitter", "SmokeEmitter", "SphereEmitter",
        "BrownianEmitter", "MorphController",
        // EFX
        "Track", "Sequence", "ImageEffect", "TextEffect", "RenderTargetEffect", "BoxBlurEffect",
        "CopyTextureEffect", "RadialBlurEffect", "SpiralBlurEffect", "DiffusionEffect", "CreationRaysEffect",
        "CreationQuadsEffect", "BlocksEffect", "DistortEffect", "BitmapExplosionEffect", "KnifeExplosionEffect",
        "SplineBrushEffect", "DeformerEffect", "TunnelEffect", "SceneEffect", "TrackResource", "TentacleEffect",
        "BlurEffect", "GlowEffect", "DisplacementEffect", "TonemappingEffect", "PixelateEffect", "PosterizeEffect",
        "FilterEffect", "BlendEffect",
        // Rend
        "AlphaState", "BlendState", "CullState", "DitherState", "FogState", "LogicOpState", "MaterialState",
        "PolygonState", "ProgramState", "StencilState", "TextureState", "ZBufferState", "Shader", "TextureEnv",
        "DepthTexture", "TextureImage", "RendResource", "FontResource", "GLSLResource", "FragmentProgramResource",
        "VertexProgramResource", "PBufferTexture", "InternalTexture",
        // Img
        "ImageResource"};
    CreatorRegistry& registry = CreatorRegistry::instance();
    // The whole order is compared, so a missing, extra, duplicated or moved entry all fail.
    EXPECT_EQ(registry.registrationOrder(), expected);

    // Each name makes an object whose class writes back under the same name.
    for (const std::string& name : expected) {
        // A null result means the name has no creator.
        Tree<Core::Streamable> object = registry.create(name);
        ASSERT_TRUE(object) << name;
        // nameOf goes from the object's class back to its registered name, so each class must
        // write under the name it was created by.
        EXPECT_EQ(registry.nameOf(*object), name);
    }
    CreatorRegistry::destroyInstance();
}
