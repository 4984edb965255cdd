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

    const std::vector<std::string> expected = {
        // Core
        "FloatProperty", "IntegerProperty", "StringProperty", "Resource", "StringVariable", "IntegerVariable",
        "FloatVariable", "Vector2Variable", "Vector3Variable", "Vector4Variable", "VariableMap", "SEL",
        // Math
        "Envelope", "Vector2Envelope", "Vector3Envelope", "Vector4Envelope", "RandomFunction", "SinusFunction",
        "SawToothFunction", "InvSawToothFunction", "TriangleFunction", "QuadFunction", "FFTFunction",
        // SG, so far (the other scene-graph classes keep their places in the table as they arrive)
        "Array", "Billboard", "PerspectiveCamera", "OrthographicCamera", "Mesh", "Model", "DirectionalLight",
        "SpotLight", "PointLight", "ProjectiveLight", "Switch", "Group", "BendController", "Pole1DController",
        "Pole2DController", "Taper1DController", "Taper2DController", "TwistController", "SinWaveController",
        "VortexController", "SinNormalController", "WaveController", "FieldOfViewController",
        "TransformController", "PerlinController", "MeltController", "Scene", "SceneResource", "MeshResource",
        // EFX, so far (the other effects keep their places in the table as they arrive)
        "Track", "Sequence", "ImageEffect", "TextEffect", "RenderTargetEffect", "BoxBlurEffect",
        "CopyTextureEffect", "RadialBlurEffect", "SpiralBlurEffect", "CreationRaysEffect", "CreationQuadsEffect",
        "BitmapExplosionEffect", "KnifeExplosionEffect",
        "TunnelEffect", "SceneEffect", "TrackResource", "BlurEffect", "GlowEffect",
        "DisplacementEffect", "TonemappingEffect", "PixelateEffect", "PosterizeEffect", "FilterEffect",
        "BlendEffect",
        // Rend
        "AlphaState", "BlendState", "CullState", "DitherState", "FogState", "LogicOpState", "MaterialState",
        "PolygonState", "ProgramState", "StencilState", "TextureState", "ZBufferState", "Shader", "TextureEnv",
        "DepthTexture", "TextureImage", "RendResource", "FontResource", "GLSLResource", "FragmentProgramResource",
        "VertexProgramResource", "PBufferTexture", "InternalTexture",
        // Img
        "ImageResource"};
    CreatorRegistry& registry = CreatorRegistry::instance();
    EXPECT_EQ(registry.registrationOrder(), expected);

    // Each name makes an object whose class writes back under the same name.
    for (const std::string& name : expected) {
        Tree<Core::Streamable> object = registry.create(name);
        ASSERT_TRUE(object) << name;
        EXPECT_EQ(registry.nameOf(*object), name);
    }
    CreatorRegistry::destroyInstance();
}
