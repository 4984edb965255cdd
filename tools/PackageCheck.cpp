#include "tools/PackageCheck.h"
#include "tools/SELReading.h"
#include "anim/SEL.h"
#include "math/Envelope.h"
#include "core/CreatorRegistry.h"
#include "core/Property.h"
#include "anim/Variable.h"
#include "efx/BlurEffects.h"
#include "efx/CopyTextureEffect.h"
#include "efx/CreationEffects.h"
#include "efx/ExplosionEffects.h"
#include "efx/GridEffects.h"
#include "efx/ImageEffect.h"
#include "efx/LimitNotice.h"
#include "efx/RenderTargetEffect.h"
#include "efx/SceneEffect.h"
#include "efx/SeparableFilterEffects.h"
#include "efx/ShaderEffects.h"
#include "efx/SplineBrushEffect.h"
#include "efx/TentacleEffect.h"
#include "efx/TextEffect.h"
#include "efx/TrackResource.h"
#include "efx/TunnelEffect.h"
#include "img/ImageRegistry.h"
#include "img/ImageResource.h"
#include "rend/Registries.h"
#include "rend/RendResources.h"
#include "rend/States.h"
#include "rend/Textures.h"
#include "sg/Camera.h"
#include "sg/Containers.h"
#include "sg/InverseKinematics.h"
#include "sg/Light.h"
#include "sg/MeshRegistry.h"
#include "sg/MeshResource.h"
#include "sg/Model.h"
#include "sg/ParticleEmitters.h"
#include "sg/ParticleOperators.h"
#include "sg/Particles.h"
#include "sg/SceneRegistry.h"
#include <algorithm>
#include <map>
#include <set>

namespace {

using Kind = ReferenceKind;

template <class T>
bool isA(const Core::Streamable* object)
{
    return dynamic_cast<const T*>(object) != nullptr;
}

// Which field of which class names what. `field` is the variable's name for
// an effect's string variable, else the body's field, or the list that
// holds the names. A class's subclasses refer the same way.
struct FieldReference {
    bool (*accepts)(const Core::Streamable*);
    bool variable;
    const char* field;
    Kind kind;
};

const FieldReference kFieldReferences[] = {
    // Effects name what they draw with in string variables, read at time 0
    // when the tree's resources are created.
    {isA<EFX::ImageEffect>, true, "Texture", Kind::Texture},
    {isA<EFX::TextEffect>, true, "Font", Kind::Font},
    {isA<EFX::SceneEffect>, true, "Scene", Kind::Scene},
    {isA<EFX::RenderTargetEffect>, true, "RenderTarget", Kind::RenderTarget},
    {isA<EFX::CopyTextureEffect>, true, "Destination", Kind::InternalTexture},
    {isA<EFX::TextureBlurEffect>, true, "Source", Kind::Texture},
    {isA<EFX::TextureBlurEffect>, true, "Destination", Kind::InternalTexture},
    {isA<EFX::CreationEffect>, true, "Texture", Kind::Texture},
    {isA<EFX::GridEffect>, true, "Texture", Kind::Texture},
    {isA<EFX::BitmapExplosionEffect>, true, "Texture", Kind::Texture},
    {isA<EFX::BitmapExplosionEffect>, true, "Particle", Kind::Texture},
    {isA<EFX::KnifeExplosionEffect>, true, "Texture", Kind::Texture},
    {isA<EFX::SplineBrushEffect>, true, "Texture", Kind::Texture},
    {isA<EFX::SplineBrushEffect>, true, "Brush", Kind::Texture},
    {isA<EFX::TentacleEffect>, true, "Texture", Kind::Texture},
    {isA<EFX::TunnelEffect>, true, "Texture", Kind::Texture},
    {isA<EFX::DisplacementEffect>, true, "Displacement Map", Kind::Texture},
    {isA<EFX::DisplacementEffect>, true, "Texture", Kind::Texture},
    {isA<EFX::TonemappingEffect>, true, "Texture", Kind::Texture},
    {isA<EFX::PixelateEffect>, true, "Texture", Kind::Texture},
    {isA<EFX::PosterizeEffect>, true, "Texture", Kind::Texture},
    {isA<EFX::FilterEffect>, true, "Texture", Kind::Texture},
    {isA<EFX::FilterEffect>, true, "Filter", Kind::GLSLProgram},
    {isA<EFX::BlendEffect>, true, "Base", Kind::Texture},
    {isA<EFX::BlendEffect>, true, "Decal", Kind::Texture},
    {isA<EFX::BlendEffect>, true, "Blender", Kind::GLSLProgram},

    // Scene nodes: looked up when the scene is read, or, for names of
    // nodes, in the same scene's tree when it is linked.
    {isA<SG::Model>, false, "mesh", Kind::Mesh},
    {isA<SG::Array>, false, "mesh", Kind::Mesh},
    {isA<SG::ReflectionMesh>, false, "mesh", Kind::Mesh},
    {isA<SG::Billboard>, false, "shader", Kind::Shader},
    {isA<SG::PointLight>, false, "spriteShader", Kind::Shader},
    {isA<SG::Particles>, false, "shader", Kind::Shader},
    {isA<SG::Particles>, false, "instanceMesh", Kind::Mesh},
    {isA<SG::Particles>, false, "emitters", Kind::Emitter},
    {isA<SG::Particles>, false, "operators", Kind::Operator},
    {isA<SG::IKController>, false, "joints", Kind::IKJoint},
    {isA<SG::IKController>, false, "goals", Kind::IKGoal},
    {isA<SG::IKGoal>, false, "target", Kind::Node},
    {isA<SG::IKGoal>, false, "effector", Kind::Node},
    {isA<SG::Scene>, false, "cameras", Kind::Camera},

    // The renderer's textures and shaders.
    {isA<Rend::TextureImage>, false, "image", Kind::Image},
    {isA<Rend::TextureState>, false, "texture", Kind::Texture},
    {isA<Rend::ProgramState>, false, "program", Kind::Program},
};

// Effects whose GPU program is fixed: the GLSL program of one name, or else
// the ARB fragment program of another.
struct BuiltInProgram {
    bool (*accepts)(const Core::Streamable*);
    const char* glsl;
    const char* fragment;
};

const BuiltInProgram kBuiltInPrograms[] = {
    {isA<EFX::BlurEffect>, "blur.glsl", "blur.fp"},
    {isA<EFX::GlowEffect>, "glow.glsl", "glow.fp"},
    {isA<EFX::DisplacementEffect>, "displacement.glsl", "displacement.fp"},
    {isA<EFX::TonemappingEffect>, "tonemapping.glsl", "tonemapping.fp"},
    {isA<EFX::PixelateEffect>, "pixelate.glsl", "pixelate.fp"},
    {isA<EFX::PosterizeEffect>, "posterize.glsl", "posterize.fp"},
};

// Render targets the renderer has without being asked: the window.
const char* const kBuiltInRenderTargets[] = {"screen"};

// A visitor that emits nothing: the base of the walks below.
class QuietVisitor : public Core::FieldVisitor {
public:
    bool reading() const override { return false; }
    void u8(const char*, uint8_t&) override {}
    void boolean(const char*, bool&) override {}
    void u16(const char*, uint16_t&) override {}
    void i32(const char*, int32_t&) override {}
    void u32(const char*, uint32_t&) override {}
    void f32(const char*, float&) override {}
    void floats(const char*, float*, int) override {}
    void string(const char*, std::string&) override {}
    void tag(const char*, char (&)[4]) override {}
    void bytes(const char*, std::vector<uint8_t>&) override {}
    void object(const char*, Ref<Core::Streamable>&, const Core::ObjectType&) override {}
    uint32_t beginList(const char*, uint32_t count) override { return count; }
};

// The value of one string field of an object's own body (not of the
// objects it holds): for stored names that have no accessor.
std::string stringField(Core::Streamable& object, const char* wanted)
{
    class Reader : public QuietVisitor {
    public:
        explicit Reader(const char* wanted) : wanted_(wanted) {}
        void string(const char* name, std::string& value) override
        {
            if (!found && name && std::string(name) == wanted_) {
                text = value;
                found = true;
            }
        }
        std::string text;
        bool found = false;

    private:
        std::string wanted_;
    };
    Reader reader(wanted);
    object.fields(reader);
    return reader.text;
}

std::string stringProperty(const Core::PropertyList& properties, const char* name)
{
    auto* property = dynamic_cast<Core::StringProperty*>(properties.find(name).get());
    return property ? property->value : std::string();
}

struct HeldImage {
    std::string name;
    std::string alias;
    const Img::ImageResource* resource = nullptr;
    int width = 0, height = 0; // of the picture it decodes to, when "2D"
};

// A texture of the registry and the names it answers to.
struct HeldTexture {
    std::vector<std::string> names;
    bool internal = false;
    int width = 0, height = 0;         // of an internal texture
    const HeldImage* image = nullptr; // of an image texture
};

// What the package holds, by kind, as the player would have it once loaded.
struct Holdings {
    std::vector<HeldImage> images;
    std::vector<HeldTexture> textures;
    std::set<std::string> fonts, meshes, shaders, scenes, renderTargets;
    std::set<std::string> glslPrograms, fragmentPrograms, vertexPrograms;
};

bool imageResourceMakesImage(const Img::ImageResource& resource)
{
    const std::string type = stringProperty(resource, "Type");
    return dynamic_cast<Core::IntegerProperty*>(resource.find("Format").get()) &&
           dynamic_cast<Core::StringProperty*>(resource.find("Alias").get()) &&
           (type == "1D" || type == "2D" || type == "3D");
}

// Decodes the picture as the player would, without filing it anywhere: a
// picture that makes no image is told with the decoder's reason, as the
// player draws it as a white square.
void holdImage(const Img::ImageResource& resource, Holdings& held, std::vector<std::string>& warnings)
{
    HeldImage image{resource.name(), stringProperty(resource, "Alias"), &resource};
    const std::string type = stringProperty(resource, "Type");
    auto* format = dynamic_cast<Core::IntegerProperty*>(resource.find("Format").get());
    std::string why;
    try {
        Ref<Img::Image> decoded = Img::ImageRegistry::instance().decode(
            resource, type == "1D" ? 1 : type == "2D" ? 2 : 3, format ? format->value : 0, why);
        if (auto* picture = dynamic_cast<Img::Image2D*>(decoded.get())) {
            image.width = picture->width();
            image.height = picture->height();
        }
    } catch (const std::exception& error) {
        why = error.what();
    }
    if (!why.empty())
        warnings.push_back(resource.name() + ": " + why);
    held.images.push_back(image);
}

// Reads the mesh as the player would (no GL needed) and adds its name and
// the shaders it makes for its surfaces. Leaves the registries as found.
// A part whose surface names no shader of "renderer.rend" draws with the
// empty shader the mesh makes for it, or none: with no state of its own.
void holdMesh(const Core::Resource& resource, Holdings& held, std::vector<std::string>& warnings)
{
    const std::vector<Ref<Rend::Shader>> shaders = Rend::ShaderRegistry::instance().shaders();
    const std::vector<Ref<SG::Mesh>> meshes = SG::MeshRegistry::instance().meshes();
    std::set<std::string> rendShaders;
    for (const Ref<Rend::Shader>& shader : shaders)
        rendShaders.insert(shader->name);
    try {
        std::string why;
        if (Ref<SG::Mesh> mesh = SG::loadMeshFile(resource, why)) {
            held.meshes.insert(mesh->name());
            for (const SG::MeshFace& face : mesh->faces())
                if (face.shader)
                    held.shaders.insert(face.shader->name);
            for (size_t i = 0; i < mesh->parts().size(); ++i) {
                const Rend::Shader* shader = mesh->parts()[i].shader.get();
                if (!shader)
                    warnings.push_back(resource.name() + ": part " + std::to_string(i) +
                                       " names no shader; it draws with no state of its own");
                else if (!rendShaders.count(shader->name))
                    warnings.push_back(resource.name() + ": part " + std::to_string(i) + " surface \"" + shader->name +
                                       "\" names no shader in renderer.rend; it draws with no state of its own");
            }
        }
    } catch (const std::exception&) {
        // A mesh the player cannot read holds nothing.
    }
    Rend::ShaderRegistry::instance().clear();
    for (const Ref<Rend::Shader>& shader : shaders)
        Rend::ShaderRegistry::instance().add(shader);
    SG::MeshRegistry::instance().clear();
    for (const Ref<SG::Mesh>& mesh : meshes)
        SG::MeshRegistry::instance().add(mesh);
}

void holdResources(const Core::QXCFormat& package, Holdings& held, std::vector<std::string>& warnings)
{
    for (const Core::QXCFormat::Entry& entry : package.entries()) {
        Core::Resource* resource = entry.resource.get();
        if (auto* image = dynamic_cast<Img::ImageResource*>(resource)) {
            if (imageResourceMakesImage(*image))
                holdImage(*image, held, warnings);
        } else if (dynamic_cast<Rend::FontResource*>(resource)) {
            held.fonts.insert(resource->name());
        } else if (dynamic_cast<Rend::GLSLResource*>(resource)) {
            held.glslPrograms.insert(resource->name());
        } else if (dynamic_cast<Rend::FragmentProgramResource*>(resource)) {
            held.fragmentPrograms.insert(resource->name());
        } else if (dynamic_cast<Rend::VertexProgramResource*>(resource)) {
            held.vertexPrograms.insert(resource->name());
        } else if (dynamic_cast<SG::MeshResource*>(resource)) {
            holdMesh(*resource, held, warnings);
        }
    }
}

const HeldImage* findImage(const Holdings& held, const std::string& name)
{
    for (const HeldImage& image : held.images)
        if (image.name == name || image.alias == name)
            return &image;
    return nullptr;
}

// The registries that "renderer.rend" and "scenes.sg" filled when read.
void holdRegistries(Holdings& held)
{
    for (const Ref<Rend::Texture>& texture : Rend::TextureRegistry::instance().textures()) {
        HeldTexture entry;
        if (auto* image = dynamic_cast<Rend::TextureImage*>(texture.get())) {
            // An image texture whose image is missing is dropped when read.
            const HeldImage* found = findImage(held, stringField(*image, "image"));
            if (!found)
                continue;
            entry.names = {found->name, found->alias};
            entry.image = found;
        } else if (auto* target = dynamic_cast<Rend::PBufferTexture*>(texture.get())) {
            const std::string name = stringField(*target, "renderTarget");
            if (name.empty())
                continue;
            held.renderTargets.insert(name);
            entry.names = {name};
        } else {
            entry.names = {texture->name()};
            if (auto* internal = dynamic_cast<Rend::InternalTexture*>(texture.get())) {
                entry.internal = true;
                entry.width = internal->width;
                entry.height = internal->height;
            }
        }
        held.textures.push_back(entry);
    }
    for (const Ref<Rend::Shader>& shader : Rend::ShaderRegistry::instance().shaders())
        held.shaders.insert(shader->name);
    for (const Ref<SG::Scene>& scene : SG::SceneRegistry::instance().scenes())
        held.scenes.insert(scene->name());
    for (const char* name : kBuiltInRenderTargets)
        held.renderTargets.insert(name);
}

// The first texture that answers to the name, as the registry finds it.
const HeldTexture* findTexture(const Holdings& held, const std::string& name)
{
    for (const HeldTexture& texture : held.textures)
        if (std::find(texture.names.begin(), texture.names.end(), name) != texture.names.end())
            return &texture;
    return nullptr;
}

// The textures and programs the player would find, for the effects to
// foresee their bounds. A picture's size is the one its decode gave.
class HeldFacts : public EFX::LimitFacts {
public:
    explicit HeldFacts(const Holdings& held) : held_(held) {}

    bool hasTexture(const std::string& name) const override { return findTexture(held_, name) != nullptr; }

    bool internalTextureSize(const std::string& name, int& width, int& height) const override
    {
        const HeldTexture* texture = findTexture(held_, name);
        if (!texture || !texture->internal)
            return false;
        width = texture->width;
        height = texture->height;
        return true;
    }

    bool pictureSize(const std::string& name, int& width, int& height) const override
    {
        const HeldTexture* texture = findTexture(held_, name);
        if (!texture || !texture->image || stringProperty(*texture->image->resource, "Type") != "2D")
            return false;
        width = texture->image->width;
        height = texture->image->height;
        return width > 0 && height > 0;
    }

    bool hasProgram(const std::string& name) const override
    {
        return held_.glslPrograms.count(name) != 0 || held_.fragmentPrograms.count(name) != 0;
    }

private:
    const Holdings& held_;
};

// The notices of the bounds every node of an effect tree would raise.
void foreseeTreeLimits(const std::string& body, const EFX::Node& node, const EFX::LimitFacts& facts,
                       std::vector<std::string>& found)
{
    EFX::LimitNotices notices;
    node.foreseeLimits(facts, notices);
    for (const std::string& what : notices.texts())
        found.push_back(EFX::describeLimit(body, node, what));
    for (const Ref<Core::Node>& child : node.children())
        if (auto* effect = dynamic_cast<const EFX::Node*>(child.get()))
            foreseeTreeLimits(body, *effect, facts, found);
}

// Whether the scene's tree has a node of that name (the first one found,
// as linking takes it) that is a T.
template <class T>
bool sceneHas(const SG::Scene* scene, const std::string& name)
{
    if (!scene || !scene->root())
        return false;
    return isA<T>(scene->root()->findNode(name).get());
}

bool isHeld(const Holdings& held, Kind kind, const std::string& name, const SG::Scene* scene)
{
    auto in = [&name](const std::set<std::string>& names) { return names.count(name) != 0; };
    switch (kind) {
    case Kind::Texture: return findTexture(held, name) != nullptr;
    case Kind::InternalTexture: {
        const HeldTexture* texture = findTexture(held, name);
        return texture && texture->internal;
    }
    case Kind::Font: return in(held.fonts);
    case Kind::Image: return findImage(held, name) != nullptr;
    case Kind::Scene: return in(held.scenes);
    case Kind::Mesh: return in(held.meshes);
    case Kind::Shader: return in(held.shaders);
    case Kind::Program: return in(held.fragmentPrograms) || in(held.vertexPrograms) || in(held.glslPrograms);
    case Kind::GLSLProgram: return in(held.glslPrograms);
    case Kind::RenderTarget: return in(held.renderTargets);
    case Kind::Camera: return sceneHas<SG::Camera>(scene, name);
    case Kind::Emitter: return sceneHas<SG::ParticleEmitter>(scene, name);
    case Kind::Operator: return sceneHas<SG::ParticleOperator>(scene, name);
    case Kind::IKJoint: return sceneHas<SG::IKJoint>(scene, name);
    case Kind::IKGoal: return sceneHas<SG::IKGoal>(scene, name);
    case Kind::Node: return sceneHas<Core::Node>(scene, name);
    }
    return false;
}

// Walks the body of one resource and notes every name that something in it
// refers to, with the place: the path of named objects from the top of its
// tree (the root of a tree is left out, as in the sampler's paths), list
// items without a name shown as "list[i]".
class ReferenceWalker : public QuietVisitor {
public:
    ReferenceWalker(const std::string& body, std::vector<Reference>& found, std::vector<const SG::Scene*>& scenes,
                    std::vector<std::string>& warnings)
        : body_(body), found_(found), scenes_(scenes), warnings_(warnings)
    {
    }

    void walk(Core::Resource& resource)
    {
        frames_.push_back(Frame{&resource, std::string(), nullptr, {}});
        resource.fields(*this);
        frames_.pop_back();
    }

    void object(const char*, Ref<Core::Streamable>& object, const Core::ObjectType&) override
    {
        if (!object)
            return;
        Frame& parent = frames_.back();
        Frame frame{object.get(), labelOf(object.get(), parent), parent.scene, {}};
        if (auto* scene = dynamic_cast<SG::Scene*>(object.get()))
            frame.scene = scene;
        frames_.push_back(frame);
        noteBuiltInPrograms();
        checkContent(*object);
        object->fields(*this);
        frames_.pop_back();
    }

    uint32_t beginList(const char* name, uint32_t count) override
    {
        frames_.back().lists.push_back(List{name ? name : "", 0});
        return count;
    }

    void endList() override
    {
        if (!frames_.back().lists.empty())
            frames_.back().lists.pop_back();
    }

    void string(const char* name, std::string& value) override
    {
        const Frame& frame = frames_.back();
        // Names in a list are the list's; a plain field is its own.
        const std::string field = !frame.lists.empty() ? frame.lists.back().name : (name ? name : "");
        note(false, field, value);
    }

    bool variableMap(const char*, Core::VariableMap& map) override
    {
        for (const auto& entry : map.variables()) {
            if (!isA<Core::StringVariable>(entry.second.get()))
                continue;
            Core::StringValue value;
            entry.second->evaluate(0.0f, &value);
            note(true, entry.first, value.value);
        }
        // What the variables hold (envelopes, expressions) is looked into
        // under the variable's name.
        for (const auto& entry : map.variables()) {
            if (!entry.second)
                continue;
            const std::string outer = variable_;
            variable_ = entry.first;
            frames_.push_back(Frame{entry.second.get(), std::string(), frames_.back().scene, {}});
            entry.second->fields(*this);
            frames_.pop_back();
            variable_ = outer;
        }
        return true;
    }

private:
    struct List {
        std::string name;
        int items;
    };
    struct Frame {
        Core::Streamable* object;
        std::string label;
        const SG::Scene* scene;
        std::vector<List> lists;
    };

    static std::string labelOf(Core::Streamable* object, Frame& parent)
    {
        std::string listLabel;
        if (!parent.lists.empty()) {
            List& list = parent.lists.back();
            listLabel = list.name + "[" + std::to_string(list.items++) + "]";
        }
        if (auto* node = dynamic_cast<Core::Node*>(object)) {
            if (!isA<Core::Node>(parent.object))
                return std::string(); // the root of a tree
            return node->name().empty() ? listLabel : node->name();
        }
        if (auto* scene = dynamic_cast<SG::Scene*>(object))
            return scene->name();
        if (auto* shader = dynamic_cast<Rend::Shader*>(object))
            return shader->name.empty() ? listLabel : shader->name;
        return listLabel;
    }

    std::string path() const
    {
        std::string joined;
        for (size_t i = 1; i < frames_.size(); ++i) {
            if (frames_[i].label.empty())
                continue;
            if (!joined.empty())
                joined += '/';
            joined += frames_[i].label;
        }
        if (joined.empty()) {
            // The root of a tree itself: its own name.
            auto* node = dynamic_cast<Core::Node*>(frames_.back().object);
            joined = node && !node->name().empty() ? node->name() : std::string("(root)");
        }
        return joined;
    }

    void note(bool variable, const std::string& field, const std::string& name)
    {
        if (name.empty())
            return; // an empty name means "none"
        const Core::Streamable* object = frames_.back().object;
        for (const FieldReference& entry : kFieldReferences) {
            if (entry.variable == variable && field == entry.field && entry.accepts(object)) {
                add(field, {name}, entry.kind);
                return;
            }
        }
    }

    // `track.efx: Main/Sky ImageEffect "Alpha": ` for a finding in what an
    // object holds: the path and class of the node (or other named object)
    // it belongs to, and the variable it sits in.
    std::string place() const
    {
        const Core::Streamable* owner = frames_.front().object;
        for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame) {
            if (isA<Core::Node>(frame->object) || isA<SG::Scene>(frame->object) || isA<Rend::Shader>(frame->object)) {
                owner = frame->object;
                break;
            }
        }
        std::string text = body_ + ": " + path() + " " + CreatorRegistry::instance().nameOf(*owner);
        if (!variable_.empty())
            text += " \"" + variable_ + "\"";
        return text + ": ";
    }

    // An expression that reads otherwise than it looks, and a vector
    // envelope keyed on some components only: both play without a word.
    void checkContent(const Core::Streamable& object)
    {
        if (auto* sel = dynamic_cast<const Core::SEL*>(&object)) {
            const std::string trouble = selReadingTrouble(sel->source());
            if (!trouble.empty())
                warnings_.push_back(place() + trouble);
        } else if (auto* envelope = dynamic_cast<const Math::Vector2Envelope*>(&object)) {
            checkVectorEnvelope(*envelope, "Vector2Envelope");
        } else if (auto* envelope = dynamic_cast<const Math::Vector3Envelope*>(&object)) {
            checkVectorEnvelope(*envelope, "Vector3Envelope");
        } else if (auto* envelope = dynamic_cast<const Math::Vector4Envelope*>(&object)) {
            checkVectorEnvelope(*envelope, "Vector4Envelope");
        }
    }

    // Each component is an envelope of its own, and one without keys is 0
    // at every time, whatever the variable's stored value (w too, not 1).
    template <int N>
    void checkVectorEnvelope(const Math::VectorEnvelope<N>& envelope, const char* className)
    {
        static const char* const names[4] = {"x", "y", "z", "w"};
        std::vector<std::string> keyed, empty;
        for (int i = 0; i < N; ++i)
            (envelope.component(i).keyCount() > 0 ? keyed : empty).push_back(names[i]);
        if (keyed.empty() || empty.empty())
            return;
        auto words = [](const std::vector<std::string>& list) {
            std::string text;
            for (size_t i = 0; i < list.size(); ++i)
                text += (i == 0 ? "" : i + 1 == list.size() ? " and " : ", ") + list[i];
            return text;
        };
        warnings_.push_back(place() + className + " has keys on " + words(keyed) + " and none on " + words(empty) +
                            ", so " + words(empty) + (empty.size() == 1 ? " is" : " are") + " 0 at all times");
    }

    void noteBuiltInPrograms()
    {
        const Core::Streamable* object = frames_.back().object;
        for (const BuiltInProgram& entry : kBuiltInPrograms)
            if (entry.accepts(object))
                add(std::string(), {entry.glsl, entry.fragment}, Kind::Program);
    }

    void add(const std::string& field, std::vector<std::string> names, Kind kind)
    {
        Reference reference;
        reference.body = body_;
        reference.path = path();
        reference.className = CreatorRegistry::instance().nameOf(*frames_.back().object);
        reference.field = field;
        reference.names = std::move(names);
        reference.kind = kind;
        found_.push_back(reference);
        scenes_.push_back(frames_.back().scene);
    }

    std::string body_;
    std::vector<Reference>& found_;
    std::vector<const SG::Scene*>& scenes_; // the scene each reference sits in, or null
    std::vector<std::string>& warnings_;
    std::vector<Frame> frames_;
    std::string variable_; // the variable being looked into, if any
};

} // namespace

const char* referenceKindName(ReferenceKind kind)
{
    switch (kind) {
    case Kind::Texture: return "texture";
    case Kind::InternalTexture: return "internal texture";
    case Kind::Font: return "font";
    case Kind::Image: return "image";
    case Kind::Scene: return "scene";
    case Kind::Mesh: return "mesh";
    case Kind::Shader: return "shader";
    case Kind::Camera: return "camera";
    case Kind::Program: return "program";
    case Kind::GLSLProgram: return "GLSL program";
    case Kind::RenderTarget: return "render target";
    case Kind::Emitter: return "emitter";
    case Kind::Operator: return "operator";
    case Kind::IKJoint: return "IK joint";
    case Kind::IKGoal: return "IK goal";
    case Kind::Node: return "node";
    }
    return "name";
}

std::string describeMissing(const Reference& reference)
{
    std::string text = reference.body + ": " + reference.path + " " + reference.className;
    if (!reference.field.empty())
        text += " \"" + reference.field + "\"";
    text += " -> ";
    for (size_t i = 0; i < reference.names.size(); ++i)
        text += (i ? " or \"" : "\"") + reference.names[i] + "\"";
    return text + ": no such " + referenceKindName(reference.kind);
}

PackageCheck::PackageCheck(Core::QXCFormat& package)
{
    Holdings held;
    std::vector<std::string> warnings;
    holdResources(package, held, warnings);
    holdRegistries(held);

    std::vector<const SG::Scene*> scenes;
    for (const Core::QXCFormat::Entry& entry : package.entries())
        ReferenceWalker(entry.resource->name(), references_, scenes, warnings).walk(*entry.resource);

    for (size_t i = 0; i < references_.size(); ++i) {
        Reference& reference = references_[i];
        for (const std::string& name : reference.names)
            reference.found = reference.found || isHeld(held, reference.kind, name, scenes[i]);
    }

    const HeldFacts facts(held);
    for (const Core::QXCFormat::Entry& entry : package.entries())
        if (auto* track = dynamic_cast<EFX::TrackResource*>(entry.resource.get()))
            if (track->track)
                foreseeTreeLimits(entry.resource->name(), *track->track, facts, limits_);
    limitCount_ = limits_.size();
    limits_.insert(limits_.end(), warnings.begin(), warnings.end());
}

std::vector<Reference> PackageCheck::missing() const
{
    std::vector<Reference> missing;
    for (const Reference& reference : references_)
        if (!reference.found)
            missing.push_back(reference);
    return missing;
}

std::string PackageCheck::summary() const
{
    const size_t count = missing().size();
    std::string text = "check: " + std::to_string(references_.size()) + " references, " +
                       (count == 0 ? std::string("none") : std::to_string(count)) + " missing";
    if (limitCount_ != 0)
        text += "; " + std::to_string(limitCount_) + (limitCount_ == 1 ? " limit warning" : " limit warnings");
    const size_t others = limits_.size() - limitCount_;
    if (others != 0)
        text += "; " + std::to_string(others) + (others == 1 ? " warning" : " warnings");
    return text;
}

int printCheck(const PackageCheck& check, std::FILE* out)
{
    const std::vector<Reference> missing = check.missing();
    for (const Reference& reference : missing)
        std::fprintf(out, "%s\n", describeMissing(reference).c_str());
    for (const std::string& limit : check.limits())
        std::fprintf(out, "%s\n", limit.c_str());
    std::fprintf(out, "%s\n", check.summary().c_str());
    return missing.empty() ? 0 : 1;
}
