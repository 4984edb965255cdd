/*
 * Builds objects for serializer tests. perturbed creates any registered class by name and runs its
 * fields through Perturber, so plain values differ from their defaults. objectBytes writes one
 * object through the creator registry. everyClassPackage registers all classes, then assembles a
 * QXC package with one instance of each registered resource, texture, render state, scene node,
 * controller, variable, function and effect class, plus a resource of awkward values. It clears
 * the texture, shader and scene registries before filling them and again after writing. Anything
 * registered there beforehand is therefore lost, and the registries are left empty.
 */
#include "ShowBuilder.h"
#include "Tree.h"
#include "core/Function.h"
#include "core/Property.h"
#include "core/QXCFormat.h"
#include "anim/Variable.h"
#include "efx/Track.h"
#include "efx/TrackResource.h"
#include "efx/AllClasses.h"
#include "rend/Registries.h"
#include "rend/RendResources.h"
#include "rend/States.h"
#include "rend/TextureEnv.h"
#include "sg/Controller.h"
#include "sg/FaceControllers.h"
#include "sg/InverseKinematics.h"
#include "sg/MorphController.h"
#include "sg/Node.h"
#include "sg/ParticleEmitters.h"
#include "sg/ParticleOperators.h"
#include "sg/Particles.h"
#include "sg/Scene.h"
#include "sg/SceneRegistry.h"
#include "sg/SceneResource.h"
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

namespace ShowBuilder {

namespace {

// Moves every plain field away from its value; lists and objects are left
// empty or as they are, so the result writes without further set-up.
class Perturber : public Core::FieldVisitor {
public:
    // reading() returns true so that fields() hands each field over to be set, as when loading;
    // each override changes the value in place.
    bool reading() const override { return true; }
    // Adding 1 to a uint8_t wraps 255 to 0, so the value changes in every case.
    void u8(const char*, uint8_t& value) override { value = static_cast<uint8_t>(value + 1); }
    void boolean(const char*, bool& value) override { value = !value; }
    // XOR with a non-zero mask always changes the value, and this mask flips bits in both bytes.
    void u16(const char*, uint16_t& value) override { value = static_cast<uint16_t>(value ^ 0x0105); }
    // next() grows by one per field visited, so neighbouring fields move by different amounts. If
    // the first field visited is an i32, it gains 3 + 1 = 4.
    void i32(const char*, int32_t& value) override { value += 3 + next(); }
    void u32(const char*, uint32_t& value) override { value += 3u + static_cast<uint32_t>(next()); }
    void f32(const char*, float& value) override { value += 0.1f * static_cast<float>(next()); }
    // Each element moves by a larger step than the one before, so no two elements of the array
    // keep the same offset.
    void floats(const char*, float* values, int count) override
    {
        for (int i = 0; i < count; ++i)
            values[i] -= 0.25f * static_cast<float>(next());
    }
    // Appends a dash and the counter, so strings stay distinct from one another and from their
    // defaults.
    void string(const char*, std::string& value) override { value += "-" + std::to_string(next()); }
    // Flips the low bit of the last character only, so the tag always differs but keeps its first
    // three characters.
    void tag(const char*, char (&value)[4]) override { value[3] = static_cast<char>(value[3] ^ 1); }
    void bytes(const char*, std::vector<uint8_t>& value) override
    {
        // Replaced outright by four bytes; the last is the counter, truncated to 8 bits.
        value = {1, 2, 3, static_cast<uint8_t>(next())};
    }
    // Nested objects are left as they are, and beginList reports zero entries, so every list comes
    // out empty. Cleared presence bits mark every optional part absent. Together these mean the
    // result writes without further set-up.
    void object(const char*, Ref<Core::Streamable>&, const Core::ObjectType&) override {}
    uint32_t beginList(const char*, uint32_t) override { return 0; }
    void presence(const char*, uint16_t& bits, const char* const*, int) override { bits = 0; }

private:
    // Pre-increment, so the first value handed out is 1.
    int next() { return ++counter_; }
    int counter_ = 0;
};

// Creates a fresh instance only to test, with dynamic_cast, whether the class derives from T.
template <class T>
bool is(const std::string& className)
{
    Tree<Core::Streamable> object = CreatorRegistry::instance().create(className);
    return dynamic_cast<T*>(object.get()) != nullptr;
}

// Used only with class names already known to be T, either taken from classesOf or written out
// directly.
template <class T>
Ref<T> make(const std::string& className)
{
    return refCast<T>(perturbed(className));
}

// Follows the registry's registration order, so the lists, and the cycle of functions in
// addVariables, come out the same on every run.
template <class T>
std::vector<std::string> classesOf()
{
    std::vector<std::string> names;
    for (const std::string& name : CreatorRegistry::instance().registrationOrder())
        if (is<T>(name))
            names.push_back(name);
    return names;
}

// Eight keys at offset, offset + 0.5, up to offset + 3.5, with values 3*sin(i) and a different
// shape on each. With offset 1, the keys fall at 1.0, 1.5, and so on up to 4.5. Shape 9 at the
// last index is a value the system does not know.
Ref<Math::Envelope> keyedEnvelope(float offset)
{
    Ref<Math::Envelope> envelope = make<Math::Envelope>("Envelope");
    // Every shape, the Hermite aliases and one the system does not know.
    const int32_t shapes[] = {0, 1, 2, 3, 4, 5, 6, 9};
    for (int i = 0; i < 8; ++i) {
        std::unique_ptr<Math::EnvelopeKey> key(new Math::EnvelopeKey);
        key->time = static_cast<float>(i) * 0.5f + offset;
        key->value = std::sin(static_cast<float>(i)) * 3.0f;
        key->shape = shapes[i];
        key->tension = 0.1f * static_cast<float>(i);
        key->continuity = -0.2f;
        key->bias = 1.0f / 3.0f;
        key->params[2] = 0.125f;
        envelope->insertKey(std::move(key));
        // A key without a time, which stays between the keys around it.
        if (i == 3)
            envelope->insertKey(Math::EnvelopeKey::linear(5.0f, std::numeric_limits<float>::quiet_NaN()));
    }
    return envelope;
}

// Component i gets keyedEnvelope(i), so the keys of each component start one second later than
// those of the component before.
template <class VectorEnvelopeT, int N>
Ref<VectorEnvelopeT> vectorEnvelope(const std::string& className)
{
    Ref<VectorEnvelopeT> envelope = make<VectorEnvelopeT>(className);
    for (int i = 0; i < N; ++i)
        envelope->setComponent(i, keyedEnvelope(static_cast<float>(i)));
    return envelope;
}

// One variable of every class, with an envelope and a function on each
// component that can have them; functions cycle through every class.
void addVariables(Core::VariableMap& node)
{
    const std::vector<std::string> functions = classesOf<Core::Function>();
    size_t nextFunction = 0;
    // nextFunction is shared by every call, so successive calls walk through the function classes
    // and wrap around.
    auto function = [&]() { return make<Core::Function>(functions[nextFunction++ % functions.size()]); };
    for (const std::string& className : classesOf<Core::Variable>()) {
        Ref<Core::Variable> variable = make<Core::Variable>(className);
        variable->setName("My" + className);
        // A variable whose class none of these branches match is added with only its perturbed
        // fields.
        if (auto* integer = dynamic_cast<Core::IntegerVariable*>(variable.get())) {
            integer->setEnvelope(keyedEnvelope(0));
            integer->setFunction(function());
        } else if (auto* real = dynamic_cast<Core::FloatVariable*>(variable.get())) {
            real->setFunction(function()); // a function alone: presence bit 1 only
        } else if (auto* v2 = dynamic_cast<Core::Vector2Variable*>(variable.get())) {
            v2->setEnvelope(vectorEnvelope<Math::Vector2Envelope, 2>("Vector2Envelope"));
            // Only component 1 of the pair gets a function; component 0 keeps only its envelope.
            v2->setFunction(1, function());
        } else if (auto* v3 = dynamic_cast<Core::Vector3Variable*>(variable.get())) {
            v3->setEnvelope(vectorEnvelope<Math::Vector3Envelope, 3>("Vector3Envelope"));
            // Components 0 and 2 get functions, while component 1 keeps only its envelope.
            v3->setFunction(0, function());
            v3->setFunction(2, function());
        } else if (auto* v4 = dynamic_cast<Core::Vector4Variable*>(variable.get())) {
            v4->setEnvelope(vectorEnvelope<Math::Vector4Envelope, 4>("Vector4Envelope"));
            for (int i = 0; i < 4; ++i)
                v4->setFunction(i, function());
        }
        node.add(variable);
    }
}

// The data some controllers keep beside their variables: stored bevel and
// extrude items, morph vertex sets.
void addStoredData(SG::Controller& controller)
{
    if (auto* bevel = dynamic_cast<SG::BevelController*>(&controller)) {
        // Two bevel items with different ids and offsets, so both are stored and written as
        // separate items.
        bevel->keepItem(1, keyedEnvelope(0.5f), keyedEnvelope(1.0f), {0.5f, -1.0f, 2.0f});
        bevel->keepItem(7, keyedEnvelope(0.0f), keyedEnvelope(2.0f), {0, 0, 1});
    } else if (auto* extrude = dynamic_cast<SG::ExtrudeController*>(&controller)) {
        extrude->keepItem(3, keyedEnvelope(0.25f), {1.0f, 0.5f, -0.25f});
    } else if (auto* morph = dynamic_cast<SG::MorphController*>(&controller)) {
        // Two targets of three vertices each; the second target is offset by 0.5. For target 1,
        // vertex 2 gives f = 2.5, position (2.5, -2.5, 0.125), u = 0.625 and v = -1.5.
        for (int target = 0; target < 2; ++target) {
            std::vector<SG::MeshVertex> vertices(3);
            for (size_t i = 0; i < vertices.size(); ++i) {
                const float f = static_cast<float>(i) + static_cast<float>(target) * 0.5f;
                vertices[i].position = {f, -f, 0.125f};
                vertices[i].normal = {0, 1, 0};
                vertices[i].u = f * 0.25f;
                vertices[i].v = 1.0f - f;
            }
            morph->addTarget("target " + std::to_string(target), vertices);
        }
    }
}

// Links the inverse-kinematics nodes to one another by name: the
// controller lists the joint and the goal, the goal reaches from itself
// towards the joint.
void linkInverseKinematics(SG::Node& root)
{
    SG::IKController* solver = nullptr;
    Ref<SG::IKJoint> joint;
    Ref<SG::IKGoal> goal;
    // Looks only at direct children of root. If several of one kind are found, the last one found
    // is used.
    for (const Ref<Core::Node>& child : root.children()) {
        if (auto* found = dynamic_cast<SG::IKController*>(child.get()))
            solver = found;
        if (auto found = refCast<SG::IKJoint>(child))
            joint = found;
        if (auto found = refCast<SG::IKGoal>(child))
            goal = found;
    }
    // Returns without linking if any of the three kinds is absent.
    if (!solver || !joint || !goal)
        return;
    joint->setName("ik joint");
    goal->setName("ik goal");
    // The goal's target is the joint and its effector is the goal itself, matching the names set
    // just above, so both names resolve inside the tree.
    goal->setTargetName("ik joint");
    goal->setEffectorName("ik goal");
    solver->addJoint(joint);
    solver->addGoal(goal);
}

// memcpy reinterprets the bit pattern as a float without breaking aliasing rules; it is used to
// build NaNs from exact bit patterns.
float fromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

} // namespace

// If perturbing throws a std::exception, the partly changed object is released with its tree and a
// fresh, unperturbed object of the same class is returned instead. Exceptions of other types are
// not caught.
Ref<Core::Streamable> perturbed(const std::string& className)
{
    Ref<Core::Streamable> object = CreatorRegistry::instance().create(className);
    try {
        Perturber perturber;
        object->fields(perturber);
    } catch (const std::exception&) {
        Core::releaseTreeOf(object.get());
        object.reset();
        object = CreatorRegistry::instance().create(className);
    }
    return object;
}

// Serializes one object through the creator registry into a string, for byte-level comparisons.
std::string objectBytes(Core::Streamable& object)
{
    std::ostringstream out;
    CreatorRegistry::instance().writeObject(out, &object);
    return out.str();
}

// Registers every class first, so the class lists below cover everything that can be created.
std::string everyClassPackage()
{
    registerAllClasses();
    Ref<Core::QXCFormat> format(new Core::QXCFormat);

    // Plain resources, each class under a file-like name.
    for (const std::string& className : classesOf<Core::Resource>()) {
        // These three are added further down, after their registries or track have been filled.
        if (className == "RendResource" || className == "TrackResource" || className == "SceneResource")
            continue;
        Ref<Core::Resource> resource = make<Core::Resource>(className);
        resource->setName(className + ".bin");
        format->add(resource);
    }

    // Numbers and texts JSON has no plain form for.
    Ref<Core::Resource> odd(new Core::Resource);
    odd->setName("odd\xff\x01 name");
    const float specials[] = {-0.0f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(), fromBits(0x7fc00001u), fromBits(0xffc00000u),
                              std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max(), 0.1f,
                              16777217.0f, 1e-7f};
    for (float special : specials)
        odd->add(Ref<Core::Property>(new Core::FloatProperty("special", special)));
    // A text mixing characters that JSON must escape with raw non-ASCII bytes.
    odd->add(Ref<Core::Property>(new Core::StringProperty("text", "tab\tquote\"back\\slash\xc3\xa9\xed\xa0\x80")));
    odd->add(Ref<Core::Property>(new Core::IntegerProperty("lowest", std::numeric_limits<int32_t>::min())));
    // The data holds every byte value 0 to 255 in order.
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    odd->setData(all);
    format->add(odd);

    // The renderer set-up: every texture kind, one shader with every state.
    Rend::TextureRegistry::instance().clear();
    Rend::ShaderRegistry::instance().clear();
    for (const std::string& className : classesOf<Rend::Texture>())
        Rend::TextureRegistry::instance().add(make<Rend::Texture>(className));
    Ref<Rend::Shader> shader = make<Rend::Shader>("Shader");
    for (const std::string& className : classesOf<Rend::State>()) {
        Ref<Rend::State> state = make<Rend::State>(className);
        // A TextureState gets a TextureEnv object, since Perturber leaves object fields untouched.
        if (auto* texture = dynamic_cast<Rend::TextureState*>(state.get()))
            texture->environment = make<Rend::TextureEnv>("TextureEnv");
        shader->add(state);
    }
    Rend::ShaderRegistry::instance().add(shader);
    Rend::ShaderRegistry::instance().add(make<Rend::Shader>("Shader"));
    format->add(Ref<Core::Resource>(new Rend::RendResource));

    // The scenes: one node of every class, each carrying one controller of
    // every class, under a root; camera entries naming a node and nothing.
    SG::SceneRegistry::instance().clear();
    // Each node class gets a controller of each class, every controller carrying variables and its
    // stored data, plus one Group child. someNode ends up holding the name of the last node added.
    Ref<SG::Scene> scene = make<SG::Scene>("Scene");
    Ref<SG::Node> root = make<SG::Node>("Group");
    std::string someNode;
    for (const std::string& className : classesOf<SG::Node>()) {
        Ref<SG::Node> node = make<SG::Node>(className);
        for (const std::string& controllerClass : classesOf<SG::Controller>()) {
            Ref<SG::Controller> controller = make<SG::Controller>(controllerClass);
            addVariables(*controller);
            addStoredData(*controller);
            node->addController(controller);
        }
        node->addChild(make<SG::Node>("Group"));
        root->addChild(node);
        someNode = node->name();
    }
    linkInverseKinematics(*root);
    // One particle system linked to one emitter and one operator of every
    // class, and a name that finds nothing.
    Ref<SG::Particles> particles = make<SG::Particles>("Particles");
    particles->setName("particle system");
    for (const std::string& className : classesOf<SG::Node>()) {
        Ref<SG::Node> node = make<SG::Node>(className);
        node->setName("particle " + className);
        if (Ref<SG::ParticleEmitter> emitter = refCast<SG::ParticleEmitter>(node))
            particles->addEmitter(emitter);
        else if (Ref<SG::ParticleOperator> op = refCast<SG::ParticleOperator>(node))
            particles->addOperator(op);
        else
            continue;
        root->addChild(node);
    }
    // Linked but never added to the tree, so the particle system holds an operator that cannot be
    // found in the scene.
    particles->addOperator(make<SG::ParticleOperator>("RadialForce")); // never placed in the tree
    root->addChild(particles);
    scene->setRoot(root);
    // One camera entry names a real node at 2.5; the other names nothing and has a negative start.
    scene->addCamera(someNode, 2.5f);
    scene->addCamera("no such camera", -1.0f);
    SG::SceneRegistry::instance().add(scene);
    format->add(Ref<Core::Resource>(new SG::SceneResource));

    // The track: a sequence holding one effect of every class.
    Ref<EFX::TrackResource> trackResource(new EFX::TrackResource);
    trackResource->track = make<EFX::Track>("Track");
    // Effects of every class except Track and Sequence go under one Sequence, each with variables.
    // The track gets variables of its own too.
    Ref<EFX::Node> sequence = make<EFX::Node>("Sequence");
    trackResource->track->addChild(sequence);
    for (const std::string& className : classesOf<EFX::Node>()) {
        if (className == "Track" || className == "Sequence")
            continue;
        Ref<EFX::Node> effect = make<EFX::Node>(className);
        addVariables(*effect);
        sequence->addChild(effect);
    }
    addVariables(*trackResource->track);
    format->add(trackResource);

    std::ostringstream out;
    // The package is written while the registries are still full; they are then cleared so the
    // next build or test starts from empty registries.
    format->write(out);
    Rend::TextureRegistry::instance().clear();
    Rend::ShaderRegistry::instance().clear();
    SG::SceneRegistry::instance().clear();
    return out.str();
}

} // namespace ShowBuilder
