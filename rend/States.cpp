/*
 * Describes each render state's stored fields through one visitor used for both reading and
 * writing: every fields method visits the base State's fields first, then its own under fixed
 * keys. Texture and program states hold their reference as a name. Writing takes the name from the
 * bound object, and read resolves the name back to an object after the base read. When no object
 * matches, read clears the name, so the next write stores it empty.
 */
#include "rend/States.h"
#include "rend/Registries.h"
#include "rend/Renderer.h"

namespace Rend {

void AlphaState::fields(Core::FieldVisitor& v)
{
    State::fields(v);
    v.i32("function", function);
    v.f32("reference", reference);
}

void BlendState::fields(Core::FieldVisitor& v)
{
    State::fields(v);
    v.u8("reserved", reserved);
    v.u8("separateAlpha", separateAlpha);
    v.i32("srcRGB", srcRGB);
    v.i32("dstRGB", dstRGB);
    v.i32("srcAlpha", srcAlpha);
    v.i32("dstAlpha", dstAlpha);
    v.i32("equation", equation);
    v.floats("constantColor", constantColor, 4);
}

void CullState::fields(Core::FieldVisitor& v)
{
    State::fields(v);
    v.u8("twoSided", twoSided);
    v.i32("cullFace", cullFace);
    v.i32("frontFace", frontFace);
}

void FogState::fields(Core::FieldVisitor& v)
{
    State::fields(v);
    v.f32("start", start);
    v.f32("end", end);
    v.f32("density", density);
    v.floats("color", color, 4);
    v.i32("mode", mode);
    v.i32("hint", hint);
}

void LogicOpState::fields(Core::FieldVisitor& v)
{
    State::fields(v);
    v.i32("operation", operation);
}

void MaterialState::fields(Core::FieldVisitor& v)
{
    State::fields(v);
    v.i32("face", face);
    v.i32("colorMaterial", colorMaterial);
    v.floats("ambient", ambient, 4);
    v.floats("diffuse", diffuse, 4);
    v.floats("specular", specular, 4);
    v.floats("emission", emission, 4);
    v.f32("shininess", shininess);
}

void PolygonState::fields(Core::FieldVisitor& v)
{
    State::fields(v);
    v.i32("polygonMode", polygonMode);
    v.i32("face", face);
    v.i32("shadeModel", shadeModel);
}

void StencilState::fields(Core::FieldVisitor& v)
{
    State::fields(v);
    v.i32("function", function);
    v.i32("reference", reference);
    v.i32("valueMask", valueMask);
    v.i32("reserved", reserved);
    v.i32("fail", fail);
    v.i32("depthFail", depthFail);
    v.i32("depthPass", depthPass);
}

TextureState::TextureState() : State(kTextureState, false), environment(new TextureEnv) {}

void TextureState::fields(Core::FieldVisitor& v)
{
    State::fields(v);
    v.string("sampler", sampler);
    v.i32("unit", unit);
    // With no texture bound, textureName is written as it stands, which after a failed read is
    // empty.
    if (!v.reading() && texture)
        textureName = texture->name();
    v.string("texture", textureName);
    Core::objectField(v, "environment", environment);
}

void TextureState::read(std::istream& in)
{
    // The base read fills textureName; only after that can the registry look it up.
    State::read(in);
    // A name the registry does not hold leaves no texture, silently.
    texture.reset();
    texture = TextureRegistry::instance().find(textureName);
    if (!texture)
        textureName.clear();
}

void ZBufferState::fields(Core::FieldVisitor& v)
{
    State::fields(v);
    v.u8("depthWrite", depthWrite);
    v.i32("function", function);
}

void ProgramState::fields(Core::FieldVisitor& v)
{
    State::fields(v);
    if (!v.reading() && program)
        programName = program->name;
    v.string("program", programName);
}

void ProgramState::read(std::istream& in)
{
    State::read(in);
    // The programs are registered by their resources, which are read
    // before the shaders. No match leaves no program.
    program.reset();
    // Without a current renderer, no lookup happens and the name is cleared. Fragment programs are
    // searched first, then vertex, then GLSL, so the first list holding the name wins.
    if (currentRenderer) {
        program = currentRenderer->findFragmentProgram(programName);
        if (!program)
            program = currentRenderer->findVertexProgram(programName);
        if (!program)
            program = currentRenderer->findGLSLProgram(programName);
    }
    if (!program)
        programName.clear();
}

} // namespace Rend
