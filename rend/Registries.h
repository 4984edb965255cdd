#pragma once
#include "core/FieldVisitor.h"
#include "rend/Font.h"
#include "rend/Shader.h"
#include "rend/Texture.h"
#include <iosfwd>
#include <string>
#include <vector>

namespace Rend {

// Process-wide lists of fonts, textures and shaders. Each is created on
// first access and deleted by destroyInstance() at shutdown, which
// releases every entry. Lookups return the first match or null.

class FontRegistry {
public:
    static FontRegistry& instance();
    static void destroyInstance();
    // Appends unless that very font is already listed.
    void add(const Ref<Font>& font);
    Ref<Font> find(const std::string& name) const;
    const std::vector<Ref<Font>>& fonts() const { return fonts_; }

private:
    std::vector<Ref<Font>> fonts_;
};

class TextureRegistry {
public:
    static TextureRegistry& instance();
    static void destroyInstance();
    // Texel rows of any width upload unpadded.
    static void setUnpackAlignment();
    void add(const Ref<Texture>& texture) { textures_.push_back(texture); }
    // First texture that answers to the name.
    Ref<Texture> find(const std::string& name) const;
    void clear() { textures_.clear(); }
    const std::vector<Ref<Texture>>& textures() const { return textures_; }

    // The list as stored: count, then each texture as a typed object.
    // Reading clears the list first and drops image textures whose image
    // is missing.
    void listField(Core::FieldVisitor& v);
    void readList(std::istream& in);
    void writeList(std::ostream& out);

private:
    std::vector<Ref<Texture>> textures_;
};

class ShaderRegistry {
public:
    static ShaderRegistry& instance();
    static void destroyInstance();
    void add(const Ref<Shader>& shader) { shaders_.push_back(shader); }
    Ref<Shader> find(const std::string& name) const;
    void clear() { shaders_.clear(); }
    const std::vector<Ref<Shader>>& shaders() const { return shaders_; }

    // Count, then each shader as a typed object; reading clears first.
    void listField(Core::FieldVisitor& v);
    void readList(std::istream& in);
    void writeList(std::ostream& out);

private:
    std::vector<Ref<Shader>> shaders_;
};

} // namespace Rend
