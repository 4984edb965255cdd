/*
 * Reads renderer resources. Font files become Font objects in the FontRegistry, and program texts
 * are compiled into GPU programs handed to the current renderer. renderer.rend carries a checked
 * header followed by the texture and shader lists. Each reader first runs the Core::Resource base,
 * so the name, data and properties are available.
 */
#include "rend/RendResources.h"
#include "rend/ARBPrograms.h"
#include "rend/Font.h"
#include "rend/GLSLProgram.h"
#include "rend/Registries.h"
#include "rend/Renderer.h"
#include <stdexcept>

namespace Rend {

namespace {

// Creates a program of kind P from the resource's bytes and hands it to the
// renderer's list through `add`.
template <class P>
void loadProgram(const Core::Resource& resource, void (Renderer::*add)(const Ref<Program>&))
{
    // When currentRenderer is null, the compiled program is held only by this local Ref.
    Ref<Program> program(new P);
    // Named first, so that its compile errors name the file.
    program->name = resource.name();
    program->load(resource.data(), resource.dataSize());
    if (currentRenderer)
        (currentRenderer->*add)(program);
}

} // namespace

FontResource::FontResource()
{
    add(Ref<Core::Property>(new Core::IntegerProperty("Height", 12)));
}

void FontResource::read(std::istream& in)
{
    Core::Resource::read(in);
    // A missing or non-integer Height property gives a null cast, so the font falls back to 12.
    auto* height = dynamic_cast<Core::IntegerProperty*>(find("Height").get());
    Ref<Font> font(new Font);
    font->load(*this, height ? height->value : 12);
    FontRegistry::instance().add(font);
}

void GLSLResource::read(std::istream& in)
{
    Core::Resource::read(in);
    loadProgram<GLSLProgram>(*this, &Renderer::addGLSLProgram);
}

void FragmentProgramResource::read(std::istream& in)
{
    Core::Resource::read(in);
    loadProgram<FragmentProgram>(*this, &Renderer::addFragmentProgram);
}

void VertexProgramResource::read(std::istream& in)
{
    Core::Resource::read(in);
    loadProgram<VertexProgram>(*this, &Renderer::addVertexProgram);
}

RendResource::RendResource()
{
    setName("renderer.rend");
    writeOrder_ = 100;
}

void RendResource::fields(Core::FieldVisitor& v)
{
    Core::Resource::fields(v);
    v.tag("magic", magic);
    v.u8("version", version);
    v.u8("flags", flags);
    // The checks run after all three header fields are read, in this order, and throw before
    // either registry is touched, so a rejected file leaves both lists as they were.
    if (v.reading()) {
        if (magic[0] != 'R' || magic[1] != 'E' || magic[2] != 'N' || magic[3] != 'D')
            throw std::runtime_error("unable to read rend resource");
        if (version != kVersion)
            throw std::runtime_error("unsupported rend resource version");
        if (flags != 0)
            throw std::runtime_error("unsupported rend resource flags");
    }
    TextureRegistry::instance().listField(v);
    ShaderRegistry::instance().listField(v);
}

} // namespace Rend
