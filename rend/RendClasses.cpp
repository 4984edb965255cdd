/*
 * Registers each serialisable renderer type with the process-wide CreatorRegistry under a string
 * name, pairing the class with its creator. These names are the ones other code compares against.
 * For example, the texture registry's reader checks nameOf for "TextureImage", so a name changed
 * here must also be changed there.
 */
#include "rend/RendClasses.h"
#include "core/CreatorRegistry.h"
#include "rend/RendResources.h"
#include "rend/Shader.h"
#include "rend/States.h"
#include "rend/TextureEnv.h"
#include "rend/Textures.h"

namespace Rend {

void registerRendClasses()
{
    CreatorRegistry& registry = CreatorRegistry::instance();
    // Each call pairs a class with its creator type, and the string literal it is known by matches
    // the class name in every entry below.
    registry.registerClass<AlphaState, AlphaStateCreator>("AlphaState");
    registry.registerClass<BlendState, BlendStateCreator>("BlendState");
    registry.registerClass<CullState, CullStateCreator>("CullState");
    registry.registerClass<DitherState, DitherStateCreator>("DitherState");
    registry.registerClass<FogState, FogStateCreator>("FogState");
    registry.registerClass<LogicOpState, LogicOpStateCreator>("LogicOpState");
    registry.registerClass<MaterialState, MaterialStateCreator>("MaterialState");
    registry.registerClass<PolygonState, PolygonStateCreator>("PolygonState");
    registry.registerClass<ProgramState, ProgramStateCreator>("ProgramState");
    registry.registerClass<StencilState, StencilStateCreator>("StencilState");
    registry.registerClass<TextureState, TextureStateCreator>("TextureState");
    registry.registerClass<ZBufferState, ZBufferStateCreator>("ZBufferState");
    registry.registerClass<Shader, ShaderCreator>("Shader");
    registry.registerClass<TextureEnv, TextureEnvCreator>("TextureEnv");
    registry.registerClass<DepthTexture, DepthTextureCreator>("DepthTexture");
    registry.registerClass<TextureImage, TextureImageCreator>("TextureImage");
    // The five resource classes from RendResources.h are registered in the same registry as the
    // states, shader and textures.
    registry.registerClass<RendResource, RendResourceCreator>("RendResource");
    registry.registerClass<FontResource, FontResourceCreator>("FontResource");
    registry.registerClass<GLSLResource, GLSLResourceCreator>("GLSLResource");
    registry.registerClass<FragmentProgramResource, FragmentProgramResourceCreator>("FragmentProgramResource");
    registry.registerClass<VertexProgramResource, VertexProgramResourceCreator>("VertexProgramResource");
    registry.registerClass<PBufferTexture, PBufferTextureCreator>("PBufferTexture");
    registry.registerClass<InternalTexture, InternalTextureCreator>("InternalTexture");
}

} // namespace Rend
