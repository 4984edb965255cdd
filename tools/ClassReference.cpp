#include "tools/ClassReference.h"
#include "anim/Variable.h"
#include "anim/VariableMap.h"
#include "core/CreatorRegistry.h"
#include "core/Function.h"
#include "core/Property.h"
#include "core/Resource.h"
#include "efx/BlurEffects.h"
#include "efx/CopyTextureEffect.h"
#include "efx/CreationEffects.h"
#include "efx/Effect.h"
#include "efx/ExplosionEffects.h"
#include "efx/GridEffects.h"
#include "efx/ImageEffect.h"
#include "efx/RenderTargetEffect.h"
#include "efx/ShaderEffects.h"
#include "efx/SplineBrushEffect.h"
#include "efx/TentacleEffect.h"
#include "efx/TextEffect.h"
#include "math/Envelope.h"
#include "rend/Shader.h"
#include "rend/States.h"
#include "rend/Texture.h"
#include "rend/TextureEnv.h"
#include "sg/Controller.h"
#include "sg/InverseKinematics.h"
#include "sg/Mesh.h"
#include "sg/Node.h"
#include "sg/ParticleEmitters.h"
#include "sg/ParticleOperators.h"
#include "sg/Particles.h"
#include "sg/Scene.h"
#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace ClassReference {

namespace {

// Hand-written: what each family is for and where its positions lie. The
// classes in each come from the registry, sorted by the base class they
// derive from (familyOf).
const char* const kOverlaySpace = "640 x 480 overlay, y down: (0, 0) is the top left of the picture";
const char* const kUnitSquare = "the unit square, y down: (0, 0) is the top left of the picture, (1, 1) the bottom right";
const char* const kSceneUnits = "scene units, in the space of the parent node";

const std::vector<Family> kFamilies = {
    {"values", "Variables and properties",
     "Every animatable parameter of an effect or controller is a variable, filed by name in the object's "
     "`\"variables\"`. In a show a variable is given by its value alone (`\"Angle\": 45`) or as an object of "
     "its class with an `envelope` and time `function`s. Properties are the plain named values of a "
     "resource (an image's \"Alias\", a mesh's \"Flags\").",
     nullptr},
    {"functions", "Envelopes and time functions",
     "What makes a variable move: an envelope of keys replaces the stored value at each time, and a time "
     "function per component (periodic waves, random values, one band of the music spectrum, or a SEL "
     "expression) is merged on top by its `combineMode`.",
     nullptr},
    {"resources", "Package resources",
     "The top level of a show: `{\"resources\": [...]}`. Each resource has a name, properties and, for "
     "file-backed ones, `\"data\": {\"file\": \"...\"}`.",
     nullptr},
    {"renderer", "Render states, shaders and textures",
     "The contents of \"renderer.rend\" (a `RendResource`): named textures, and the shaders (lists of "
     "render states and texture environments) that meshes and effects use by name.",
     nullptr},
    {"scene", "Scene graph nodes",
     "The contents of \"scenes.sg\" (a `SceneResource`): scenes holding a tree of nodes, cameras and "
     "lights, and the meshes that models draw.",
     kSceneUnits},
    {"controllers", "Scene controllers",
     "Variable maps attached to a scene node that animate it: transforms, field of view, mesh deformers "
     "and the stateful mesh controllers.",
     kSceneUnits},
    {"particles", "Particles",
     "A `Particles` node runs its linked emitters and operators once per drawn frame.", kSceneUnits},
    {"ik", "Inverse kinematics", "Joints, goals and the solver that bends the joints towards the goals.",
     kSceneUnits},
    {"tree", "Effect tree",
     "The timeline in \"track.efx\": a `Track` holds `Sequence`s that hold effects. A node and its children "
     "run only while `startTime <= t <= endTime`.",
     nullptr},
    {"overlay-effects", "Effects in the 640 x 480 overlay",
     "Pictures, text, brush strokes and tentacles drawn in a virtual screen of 640 x 480 units, whatever "
     "the window size, composited with their \"DrawMode\".",
     kOverlaySpace},
    {"unit-effects", "Effects in the unit square",
     "Creation rays and quads, grid distortions and explosions lay their geometry out over the unit square "
     "of the picture.",
     kUnitSquare},
    {"texture-effects", "Render targets, texture copies and blurs",
     "Effects that draw their children into a texture, copy the frame into one, or blur one.", nullptr},
    {"shader-effects", "Shader post-processing", "Full-picture quads drawn through a GPU program.", nullptr},
    {"other-effects", "Scene and tunnel effects",
     "Effects that draw in a 3D space of their own: a scene through its cameras, a tunnel.", nullptr},
    {"other", "Other classes", "Registered classes that belong to none of the families above.", nullptr},
};

const Family& family(const char* id)
{
    for (const Family& f : kFamilies)
        if (std::string(f.id) == id)
            return f;
    return kFamilies.back();
}

template <class T>
bool is(Core::Streamable* object)
{
    return dynamic_cast<T*>(object) != nullptr;
}

// Most derived bases first: an effect is also an EFX::Node, a controller a
// variable map.
const Family& familyOf(Core::Streamable* o)
{
    if (is<EFX::ImageEffect>(o) || is<EFX::TextEffect>(o) || is<EFX::SplineBrushEffect>(o) ||
        is<EFX::TentacleEffect>(o))
        return family("overlay-effects");
    if (is<EFX::CreationEffect>(o) || is<EFX::GridEffect>(o) || is<EFX::BitmapExplosionEffect>(o) ||
        is<EFX::KnifeExplosionEffect>(o))
        return family("unit-effects");
    if (is<EFX::RenderTargetEffect>(o) || is<EFX::CopyTextureEffect>(o) || is<EFX::TextureBlurEffect>(o))
        return family("texture-effects");
    if (is<EFX::ShaderQuadEffect>(o))
        return family("shader-effects");
    if (is<EFX::Effect>(o))
        return family("other-effects");
    if (is<EFX::Node>(o))
        return family("tree");
    if (is<SG::IKController>(o) || is<SG::IKGoal>(o) || is<SG::IKJoint>(o))
        return family("ik");
    if (is<SG::Particles>(o) || is<SG::ParticleEmitter>(o) || is<SG::ParticleOperator>(o))
        return family("particles");
    if (is<SG::Controller>(o))
        return family("controllers");
    if (is<SG::Node>(o) || is<SG::Scene>(o) || is<SG::Mesh>(o))
        return family("scene");
    if (is<Core::Resource>(o))
        return family("resources");
    if (is<Rend::State>(o) || is<Rend::Shader>(o) || is<Rend::Texture>(o) || is<Rend::TextureEnv>(o))
        return family("renderer");
    if (is<Core::Function>(o) || is<Math::Envelope>(o) || is<Math::Vector2Envelope>(o) ||
        is<Math::Vector3Envelope>(o) || is<Math::Vector4Envelope>(o))
        return family("functions");
    if (is<Core::Variable>(o) || is<Core::VariableMap>(o) || is<Core::Property>(o))
        return family("values");
    return kFamilies.back();
}

// The blending of each drawing mode as the effects set it (efx/Effect.cpp;
// a GL test compares the two).
struct Blending {
    const char* singleDraw;
    const char* firstPass;
    const char* secondPass;
};
const char* const kNothingSet = "blending on, nothing else set";
const Blending kBlending[27] = {
    {"ADD; SRC_ALPHA, ONE_MINUS_SRC_ALPHA", "", ""},
    {"ADD; ONE, ONE_MINUS_SRC_ALPHA", "", ""},
    {"ADD; ONE_MINUS_DST_ALPHA, ONE", "", ""},
    {"ADD; DST_ALPHA, ZERO", "", ""},
    {"ADD; ZERO, SRC_ALPHA", "", ""},
    {"ADD; DST_COLOR, ONE_MINUS_SRC_ALPHA", "", ""},
    {kNothingSet, "REVERSE_SUBTRACT; DST_COLOR, ONE", "ADD; ONE, ONE"},
    {"MIN; ONE, ONE_MINUS_SRC_ALPHA", "", ""},
    {"MAX; ONE, ONE_MINUS_SRC_ALPHA", "", ""},
    {"ADD; SRC_ALPHA, ONE", "", ""},
    {"REVERSE_SUBTRACT; SRC_ALPHA, ONE", "", ""},
    {"ADD; ONE_MINUS_DST_COLOR, ONE_MINUS_SRC_COLOR", "", ""},
    {"REVERSE_SUBTRACT; ONE, SRC_ALPHA", "", ""},
    {"ADD; SRC_ALPHA, ZERO", "", ""},
    {"ADD; ZERO, ONE", "", ""},
    {"ADD; ONE_MINUS_DST_ALPHA, ZERO", "", ""},
    {"ADD; ZERO, ONE_MINUS_SRC_ALPHA", "", ""},
    {"ADD; DST_ALPHA, ONE_MINUS_SRC_ALPHA", "", ""},
    {"ADD; ONE_MINUS_DST_ALPHA, SRC_ALPHA", "", ""},
    {"ADD; ONE_MINUS_DST_ALPHA, ONE_MINUS_SRC_ALPHA", "", ""},
    {"MAX; ONE_MINUS_DST_COLOR, ONE_MINUS_SRC_COLOR", "ADD; DST_COLOR, ONE",
     "REVERSE_SUBTRACT; ONE_MINUS_DST_COLOR, ONE"},
    {kNothingSet, "equation ADD only", "equation ADD only"},
    {kNothingSet, "equation ADD only", "equation ADD only"},
    {kNothingSet, "", ""},
    {kNothingSet, "", ""},
    {"SUBTRACT; ONE, ONE", "", ""},
    {kNothingSet, "REVERSE_SUBTRACT; ONE_MINUS_DST_COLOR, ONE_MINUS_SRC_COLOR", "ADD; ONE, ONE"},
};

std::string variableKind(const std::string& className)
{
    static const std::map<std::string, std::string> kinds = {
        {"IntegerVariable", "integer"}, {"FloatVariable", "float"},     {"StringVariable", "string"},
        {"Vector2Variable", "vector2"}, {"Vector3Variable", "vector3"}, {"Vector4Variable", "vector4"},
    };
    auto found = kinds.find(className);
    return found == kinds.end() ? className : found->second;
}

// Walks fields() of a default instance. As a reader it finds every field
// present and every list one item long, so that optional fields and the
// fields of list items show, while leaving every value as the constructor
// set it; nothing is read and no object is made. As a writer it sees the
// values the JSON reader takes for a key left out (what the class writes),
// which replace the constructor's.
class Describer : public Core::FieldVisitor {
public:
    Describer(Class& out, bool reading, std::map<std::string, const Core::ObjectType*>& types)
        : out_(out), reading_(reading), types_(types)
    {
    }

    bool reading() const override { return reading_; }
    void u8(const char* n, uint8_t& v) override { integer(n, v, 8, false, "u8"); }
    void boolean(const char* n, bool& v) override { add(n, FieldKind::Boolean, "boolean", Core::Json(v)); }
    void u16(const char* n, uint16_t& v) override { integer(n, v, 16, false, "u16"); }
    void i32(const char* n, int32_t& v) override { integer(n, v, 32, true, "i32"); }
    void u32(const char* n, uint32_t& v) override
    {
        integer(n, v, 32, false, "u32");
        // A count the body gives itself (vertices of a morph target) shows
        // the fields it counts twice, so that they show as repeated.
        if (reading_)
            v = 2;
    }
    void f32(const char* n, float& v) override { add(n, FieldKind::Number, "number", written(n, v)); }
    void floats(const char* n, float* values, int count) override
    {
        Field& f = add(n, FieldKind::Numbers, std::to_string(count) + " numbers", Core::Json::array());
        Core::Json list = Core::Json::array();
        for (int i = 0; i < count; ++i)
            list.push_back(number(values[i]));
        f.defaultValue = list;
        f.count = count;
    }
    void string(const char* n, std::string& v) override { add(n, FieldKind::String, "string", Core::Json(v)); }
    void tag(const char* n, char (&v)[4]) override
    {
        add(n, FieldKind::Tag, "4 characters", Core::Json(std::string(v, 4)));
    }
    void bytes(const char* n, std::vector<uint8_t>&) override
    {
        add(n, FieldKind::Bytes, "bytes (a file)", Core::Json(nullptr));
    }
    void object(const char* n, Ref<Core::Streamable>& object, const Core::ObjectType& type) override
    {
        types_[type.name] = &type;
        if (!n && !lists_.empty() && lists_.back().objects) {
            // An item of an object list: the list itself is the field.
            Field& list = out_.fields[index(lists_.back().path)];
            list.kind = FieldKind::ObjectList;
            list.objectType = type.name;
            list.type = std::string("list of ") + type.name;
            return;
        }
        Field& f = add(n, FieldKind::Object, std::string("object ") + type.name,
                       object ? Core::Json(CreatorRegistry::instance().nameOf(*object)) : Core::Json(nullptr));
        f.objectType = type.name;
    }
    uint32_t beginList(const char* n, uint32_t count) override
    {
        add(n, FieldKind::List, "list", Core::Json::array());
        lists_.push_back({prefix(n), true});
        return reading_ ? 1 : count;
    }
    void endList() override
    {
        if (!lists_.empty())
            lists_.pop_back();
    }
    void beginItem() override
    {
        seen_.clear();
        if (!lists_.empty())
            lists_.back().objects = false;
        if (!lists_.empty())
            out_.fields[index(lists_.back().path)].type = "list of items";
        items_.push_back(lists_.empty() ? std::string() : lists_.back().path + "[].");
    }
    void endItem() override
    {
        if (!items_.empty())
            items_.pop_back();
    }
    void enumeration(const char* n, int32_t& value, const char* const* names, int count) override
    {
        std::vector<std::string> list;
        std::string text = "one of";
        for (int i = 0; i < count; ++i) {
            list.push_back(names[i] ? names[i] : "");
            if (names[i])
                text += std::string(list.size() > 1 && text != "one of" ? ", " : " ") + names[i];
        }
        const bool named = value >= 0 && value < count && names[value];
        Field& f = add(n, FieldKind::Enum, text, named ? Core::Json(names[value]) : Core::Json(value));
        f.names = std::move(list);
    }
    void presence(const char*, uint16_t& bits, const char* const*, int count) override
    {
        if (reading_)
            bits = static_cast<uint16_t>((1u << count) - 1u);
    }
    bool variableMap(const char* n, Core::VariableMap& map) override
    {
        add(n, FieldKind::Variables, "variables", Core::Json(nullptr));
        if (!items_.empty() || !lists_.empty() || out_.hasVariables)
            return true; // a map inside a list item: its variables are not the class's
        out_.hasVariables = true;
        for (const auto& entry : map.variables()) {
            Core::Variable& v = *entry.second;
            Variable d;
            d.name = entry.first;
            d.kind = variableKind(CreatorRegistry::instance().nameOf(v));
            const Core::Json written = Core::JsonWriter().writeObject(v);
            d.defaultValue = written.contains("value") ? written["value"] : Core::Json(nullptr);
            d.description = v.description();
            d.constant = v.constantFlag();
            d.hidden = v.hiddenFlag();
            d.rebuild = v.rebuildFlag();
            out_.variables.push_back(std::move(d));
        }
        return true;
    }

private:
    struct List {
        std::string path;
        bool objects;
    };

    static Core::Json number(float value)
    {
        Core::JsonWriter writer;
        Core::Json json = writer.writeFields(*std::make_unique<NumberHolder>(value));
        return json["v"];
    }
    struct NumberHolder : Core::Streamable {
        explicit NumberHolder(float v) : value(v) {}
        void fields(Core::FieldVisitor& v) override { v.f32("v", value); }
        float value;
    };
    Core::Json written(const char*, float value) { return number(value); }

    size_t index(const std::string& name) const
    {
        for (size_t i = 0; i < out_.fields.size(); ++i)
            if (out_.fields[i].name == name)
                return i;
        return 0;
    }

    template <class T>
    void integer(const char* n, T& value, int bits, bool isSigned, const char* width)
    {
        Field& f = add(n, FieldKind::Integer, std::string("integer (") + width + ")", Core::Json(value));
        f.bits = bits;
        f.isSigned = isSigned;
    }

    std::string prefix(const char* n) const
    {
        // An unnamed plain value in a list is the list's item.
        if (!n && !lists_.empty())
            return lists_.back().path + "[]";
        const std::string base = items_.empty() ? std::string() : items_.back();
        return base + (n ? n : "");
    }

    // A name met again in one body is the list of its values in JSON; the
    // field is described once.
    Field& add(const char* n, FieldKind kind, const std::string& type, Core::Json value)
    {
        const std::string name = prefix(n);
        for (size_t i = 0; i < out_.fields.size(); ++i) {
            if (out_.fields[i].name == name) {
                if (seen_.count(name) && kind != FieldKind::Variables)
                    out_.fields[i].repeated = true;
                seen_.insert(name);
                cursor_ = i + 1;
                return out_.fields[i];
            }
        }
        seen_.insert(name);
        Field f;
        f.name = name;
        f.kind = kind;
        f.type = type;
        f.defaultValue = std::move(value);
        if (!n && !lists_.empty())
            out_.fields[index(lists_.back().path)].type = "list of " + type;
        // The reading walk's extra fields go after the field before them.
        const size_t at = std::min(cursor_, out_.fields.size());
        out_.fields.insert(out_.fields.begin() + static_cast<std::ptrdiff_t>(at), std::move(f));
        cursor_ = at + 1;
        return out_.fields[at];
    }

    Class& out_;
    bool reading_;
    size_t cursor_ = 0;
    std::set<std::string> seen_; // names met in the current body or item
    std::map<std::string, const Core::ObjectType*>& types_;
    std::vector<List> lists_;
    std::vector<std::string> items_;
};

std::vector<std::string> acceptedBy(const std::string& typeName, const Core::ObjectType* type,
                                    std::map<std::string, std::vector<std::string>>& cache)
{
    auto found = cache.find(typeName);
    if (found != cache.end())
        return found->second;
    std::vector<std::string> names;
    CreatorRegistry& registry = CreatorRegistry::instance();
    for (const std::string& name : registry.registrationOrder()) {
        Ref<Core::Streamable> object = registry.create(name);
        if (object && type->accepts(object.get()))
            names.push_back(name);
        Core::releaseTreeOf(object.get());
    }
    cache[typeName] = names;
    return names;
}

} // namespace

const std::vector<Family>& families() { return kFamilies; }

std::vector<DrawMode> drawModes()
{
    // The names are the list in the description, in mode order.
    Ref<EFX::ImageEffect> effect(new EFX::ImageEffect);
    Ref<Core::Variable> variable = effect->getVariable("DrawMode");
    const std::string description = variable ? variable->description() : std::string();
    Core::releaseTreeOf(effect.get());
    std::vector<std::string> names;
    const size_t open = description.find('(');
    const size_t close = description.rfind(')');
    if (open != std::string::npos && close != std::string::npos && close > open) {
        std::stringstream list(description.substr(open + 1, close - open - 1));
        std::string name;
        while (std::getline(list, name, ',')) {
            const size_t first = name.find_first_not_of(' ');
            names.push_back(first == std::string::npos ? std::string() : name.substr(first));
        }
    }
    std::vector<DrawMode> modes;
    for (int mode = 0; mode < 27; ++mode) {
        const Blending& b = kBlending[mode];
        modes.push_back({mode, mode < int(names.size()) ? names[size_t(mode)] : std::string(), b.singleDraw,
                         b.firstPass, b.secondPass});
    }
    return modes;
}

namespace {

Class describeInstance(const std::string& className, Ref<Core::Streamable> object,
                       std::map<std::string, std::vector<std::string>>& cache)
{
    Class out;
    out.name = className;
    out.family = &familyOf(object.get());
    std::map<std::string, const Core::ObjectType*> types;
    // The writing walk first: it gives the values the JSON reader takes
    // for a key left out (what the class writes, a magic or a version
    // included), and leaves them in the instance for the reading walk.
    Describer writer(out, false, types);
    object->fields(writer);
    try {
        Describer reader(out, true, types);
        object->fields(reader);
    } catch (const std::exception&) {
        // A class that checks what it reads refuses a made-up list item:
        // the fields seen so far describe it.
    }
    Core::releaseTreeOf(object.get());
    for (Field& f : out.fields) {
        auto type = types.find(f.objectType);
        if (type != types.end())
            f.classes = acceptedBy(f.objectType, type->second, cache);
    }
    return out;
}

Class describeWith(const std::string& className, std::map<std::string, std::vector<std::string>>& cache)
{
    Ref<Core::Streamable> object = CreatorRegistry::instance().create(className);
    if (!object)
        throw std::runtime_error("no class \"" + className + "\"");
    return describeInstance(className, object, cache);
}

} // namespace

Class describeObject(const Ref<Core::Streamable>& object)
{
    std::map<std::string, std::vector<std::string>> cache;
    return describeInstance(std::string(), object, cache);
}

Class describe(const std::string& className)
{
    std::map<std::string, std::vector<std::string>> cache;
    return describeWith(className, cache);
}

std::vector<Class> describeAll()
{
    std::map<std::string, std::vector<std::string>> cache;
    std::vector<Class> all;
    for (const std::string& name : CreatorRegistry::instance().registrationOrder())
        all.push_back(describeWith(name, cache));
    std::stable_sort(all.begin(), all.end(), [](const Class& a, const Class& b) { return a.family < b.family; });
    return all;
}

// ---------------------------------------------------------------- text

namespace {

std::string defaultText(const Core::Json& value)
{
    if (value.is_null())
        return "-";
    return value.dump();
}

std::string flagsText(const Variable& v)
{
    std::string text;
    for (auto [on, name] : {std::pair<bool, const char*>{v.constant, "constant"}, {v.hidden, "hidden"},
                            {v.rebuild, "rebuild"}})
        if (on)
            text += (text.empty() ? "" : ", ") + std::string(name);
    return text.empty() ? "-" : text;
}

bool hasDrawMode(const Class& c)
{
    return std::any_of(c.variables.begin(), c.variables.end(),
                       [](const Variable& v) { return v.name == "DrawMode"; });
}

// Columns padded to their widest cell, two spaces apart; the last is not padded.
void printTable(std::ostream& out, const std::vector<std::vector<std::string>>& rows)
{
    std::vector<size_t> widths;
    for (const auto& row : rows)
        for (size_t i = 0; i < row.size(); ++i) {
            widths.resize(std::max(widths.size(), row.size()));
            widths[i] = std::max(widths[i], row[i].size());
        }
    for (const auto& row : rows) {
        std::string line = "  ";
        for (size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size())
                line += std::string(widths[i] - row[i].size() + 2, ' ');
        }
        out << line << "\n";
    }
}

std::string typeText(const Field& f);
std::string typeText(const Field& f)
{
    if (f.repeated) {
        Field once = f;
        once.repeated = false;
        return typeText(once) + ", repeated (a list of them)";
    }
    if ((f.kind == FieldKind::Object || f.kind == FieldKind::ObjectList) && !f.classes.empty() &&
        f.classes.size() <= 4) {
        std::string text = f.type + " (";
        for (size_t i = 0; i < f.classes.size(); ++i)
            text += (i ? ", " : "") + f.classes[i];
        return text + ")";
    }
    return f.type;
}

std::string markdownCell(std::string text)
{
    std::string out;
    for (char c : text) {
        if (c == '|')
            out += "\\|";
        else if (c == '\n')
            out += ' ';
        else
            out += c;
    }
    return out;
}

} // namespace

void printClasses(std::ostream& out)
{
    const std::vector<Class> all = describeAll();
    for (const Family& f : kFamilies) {
        std::string line;
        for (const Class& c : all)
            if (c.family == &f)
                line += " " + c.name;
        if (!line.empty())
            out << f.id << "\t" << line.substr(1) << "\n";
    }
}

void printClass(const Class& c, std::ostream& out)
{
    out << c.name << " (" << c.family->id << ": " << c.family->title << ")\n";
    out << "fields (name, type, default):\n";
    std::vector<std::vector<std::string>> rows;
    for (const Field& f : c.fields)
        rows.push_back({f.name, typeText(f), defaultText(f.defaultValue)});
    printTable(out, rows);
    if (!c.hasVariables)
        return;
    out << "variables (name, kind, default, flags, description):\n";
    if (c.variables.empty()) {
        out << "  none\n";
    } else {
        rows.clear();
        for (const Variable& v : c.variables)
            rows.push_back({v.name, v.kind, defaultText(v.defaultValue), flagsText(v), v.description});
        printTable(out, rows);
    }
    if (c.family->space)
        out << "space: " << c.family->space << "\n";
    if (hasDrawMode(c)) {
        out << "drawing modes of DrawMode (mode, name, single draw: equation; factors, first pass, second pass):\n";
        rows.clear();
        for (const DrawMode& m : drawModes())
            rows.push_back({std::to_string(m.mode), m.name.empty() ? "-" : m.name, m.singleDraw,
                            *m.firstPass ? m.firstPass : "-", *m.secondPass ? m.secondPass : "-"});
        printTable(out, rows);
    }
}

std::string referenceMarkdown()
{
    std::ostringstream out;
    out << "# Class reference\n\n"
           "<!-- Generated by `zorvo-dump --reference > docs/reference.md`; do not edit. -->\n\n"
           "Every class a show can name, by family: its JSON fields (with the defaults a key left out "
           "keeps) and, for classes with variables, every declared variable with its kind, default, "
           "flags and description. `zorvo-dump --classes` lists the classes and "
           "`zorvo-dump --describe CLASS` prints one of them.\n\n"
           "Flags, as the class declares them: *constant* marks a variable meant to keep one value, "
           "*rebuild* one whose change makes its owner rebuild what it made from the old value, "
           "*hidden* one not offered for editing.\n\n";
    const std::vector<Class> all = describeAll();
    for (const Family& f : kFamilies) {
        std::vector<const Class*> members;
        for (const Class& c : all)
            if (c.family == &f)
                members.push_back(&c);
        if (members.empty())
            continue;
        out << "## " << f.title << "\n\n" << f.intro << "\n\n";
        if (f.space)
            out << "Positions are in " << f.space << ".\n\n";
        for (const Class* c : members) {
            out << "### " << c->name << "\n\n";
            out << "| field | type | default |\n|---|---|---|\n";
            for (const Field& field : c->fields)
                out << "| `" << markdownCell(field.name) << "` | " << markdownCell(typeText(field)) << " | "
                    << markdownCell(defaultText(field.defaultValue)) << " |\n";
            out << "\n";
            if (c->hasVariables && !c->variables.empty()) {
                out << "| variable | kind | default | flags | description |\n|---|---|---|---|---|\n";
                for (const Variable& v : c->variables)
                    out << "| \"" << markdownCell(v.name) << "\" | " << v.kind << " | "
                        << markdownCell(defaultText(v.defaultValue)) << " | " << flagsText(v) << " | "
                        << markdownCell(v.description) << " |\n";
                out << "\n";
            }
        }
    }
    out << "## Drawing modes\n\n"
           "The \"DrawMode\" variable of an effect chooses how it is composited: the blend equation, then "
           "the (source, destination) factors. Two-pass modes draw the geometry twice. Modes past the "
           "named ones are accepted and have no names.\n\n"
           "| mode | name | single draw | first pass | second pass |\n|---|---|---|---|---|\n";
    for (const DrawMode& m : drawModes())
        out << "| " << m.mode << " | " << m.name << " | " << m.singleDraw << " | " << m.firstPass << " | "
            << m.secondPass << " |\n";
    return out.str();
}

} // namespace ClassReference
