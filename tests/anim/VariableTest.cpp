/*
 * Tests the Variable classes: how an attached function merges with the stored value by its combine
 * mode, how an envelope overwrites the stored value, per-component functions on vectors, holders
 * of another kind, key shifting and scaling, owner rebuilds, and the binary form. The binary form
 * is the class name, name, description, three flag bytes and the value, then a u16 of presence
 * bits whose bit 0 marks an envelope and each following bit marks one component's function, each
 * followed in order by the object it marks. The fixture gives the file tests a fresh registry and
 * byte-level helpers.
 */
#include "core/BinaryStream.h"
#include "anim/CoreClasses.h"
#include "core/CreatorRegistry.h"
#include "anim/SEL.h"
#include "anim/Variable.h"
#include "math/MathClasses.h"
#include "math/PeriodicFunctions.h"
#include "TestFiles.h"
#include <gtest/gtest.h>
#include <sstream>
#include <string>

using namespace Core;

namespace {

// A function of fixed value.
struct FixedFunction : Function {
    // combineMode is set from the constructor, so one function type can exercise every mode.
    FixedFunction(float value, int32_t mode) : value(value) { combineMode = mode; }
    // Ignores the time and always returns the fixed value.
    float evaluate(float) override { return value; }
    float value;
};

// Records the resource calls a variable makes on its owner.
struct RecordingNode : Node {
    // Appends each call in order, so a test can check that destroy comes before create.
    void createResources() override { calls += "create "; }
    void destroyResources() override { calls += "destroy "; }
    std::string calls;
};

// Keys are given as value then time: the envelope goes linearly from v0 at t0 to v1 at t1.
Ref<Math::Envelope> linearEnvelope(float v0, float t0, float v1, float t1)
{
    Ref<Math::Envelope> envelope(new Math::Envelope);
    envelope->insertKey(Math::EnvelopeKey::linear(v0, t0));
    envelope->insertKey(Math::EnvelopeKey::linear(v1, t1));
    return envelope;
}

// Compiles text into a SEL with the given combine mode; a compile error throws.
Ref<Function> sel(const std::string& text, int32_t mode = kCombineAdd)
{
    Ref<SEL> function(new SEL);
    function->combineMode = mode;
    function->compile(text);
    return function;
}

class VariableFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreatorRegistry::destroyInstance();
        registerCoreClasses();
        Math::registerMathClasses();
    }
    void TearDown() override { CreatorRegistry::destroyInstance(); }

    // The bytes include the class name, as the registry writes it.
    static std::string objectBytes(Streamable* object)
    {
        std::ostringstream out;
        CreatorRegistry::instance().writeObject(out, object);
        return out.str();
    }
    // Reads the bytes back as a Variable and writes the copy again; both writes must match byte
    // for byte.
    static void expectRoundTrip(Streamable* object)
    {
        const std::string bytes = objectBytes(object);
        std::istringstream in(bytes);
        Ref<Variable> copy = CreatorRegistry::instance().readTyped<Variable>(in);
        ASSERT_TRUE(copy);
        EXPECT_EQ(TestFiles::hex(objectBytes(copy.get())), TestFiles::hex(bytes));
    }
    // Returns the message of a failed typed read, or "no error".
    static std::string readError(const std::string& bytes)
    {
        std::istringstream in(bytes);
        try {
            CreatorRegistry::instance().readTyped<Variable>(in);
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "no error";
    }
    // Class name and the base part of a variable body.
    static void writeHeader(std::ostream& out, const char* className)
    {
        Binary::writeString(out, className);
        Binary::writeString(out, "v");
        Binary::writeString(out, "");
        for (int i = 0; i < 3; ++i)
            Binary::writeU8(out, 0);
    }
};

} // namespace

TEST(Variable, FunctionMergesByItsCombineMode)
{
    const struct {
        int32_t mode;
        float expected;
    } cases[] = {{0, 2.5f}, {1, 1.5f}, {2, 1.0f}, {7, 2.0f}, {-1, 2.0f}};
    for (const auto& c : cases) {
        FloatVariable variable;
        variable.setValue(2.0f);
        variable.setFunction(Ref<Function>(new FixedFunction(0.5f, c.mode)));
        FloatValue out(-9.0f);
        variable.evaluate(0.0f, &out);
        EXPECT_EQ(out.value, c.expected) << c.mode;
        EXPECT_EQ(variable.value(), 2.0f); // the merged value is not stored
    }
}

TEST(Variable, EnvelopeReplacesTheStoredValue)
{
    IntegerVariable integer;
    integer.setValue(7);
    // At time 0.5 the envelope is halfway from -1 to 0, so -0.5. The integer variable gives -1 and
    // also keeps it as its stored value.
    integer.setEnvelope(linearEnvelope(-1.0f, 0.0f, 0.0f, 1.0f));
    IntegerValue out(5);
    integer.evaluate(0.5f, &out);
    EXPECT_EQ(out.value, -1);
    EXPECT_EQ(integer.value(), -1);

    IntegerVariable withFunction;
    withFunction.setValue(3);
    // The function merges into the integer: 3+0.7 gives 3, and 3-0.7 gives 2.
    withFunction.setFunction(Ref<Function>(new FixedFunction(0.7f, kCombineAdd)));
    withFunction.evaluate(0.0f, &out);
    EXPECT_EQ(out.value, 3);
    withFunction.setFunction(Ref<Function>(new FixedFunction(-0.7f, kCombineAdd)));
    withFunction.evaluate(0.0f, &out);
    EXPECT_EQ(out.value, 2);

    FloatVariable keyed;
    // The envelope goes from 0 to 10 over one second, so at 0.25 it gives 2.5, which also becomes
    // the stored value.
    keyed.setEnvelope(linearEnvelope(0.0f, 0.0f, 10.0f, 1.0f));
    FloatValue value;
    keyed.evaluate(0.25f, &value);
    EXPECT_EQ(value.value, 2.5f);
    EXPECT_EQ(keyed.value(), 2.5f);
}

TEST(Variable, VectorComponentsMergeTheirOwnFunctions)
{
    Vector4Variable variable;
    Vector4Value fallback;
    // A default 4-vector has w of 1.
    EXPECT_EQ(variable.value().w, 1.0f);
    variable.setValue(Vector4Value(1.0f, 2.0f, 3.0f, 4.0f));
    // Only z has a function, so only z changes: 3+0.5.
    variable.setFunction(2, Ref<Function>(new FixedFunction(0.5f, kCombineAdd)));
    Vector4Value out;
    variable.evaluate(0.0f, &out);
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(out.y, 2.0f);
    EXPECT_EQ(out.z, 3.5f);
    EXPECT_EQ(out.w, 4.0f);

    Vector2Variable keyed;
    Ref<Math::Vector2Envelope> envelope(new Math::Vector2Envelope);
    // The envelope keys only y, reaching 2 at time 0.5. x has an empty component and is stored as
    // 0, so multiplying it by time still gives 0.
    envelope->setComponent(1, linearEnvelope(0.0f, 0.0f, 4.0f, 1.0f));
    keyed.setValue(Vector2Value(9.0f, 9.0f));
    keyed.setEnvelope(envelope);
    keyed.setFunction(0, sel("time", kCombineMultiply));
    Vector2Value pair;
    keyed.evaluate(0.5f, &pair);
    EXPECT_EQ(pair.x, 0.0f); // the empty x envelope stores 0
    EXPECT_EQ(pair.y, 2.0f);
    EXPECT_EQ(keyed.value().y, 2.0f);
}

TEST(Variable, HoldersOfAnotherKindAreLeftAlone)
{
    FloatVariable number;
    number.setValue(2.0f);
    IntegerValue integer(5);
    // A FloatVariable leaves an IntegerValue as it is, and a null holder is accepted.
    number.evaluate(0.0f, &integer);
    EXPECT_EQ(integer.value, 5);
    number.evaluate(0.0f, nullptr);

    Vector3Variable vector;
    Vector4Value four(0.0f, 0.0f, 0.0f, 1.0f);
    // A 3-vector does not fill a 4-vector holder, so w keeps its 1.
    vector.evaluate(0.0f, &four);
    EXPECT_EQ(four.w, 1.0f);

    StringVariable text;
    text.setValue("hello");
    StringValue out("fallback");
    text.evaluate(1.0f, &out);
    EXPECT_EQ(out.value, "hello");
    // Shifting and scaling keys are called on a string variable that has no keys.
    text.shiftKeys(1.0f);
    text.scaleKeys(0.0f, 2.0f);
}

TEST(Variable, KeyEditsReachEveryEnvelope)
{
    FloatVariable scalar;
    scalar.shiftKeys(1.0f); // no envelope: nothing happens
    scalar.setEnvelope(linearEnvelope(0.0f, 1.0f, 1.0f, 2.0f));
    scalar.shiftKeys(1.0f);
    EXPECT_EQ(scalar.envelope()->key(0).time, 2.0f);
    // After the shift the keys are at 2 and 3. Scaling about 2 by 3 moves key 1 to 2 + (3 - 2) * 3
    // = 5.
    scalar.scaleKeys(2.0f, 3.0f);
    EXPECT_EQ(scalar.envelope()->key(1).time, 5.0f);

    Vector3Variable vector;
    vector.setEnvelope(Ref<Math::Vector3Envelope>(new Math::Vector3Envelope));
    vector.envelope()->setComponent(2, linearEnvelope(0.0f, 1.0f, 1.0f, 2.0f));
    // Only component z has keys, at 1 and 2; shifting by -1 moves key 1 to 1.
    vector.shiftKeys(-1.0f);
    EXPECT_EQ(vector.envelope()->component(2).key(1).time, 1.0f);
}

TEST(Variable, SetValueRebuildsTheOwnerOnlyWhenFlagged)
{
    Ref<RecordingNode> owner(new RecordingNode);
    FloatVariable variable;
    variable.setOwner(Ref<Node>(owner.get()));
    variable.setValue(1.0f);
    // Without the rebuild flag, setting a value calls nothing on the owner.
    EXPECT_EQ(owner->calls, "");

    variable.setRebuildFlag(true);
    variable.setValue(2.0f);
    // With the flag, the owner's resources are destroyed and then created.
    EXPECT_EQ(owner->calls, "destroy create ");

    variable.setOwner(Ref<Node>()); // a null owner keeps the old one
    EXPECT_EQ(variable.owner(), owner.get());
    owner->calls.clear();
    FloatValue out;
    variable.evaluate(0.0f, &out);
    // Evaluating never rebuilds, even with the flag set.
    EXPECT_EQ(owner->calls, "");

    Vector3Variable unowned;
    unowned.setRebuildFlag(true);
    // A flagged variable without an owner has no one to rebuild, and setValue must still return.
    unowned.setValue(Vector3Value(1.0f, 2.0f, 3.0f));
}

// Each class is round-tripped with a different mix of name, description, flags, envelope and
// functions.
TEST_F(VariableFiles, EveryClassRoundTripsByteForByte)
{
    IntegerVariable integer;
    integer.setName("Count");
    integer.setDescription("a count");
    integer.setValue(-3);
    integer.setConstantFlag(true);
    integer.setEnvelope(linearEnvelope(0.0f, 0.0f, 1.0f, 1.0f));
    expectRoundTrip(&integer);

    FloatVariable number;
    number.setValue(0.5f);
    number.setHiddenFlag(true);
    number.setFunction(Ref<Function>(new Math::SinusFunction));
    expectRoundTrip(&number);

    StringVariable text;
    text.setName("Text");
    text.setValue("hello");
    expectRoundTrip(&text);

    Vector2Variable two;
    two.setFunction(1, sel("time*2"));
    expectRoundTrip(&two);

    Vector3Variable three;
    three.setEnvelope(Ref<Math::Vector3Envelope>(new Math::Vector3Envelope));
    three.setFunction(0, Ref<Function>(new Math::TriangleFunction));
    three.setFunction(2, sel("1"));
    expectRoundTrip(&three);

    Vector4Variable four;
    four.setRebuildFlag(true);
    four.setValue(Vector4Value(1.0f, 2.0f, 3.0f, 4.0f));
    four.setEnvelope(Ref<Math::Vector4Envelope>(new Math::Vector4Envelope));
    for (int i = 0; i < 4; ++i)
        four.setFunction(i, sel("pi"));
    expectRoundTrip(&four);

    // Presence bits: the envelope and all four functions of a 4-vector.
    const std::string bytes = objectBytes(&four);
    // The offset counts the class name and its terminator, two empty strings of one byte each,
    // three flag bytes and four floats.
    const size_t bits = std::string("Vector4Variable").size() + 1 + 2 + 3 + 16; // class, name, description, flags, value
    // 0x1F is bit 0 for the envelope plus bits 1 to 4 for the functions of x, y, z and w; the u16
    // is little-endian, so the high byte is 0.
    EXPECT_EQ(static_cast<uint8_t>(bytes[bits]), 0x1F);
    EXPECT_EQ(static_cast<uint8_t>(bytes[bits + 1]), 0x00);
}

TEST_F(VariableFiles, PresenceBitsSelectTheObjectsThatFollow)
{
    // 0x0005 on a 2-vector: the envelope, then the function of y.
    std::ostringstream out;
    writeHeader(out, "Vector2Variable");
    Binary::writeF32(out, 1.0f);
    Binary::writeF32(out, 2.0f);
    // In 0x0005, bit 0 marks the envelope and bit 2 marks y's function. x's bit 1 is clear, so
    // function(0) stays empty.
    Binary::writeU16(out, 0x0005);
    Math::Vector2Envelope envelope;
    CreatorRegistry::instance().writeObject(out, &envelope);
    Ref<SEL> function(new SEL);
    function->compile("time");
    CreatorRegistry::instance().writeObject(out, function.get());
    std::istringstream in(out.str());
    Ref<Vector2Variable> variable = refCast<Vector2Variable>(CreatorRegistry::instance().readTyped<Variable>(in));
    ASSERT_TRUE(variable);
    EXPECT_TRUE(variable->envelope());
    EXPECT_FALSE(variable->function(0));
    ASSERT_TRUE(variable->function(1));
    Vector2Value value;
    variable->evaluate(3.0f, &value);
    EXPECT_EQ(value.x, 0.0f);
    // y's empty envelope component gives 0, and SEL "time" makes it 3 at time 3.
    EXPECT_EQ(value.y, 3.0f);
}

TEST_F(VariableFiles, WrongAttachedClassesGiveTheTypedReadError)
{
    std::ostringstream envelope;
    writeHeader(envelope, "FloatVariable");
    Binary::writeF32(envelope, 0.0f);
    // Bit 0 announces an envelope, but a Vector2Envelope is not a Math::Envelope, so the typed
    // read fails.
    Binary::writeU16(envelope, 0x0001);
    Binary::writeString(envelope, "Vector2Envelope");
    EXPECT_EQ(readError(envelope.str()), "unable to read class Math::Envelope but found class Core::Streamable *");

    std::ostringstream function;
    writeHeader(function, "Vector3Variable");
    for (int i = 0; i < 3; ++i)
        Binary::writeF32(function, 0.0f);
    // Bit 1 announces x's function, but an Envelope follows instead of a Function.
    Binary::writeU16(function, 0x0002);
    Binary::writeString(function, "Envelope");
    EXPECT_EQ(readError(function.str()), "unable to read class Core::Function but found class Core::Streamable *");

    // A missing object (the stream ends) is the same error.
    std::ostringstream missing;
    writeHeader(missing, "IntegerVariable");
    Binary::writeI32(missing, 0);
    Binary::writeU16(missing, 0x0002);
    // Bit 1 is set but the stream ends there, which gives the same typed error as a wrong class.
    EXPECT_EQ(readError(missing.str()), "unable to read class Core::Function but found class Core::Streamable *");
}
