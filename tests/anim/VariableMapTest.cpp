/*
 * Tests VariableMap: replacing variables by name, passing the map's owner and descriptions on to
 * added variables, leaving the caller's holder alone for absent names, and the stored form. The
 * stored form is a count followed by registry-written variables in name order. A fixture gives the
 * file tests a fresh registry with the core and math classes. CountingNode records any rebuild
 * calls that variables make on the owner.
 */
#include "core/BinaryStream.h"
#include "anim/CoreClasses.h"
#include "core/CreatorRegistry.h"
#include "anim/VariableMap.h"
#include "math/MathClasses.h"
#include "TestFiles.h"
#include <gtest/gtest.h>
#include <sstream>

using namespace Core;

namespace {

// Counts resource calls so a test can tell whether a value change rebuilt the owner.
struct CountingNode : Node {
    void createResources() override { ++creates; }
    void destroyResources() override { ++destroys; }
    int creates = 0;
    int destroys = 0;
};

// Returns a named FloatVariable holding value, typed as the base class for the map's add.
Ref<Variable> floatVariable(const std::string& name, float value)
{
    Ref<FloatVariable> variable(new FloatVariable);
    variable->setName(name);
    variable->setValue(value);
    return variable;
}

// The fallback of -1 comes back unchanged when the name is absent or its variable does not fill a
// FloatValue.
float floatOf(const VariableMap& map, const std::string& name, float fallback = -1.0f)
{
    FloatValue out(fallback);
    map.evaluate(name, 0.0f, &out);
    return out.value;
}

std::string bodyOf(VariableMap& map)
{
    std::ostringstream out;
    map.write(out);
    return out.str();
}

// Each file test starts from a fresh registry holding the core and math creators. TearDown
// destroys it so the creators do not leak into other tests.
class VariableMapFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreatorRegistry::destroyInstance();
        registerCoreClasses();
        Math::registerMathClasses();
    }
    void TearDown() override { CreatorRegistry::destroyInstance(); }
};

} // namespace

TEST(VariableMap, AddReplacesByNameAndTakesTheOwner)
{
    VariableMap map;
    Ref<Variable> early = floatVariable("Early", 1.0f);
    map.add(early);
    // A null variable is not added; the count at the end is 2, Early and Scale.
    map.add(Ref<Variable>());
    Ref<CountingNode> owner(new CountingNode);
    map.setOwner(Ref<Node>(owner.get()));
    // A null owner does not clear the one already set.
    map.setOwner(Ref<Node>());
    EXPECT_EQ(map.owner(), owner.get());
    EXPECT_EQ(early->owner(), nullptr); // added before the owner was set

    map.addVariable("Scale", Ref<Variable>(new FloatVariable), "uniform scale");
    Ref<Variable> scale = map.getVariable("Scale");
    ASSERT_TRUE(scale);
    EXPECT_EQ(scale->description(), "uniform scale");
    EXPECT_EQ(scale->owner(), owner.get());

    // Adding under an existing name replaces the variable, so the count stays at 2.
    map.add(floatVariable("Scale", 4.0f));
    EXPECT_NE(map.getVariable("Scale"), scale);
    EXPECT_EQ(floatOf(map, "Scale"), 4.0f);
    EXPECT_EQ(map.variables().size(), 2u);
    EXPECT_FALSE(map.getVariable("scale")); // names are case-sensitive
}

TEST(VariableMap, AbsentNamesLeaveTheFallback)
{
    VariableMap map;
    // The name is absent, so both components keep the caller's values.
    Vector4Value color(0.0f, 0.0f, 0.0f, 1.0f);
    map.evaluate("Color", 3.0f, &color);
    EXPECT_EQ(color.x, 0.0f);
    EXPECT_EQ(color.w, 1.0f);
}

TEST(VariableMap, DeclaringWithARebuildFlagNotifiesOnlyOnLaterChanges)
{
    Ref<CountingNode> owner(new CountingNode);
    VariableMap map;
    map.setOwner(Ref<Node>(owner.get()));
    map.addVariable("Resolution", Ref<Variable>(new IntegerVariable), "mesh resolution");
    Ref<IntegerVariable> resolution = refCast<IntegerVariable>(map.getVariable("Resolution"));
    // The value is set before the rebuild flag, so no rebuild is expected yet. Only the change to
    // 32 destroys and then recreates the owner's resources, once each.
    resolution->setValue(16);
    resolution->setRebuildFlag(true);
    EXPECT_EQ(owner->creates, 0);
    resolution->setValue(32);
    EXPECT_EQ(owner->destroys, 1);
    EXPECT_EQ(owner->creates, 1);
}

TEST_F(VariableMapFiles, WritesInNameOrderAndReadsBack)
{
    VariableMap map;
    map.add(floatVariable("b", 2.0f));
    map.add(floatVariable("a", 1.0f));
    const std::string bytes = bodyOf(map);
    // The count 2 leads as a little-endian i32. "a" is written before "b" although it was added
    // second.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x02\x00\x00\x00", 4));
    EXPECT_LT(bytes.find(std::string("FloatVariable\0a\0", 16)), bytes.find(std::string("FloatVariable\0b\0", 16)));

    std::istringstream in(bytes);
    VariableMap copy;
    copy.read(in);
    EXPECT_EQ(floatOf(copy, "a"), 1.0f);
    EXPECT_EQ(floatOf(copy, "b"), 2.0f);
    // Reading and rewriting gives the same bytes.
    EXPECT_EQ(TestFiles::hex(bodyOf(copy)), TestFiles::hex(bytes));
}

TEST_F(VariableMapFiles, StoredVariablesReplaceDefaultsAndTheLastDuplicateWins)
{
    std::ostringstream out;
    // The stream holds two Color entries. The later one (2.0) must win over both the first and the
    // default 9.0, while Angle is absent from the stream and keeps 5.0.
    Binary::writeI32(out, 2);
    Ref<Variable> first = floatVariable("Color", 1.0f);
    Ref<Variable> second = floatVariable("Color", 2.0f);
    CreatorRegistry::instance().writeObject(out, first.get());
    CreatorRegistry::instance().writeObject(out, second.get());

    Ref<CountingNode> owner(new CountingNode);
    VariableMap map;
    map.setOwner(Ref<Node>(owner.get()));
    map.add(floatVariable("Color", 9.0f));
    map.add(floatVariable("Angle", 5.0f));
    map.getVariable("Color")->setRebuildFlag(true);
    std::istringstream in(out.str());
    map.read(in);
    EXPECT_EQ(floatOf(map, "Color"), 2.0f);
    EXPECT_EQ(floatOf(map, "Angle"), 5.0f);
    EXPECT_EQ(map.getVariable("Color")->owner(), owner.get());
    // Color was flagged for rebuild, yet replacing it by reading makes no create or destroy call.
    EXPECT_EQ(owner->creates + owner->destroys, 0); // reading notifies nobody
}

TEST_F(VariableMapFiles, BadCountsAndClassesAreHandled)
{
    std::ostringstream negative;
    Binary::writeI32(negative, -5);
    std::istringstream negativeIn(negative.str());
    VariableMap empty;
    // A negative count reads nothing and leaves the map empty.
    empty.read(negativeIn);
    EXPECT_TRUE(empty.variables().empty());

    std::ostringstream wrong;
    Binary::writeI32(wrong, 1);
    // The class "Envelope" is not a Variable, so the typed read fails with the registry's message.
    Binary::writeString(wrong, "Envelope");
    std::istringstream wrongIn(wrong.str());
    VariableMap map;
    try {
        map.read(wrongIn);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "unable to read class Core::Variable but found class Core::Streamable *");
    }

    // A count far beyond the stream: the variables present, then an error, no hang.
    std::ostringstream huge;
    // The count claims far more entries than the stream holds. Whether the read then throws is not
    // checked; only that "One" was kept.
    Binary::writeI32(huge, 0x7fffffff);
    Ref<Variable> one = floatVariable("One", 1.0f);
    CreatorRegistry::instance().writeObject(huge, one.get());
    std::istringstream hugeIn(huge.str());
    VariableMap partial;
    try {
        partial.read(hugeIn);
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(floatOf(partial, "One"), 1.0f);
}
