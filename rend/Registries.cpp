/*
 * Three lazily created singleton registries, each kept in a file-level pointer. destroyInstance
 * deletes that registry and clears the pointer, so a later instance() builds a fresh, empty one.
 * Lookups scan in insertion order and return the first match or a null Ref. The texture and shader
 * lists are serialised through one listField function that both a BinaryReader and a BinaryWriter
 * drive, so reading and writing share a single field layout.
 */
#include "rend/Registries.h"
#include "core/BinaryStream.h"
#include "core/CreatorRegistry.h"
#include <GL/glew.h>

namespace Rend {

namespace {
FontRegistry* fontRegistry = nullptr;
TextureRegistry* textureRegistry = nullptr;
ShaderRegistry* shaderRegistry = nullptr;
} // namespace

FontRegistry& FontRegistry::instance()
{
    if (!fontRegistry)
        fontRegistry = new FontRegistry;
    return *fontRegistry;
}

void FontRegistry::destroyInstance()
{
    delete fontRegistry;
    fontRegistry = nullptr;
}

void FontRegistry::add(const Ref<Font>& font)
{
    if (!font)
        return;
    // Duplicates are found by Ref equality, so two distinct fonts with the same name are both
    // kept, and find returns the earlier one.
    for (const Ref<Font>& listed : fonts_)
        if (listed == font)
            return;
    fonts_.push_back(font);
}

Ref<Font> FontRegistry::find(const std::string& name) const
{
    for (const Ref<Font>& font : fonts_)
        if (font->name == name)
            return font;
    return Ref<Font>();
}

TextureRegistry& TextureRegistry::instance()
{
    if (!textureRegistry)
        textureRegistry = new TextureRegistry;
    return *textureRegistry;
}

void TextureRegistry::destroyInstance()
{
    delete textureRegistry;
    textureRegistry = nullptr;
}

// Alignment 1 means texel rows are not padded to 4 bytes: a 3-texel RGB row of 9 bytes uploads as
// 9 bytes, not 12.
void TextureRegistry::setUnpackAlignment() { glPixelStorei(GL_UNPACK_ALIGNMENT, 1); }

Ref<Texture> TextureRegistry::find(const std::string& name) const
{
    for (const Ref<Texture>& texture : textures_)
        if (texture->hasName(name))
            return texture;
    return Ref<Texture>();
}

namespace {
// Whether a texture just read belongs in the registry: an image texture
// whose image was not found is dropped, so shaders naming it get none.
bool keepReadTexture(const Texture& texture)
{
    // An image texture without its image answers to no name, not even its own.
    return CreatorRegistry::instance().nameOf(texture) != "TextureImage" || texture.hasName(texture.name());
}
} // namespace

void TextureRegistry::listField(Core::FieldVisitor& v)
{
    // Reading replaces the list. The callback below appends each object it is given, so without
    // this clear a second read would add to the first.
    if (v.reading())
        textures_.clear();
    Core::objectListField<Texture>(v, "textures", textures_, [this, &v](const Ref<Texture>& texture) {
        // Null entries are skipped, and keepReadTexture filters textures only when v.live() is
        // true, so other reads keep image textures whose image is missing.
        if (texture && (!v.live() || keepReadTexture(*texture)))
            textures_.push_back(texture);
    });
}

void TextureRegistry::readList(std::istream& in)
{
    Core::BinaryReader reader(in);
    listField(reader);
}

void TextureRegistry::writeList(std::ostream& out)
{
    Core::BinaryWriter writer(out);
    listField(writer);
}

ShaderRegistry& ShaderRegistry::instance()
{
    if (!shaderRegistry)
        shaderRegistry = new ShaderRegistry;
    return *shaderRegistry;
}

void ShaderRegistry::destroyInstance()
{
    delete shaderRegistry;
    shaderRegistry = nullptr;
}

Ref<Shader> ShaderRegistry::find(const std::string& name) const
{
    for (const Ref<Shader>& shader : shaders_)
        if (shader->name == name)
            return shader;
    return Ref<Shader>();
}

void ShaderRegistry::listField(Core::FieldVisitor& v)
{
    if (v.reading())
        shaders_.clear();
    Core::objectListField<Shader>(v, "shaders", shaders_, [this](const Ref<Shader>& shader) {
        if (shader)
            shaders_.push_back(shader);
    });
}

void ShaderRegistry::readList(std::istream& in)
{
    Core::BinaryReader reader(in);
    listField(reader);
}

void ShaderRegistry::writeList(std::ostream& out)
{
    Core::BinaryWriter writer(out);
    listField(writer);
}

} // namespace Rend
