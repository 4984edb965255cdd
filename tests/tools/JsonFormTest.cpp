/*
 * Tests the JSON form of objects: the writer, the reader and the file names the directory sink
 * chooses. The round-trip test writes every registered class as JSON text, reads it back and
 * compares the binary serialization before and after. The writer test checks key names, shape
 * names and variable keys, and the reader test checks how short variable entries take the
 * declaring class's defaults. The fixture rebuilds the creator registry for each test and clears
 * the texture and shader registries afterwards.
 */
#include "ShowBuilder.h"
#include "Tree.h"
#include "core/CreatorRegistry.h"
#include "tools/JsonFields.h"
#include "anim/Variable.h"
#include "efx/ImageEffect.h"
#include "efx/TrackResource.h"
#include "efx/AllClasses.h"
#include "rend/Registries.h"
#include "sg/Containers.h"
#include "sg/Scene.h"
#include <gtest/gtest.h>

namespace {

// Accepts every object, so readObject takes whatever class the text names at its top.
const Core::ObjectType kAnyObject{"Core::Streamable", [](Core::Streamable*) { return true; }};

// Each test starts from a freshly filled creator registry and leaves the texture, shader and
// creator registries empty.
class JsonForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreatorRegistry::destroyInstance();
        registerAllClasses();
    }
    void TearDown() override
    {
        Rend::TextureRegistry::instance().clear();
        Rend::ShaderRegistry::instance().clear();
        CreatorRegistry::destroyInstance();
    }
};

} // namespace

TEST_F(JsonForm, EveryRegisteredClassSurvivesTextAndBack)
{
    for (const std::string& name : CreatorRegistry::instance().registrationOrder()) {
        // perturbed gives each class an instance built by ShowBuilder, which is then written both
        // as bytes and as JSON.
        Tree<Core::Streamable> object = ShowBuilder::perturbed(name);
        if (auto* track = dynamic_cast<EFX::TrackResource*>(object.get()))
            track->track = Ref<EFX::Track>(new EFX::Track);
        if (auto* scene = dynamic_cast<SG::Scene*>(object.get()))
            scene->setRoot(Ref<SG::Node>(new SG::Group)); // a scene always has a tree
        const std::string bytes = ShowBuilder::objectBytes(*object);
        // The JSON is printed as text and parsed again, so what is read back is the text form, not
        // the writer's in-memory value.
        const Core::Json text = Core::Json::parse(Core::jsonText(Core::JsonWriter().writeObject(*object)));
        Tree<Core::Streamable> back = Core::JsonReader().readObject(text, kAnyObject, name);
        ASSERT_TRUE(back) << name;
        // Equal binary bytes show that every serialized field came back through the text.
        EXPECT_EQ(ShowBuilder::objectBytes(*back), bytes) << name;
    }
}

TEST_F(JsonForm, WriterUsesFieldNamesShapeNamesAndVariableKeys)
{
    Tree<EFX::ImageEffect> effect(new EFX::ImageEffect);
    Ref<Core::FloatVariable> angle(new Core::FloatVariable);
    Ref<Math::Envelope> envelope(new Math::Envelope);
    // Shapes 0 to 6 and 9; the writer names 0, 1, 3, 4 and 5 and writes 2, 6 and 9 as numbers.
    const int32_t shapes[] = {0, 1, 2, 3, 4, 5, 6, 9};
    for (int i = 0; i < 8; ++i) {
        std::unique_ptr<Math::EnvelopeKey> key(new Math::EnvelopeKey);
        key->time = static_cast<float>(i);
        key->shape = shapes[i];
        envelope->insertKey(std::move(key));
    }
    angle->setEnvelope(envelope);
    // Replaces the declared Angle with one that carries the envelope.
    effect->addVariable("Angle", angle, "rotation");
    effect->startTime = 0.1f;

    const Core::Json json = Core::JsonWriter().writeObject(*effect);
    EXPECT_EQ(json["class"], "ImageEffect");
    // The float 0.1f is written as 0.1, not as the longer decimal of its double value.
    EXPECT_EQ(json["startTime"].dump(), "0.1");
    // A declared variable is keyed by its name under "variables", with no "name" or "presence"
    // inside.
    EXPECT_FALSE(json["variables"]["Angle"].contains("name"));
    EXPECT_FALSE(json["variables"]["Angle"].contains("presence"));
    // Color was never set here, so it is written with its declared value.
    EXPECT_EQ(json["variables"]["Color"]["value"].dump(), "[1.0,1.0,1.0,1.0]");
    std::string shapeNames;
    for (const Core::Json& key : json["variables"]["Angle"]["envelope"]["keys"])
        shapeNames += key["shape"].dump() + " ";
    EXPECT_EQ(shapeNames, "\"tcb\" \"hermite\" 2 \"linear\" \"stepped\" \"bezier\" 6 9 ");
}

TEST_F(JsonForm, ShortVariablesTakeTheDeclaringClassDefaults)
{
    // Color is a bare array and Texture a bare string; Angle is an object without a class, and
    // Extra, which ImageEffect does not declare, names its class.
    const Core::Json json = Core::Json::parse(R"({
        "class": "ImageEffect",
        "variables": {
            "Color": [1, 0, 0, 0.5],
            "Texture": "logo.png",
            "Angle": {"value": 2, "hiddenFlag": 1},
            "Extra": {"class": "FloatVariable", "value": 3}
        }})");
    Tree<EFX::ImageEffect> effect = refCast<EFX::ImageEffect>(Core::JsonReader().readObject(json, kAnyObject, ""));
    ASSERT_TRUE(effect);
    Tree<EFX::ImageEffect> defaults(new EFX::ImageEffect);

    auto color = refCast<Core::Vector4Variable>(effect->getVariable("Color"));
    ASSERT_TRUE(color);
    // Description and flags not given in the text come from the variable ImageEffect declares.
    EXPECT_EQ(color->description(), defaults->getVariable("Color")->description());
    EXPECT_EQ(color->constantFlag(), defaults->getVariable("Color")->constantFlag());
    EXPECT_EQ(color->value().x, 1.0f);
    EXPECT_EQ(color->value().w, 0.5f);

    auto texture = refCast<Core::StringVariable>(effect->getVariable("Texture"));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->value(), "logo.png");
    EXPECT_EQ(texture->description(), defaults->getVariable("Texture")->description());
    EXPECT_EQ(texture->rebuildFlag(), defaults->getVariable("Texture")->rebuildFlag());

    auto angle = refCast<Core::FloatVariable>(effect->getVariable("Angle"));
    ASSERT_TRUE(angle);
    EXPECT_EQ(angle->value(), 2.0f);
    // Only the flag set in the text changes; the description still comes from the declaration.
    EXPECT_TRUE(angle->hiddenFlag());
    EXPECT_EQ(angle->description(), defaults->getVariable("Angle")->description());

    auto extra = refCast<Core::FloatVariable>(effect->getVariable("Extra"));
    ASSERT_TRUE(extra);
    // A variable not declared by the class is added under its key as its name.
    EXPECT_EQ(extra->name(), "Extra");
    EXPECT_EQ(extra->value(), 3.0f);

    // Variables the text leaves out keep their declared defaults, and the
    // declared ones are the only variables besides "Extra".
    EXPECT_EQ(effect->variables().size(), defaults->variables().size() + 1);
    // DrawMode is absent from the text, so its serialized bytes must equal a fresh effect's.
    EXPECT_EQ(ShowBuilder::objectBytes(*effect->getVariable("DrawMode")),
              ShowBuilder::objectBytes(*defaults->getVariable("DrawMode")));
}

TEST(SafeFileNames, StayInsideTheDirectory)
{
    struct Case { const char* hint; const char* name; };
    // Slashes, ".." parts and bytes outside plain text become '_', a leading dot is dropped, and
    // "", ".." and "///" all lead to names starting "data".
    const Case cases[] = {
        {"logo.png", "logo.png"},
        {"../x", "_x"},
        {"/etc/passwd", "_etc_passwd"},
        {"..", "data"},
        {"", "data"},
        {".hidden", "hidden"},
        {"a/../../b", "a_.._.._b"},
        {"odd\xff\x01 name", "odd___name"},
        {"///", "data___"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Core::DirectorySink::safeFileName(c.hint), c.name) << c.hint;
    // A 304-character hint is cut to 100 characters.
    EXPECT_EQ(Core::DirectorySink::safeFileName(std::string(300, 'a') + ".png").size(), 100u);
}
