/*
 * Tests the class reference against the registry, the JSON reader, the draw-mode table and the
 * zorvo-dump tool. describeAll and describe produce one Class record per registered class, with
 * its family, its fields and its variables. The fixture rebuilds the creator registry for each
 * test, so the lists of described and registered classes can be compared directly. The tool tests
 * run zorvo-dump as a child process and check its status, standard output and standard error. The
 * last test fails whenever docs/reference.md differs from what the tool now prints.
 */
#include "RunTool.h"
#include "Tree.h"
#include "core/CreatorRegistry.h"
#include "efx/AllClasses.h"
#include "rend/Registries.h"
#include "tools/ClassReference.h"
#include "tools/JsonFields.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

using TestFiles::runTool;

namespace {

// An object type whose predicate returns true for every object, so readObject accepts any class at
// the top of the text.
const Core::ObjectType kAnyObject{"Core::Streamable", [](Core::Streamable*) { return true; }};

// Each test gets a fresh creator registry filled with every class, and leaves the texture, shader
// and creator registries empty for the next test.
class ClassReferenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Destroying the singleton first makes registration start from an empty registry, not add
        // to one left over by an earlier test.
        CreatorRegistry::destroyInstance();
        registerAllClasses();
    }
    void TearDown() override
    {
        // The texture and shader registries are cleared here, as well as the creator registry, so
        // that nothing made by this test is left for the next one.
        Rend::TextureRegistry::instance().clear();
        Rend::ShaderRegistry::instance().clear();
        CreatorRegistry::destroyInstance();
    }
};

// Linear search by exact name; returns a pointer into c.fields, or nullptr if no field has that
// name.
const ClassReference::Field* findField(const ClassReference::Class& c, const std::string& name)
{
    for (const auto& f : c.fields)
        if (f.name == name)
            return &f;
    return nullptr;
}

// The same search over c.variables; the pointer is valid only while c lives.
const ClassReference::Variable* findVariable(const ClassReference::Class& c, const std::string& name)
{
    for (const auto& v : c.variables)
        if (v.name == name)
            return &v;
    return nullptr;
}

} // namespace

// Every registered class is described once, in a family of its own kind,
// and the fields named are the keys the JSON reader takes: a text giving
// every plain field its described default reads without an error.
TEST_F(ClassReferenceTest, EveryClassIsDescribedUnderTheKeysTheReaderTakes)
{
    // Names are collected from the descriptions and from the registry, then sorted and compared at
    // the end; a class described twice or left out makes the two vectors differ.
    const std::vector<ClassReference::Class> all = ClassReference::describeAll();
    std::vector<std::string> described, registered = CreatorRegistry::instance().registrationOrder();
    for (const auto& c : all) {
        described.push_back(c.name);
        // "other" is the family id of a class placed in no real family.
        EXPECT_STRNE(c.family->id, "other") << c.name << " belongs to no family";
        Core::Json text{{"class", c.name}};
        for (const auto& f : c.fields) {
            // Only scalar-like fields get a value; objects, lists, variables and bytes have
            // defaults that would need more structure than a single field value.
            const bool plain = f.kind != ClassReference::FieldKind::Object &&
                               f.kind != ClassReference::FieldKind::ObjectList &&
                               f.kind != ClassReference::FieldKind::List &&
                               f.kind != ClassReference::FieldKind::Variables &&
                               f.kind != ClassReference::FieldKind::Bytes;
            // A name containing "[]" is a list item field such as "keys[].shape"; it names no
            // top-level key of the object, so it is skipped.
            if (plain && f.name.find("[]") == std::string::npos)
                text[f.name] = f.defaultValue;
        }
        // Only a name is checked here: a required object left out is another error.
        try {
            // Only the failure to throw, or an error naming an unknown field, matters; the object
            // read here is discarded when it goes out of scope.
            Tree<Core::Streamable> object(Core::JsonReader().readObject(text, kAnyObject, c.name));
        } catch (const Core::JsonError& error) {
            EXPECT_EQ(std::string(error.what()).find("unknown field"), std::string::npos)
                << error.what() << " in " << text.dump();
        }
    }
    // Sorting removes the difference between description order and registration order.
    std::sort(described.begin(), described.end());
    std::sort(registered.begin(), registered.end());
    EXPECT_EQ(described, registered);
}

// What the reference says of a few classes, each from a different source:
// declared variables with their flags, list item fields, enumeration names,
// the classes an object field accepts, the space of a family.
TEST_F(ClassReferenceTest, DescribesDeclaredVariablesAndFields)
{
    // ImageEffect is checked for its family, for the screen space given as text, and for two
    // declared variables with their kinds, defaults, flags and description.
    const ClassReference::Class image = ClassReference::describe("ImageEffect");
    EXPECT_STREQ(image.family->id, "overlay-effects");
    ASSERT_TRUE(image.family->space);
    // space is a C string that may be null, which the ASSERT above rules out before it is used
    // here.
    EXPECT_NE(std::string(image.family->space).find("640 x 480"), std::string::npos);
    const ClassReference::Variable* mode = findVariable(image, "DrawMode");
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->kind, "integer");
    EXPECT_EQ(mode->defaultValue, Core::Json(1));
    EXPECT_TRUE(mode->constant);
    EXPECT_TRUE(mode->rebuild); // exposed by the image effect
    EXPECT_FALSE(mode->hidden);
    const ClassReference::Variable* position = findVariable(image, "Position");
    ASSERT_TRUE(position);
    EXPECT_EQ(position->kind, "vector2");
    EXPECT_EQ(position->defaultValue, Core::Json::parse("[320, 240]"));
    EXPECT_EQ(position->description, "position");

    const ClassReference::Class blocks = ClassReference::describe("BlocksEffect");
    EXPECT_STREQ(blocks.family->id, "unit-effects");

    const ClassReference::Class envelope = ClassReference::describe("Envelope");
    EXPECT_FALSE(envelope.hasVariables);
    // A list item field is named with "[]" after the list's name; its enumeration names include
    // "tcb".
    const ClassReference::Field* shape = findField(envelope, "keys[].shape");
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->kind, ClassReference::FieldKind::Enum);
    EXPECT_NE(std::find(shape->names.begin(), shape->names.end(), "tcb"), shape->names.end());

    const ClassReference::Class scenes = ClassReference::describe("SceneResource");
    const ClassReference::Field* list = findField(scenes, "scenes");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->kind, ClassReference::FieldKind::ObjectList);
    // An object list field lists the classes it accepts, here only Scene.
    EXPECT_EQ(list->classes, std::vector<std::string>{"Scene"});
    const ClassReference::Field* magic = findField(scenes, "magic");
    ASSERT_TRUE(magic);
    EXPECT_EQ(magic->defaultValue, Core::Json("SCEN")); // what the class writes, not an empty tag

    const ClassReference::Class variable = ClassReference::describe("FloatVariable");
    const ClassReference::Field* function = findField(variable, "function"); // an optional field
    ASSERT_TRUE(function);
    EXPECT_NE(std::find(function->classes.begin(), function->classes.end(), "SinusFunction"),
              function->classes.end());

    // An unregistered name is a runtime_error, not an empty description.
    EXPECT_THROW(ClassReference::describe("NoSuchEffect"), std::runtime_error);
}

TEST_F(ClassReferenceTest, DrawingModesAreNamedByTheDrawModeDescription)
{
    // The table has 27 modes, indexed by mode number; index 12 is expected to have an empty name.
    const std::vector<ClassReference::DrawMode> modes = ClassReference::drawModes();
    ASSERT_EQ(modes.size(), 27u);
    EXPECT_EQ(modes[0].name, "src");
    EXPECT_EQ(modes[6].name, "screen");
    EXPECT_EQ(modes[11].name, "inv_subtractive");
    EXPECT_EQ(modes[12].name, "");
    // Blend text is "EQUATION; SOURCE, DESTINATION", the same form the GL test builds from the
    // live state.
    EXPECT_STREQ(modes[6].firstPass, "REVERSE_SUBTRACT; DST_COLOR, ONE");
}

TEST(ClassReferenceTool, ClassesDescribeAndErrors)
{
    // runTool returns the exit status, standard output and standard error of one run.
    const auto classes = runTool("zorvo-dump", "--classes");
    ASSERT_EQ(classes.status, 0) << classes.err;
    // Each line of --classes is tab-separated; the test looks for one complete line, including its
    // newline.
    EXPECT_NE(classes.out.find("tree\tTrack Sequence\n"), std::string::npos) << classes.out;

    const auto text = runTool("zorvo-dump", "--describe TextEffect");
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("TextEffect (overlay-effects: "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("space: 640 x 480 overlay"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("drawing modes of DrawMode"), std::string::npos) << text.out;

    const auto unknown = runTool("zorvo-dump", "--describe NoSuchEffect");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("zorvo-dump: no class \"NoSuchEffect\""), std::string::npos) << unknown.err;
    // A package path together with --classes is refused with status 1.
    const auto mixed = runTool("zorvo-dump", "show.qxz --classes");
    EXPECT_EQ(mixed.status, 1);
}

// docs/reference.md is what the code says now.
TEST(ClassReferenceTool, CommittedReferenceIsUpToDate)
{
    const auto generated = runTool("zorvo-dump", "--reference");
    ASSERT_EQ(generated.status, 0) << generated.err;
    // ZORVO_SOURCE_DIR comes from the build; binary mode keeps line endings as they are, so the
    // comparison is byte for byte.
    std::ifstream in(std::string(ZORVO_SOURCE_DIR) + "/docs/reference.md", std::ios::binary);
    std::stringstream committed;
    committed << in.rdbuf();
    // EXPECT_TRUE on the comparison keeps gtest from printing both documents in full when they
    // differ.
    EXPECT_TRUE(committed.str() == generated.out)
        << "docs/reference.md is out of date; regenerate it with: build/bin/zorvo-dump --reference > docs/reference.md";
}
