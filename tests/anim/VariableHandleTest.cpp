#include "anim/DeclareVariable.h"
#include "math/Envelope.h"
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Core;

namespace {

// A map that keeps what its handles tell it about kinds.
struct NoticingMap : VariableMap {
    void variableMismatch(const Variable& found, const char* kind) override
    {
        told.push_back(found.name() + ": " + found.kind() + " for " + kind);
    }
    std::vector<std::string> told;
};

Ref<Vector4Variable> keyedColor()
{
    Ref<Math::Vector4Envelope> envelope(new Math::Vector4Envelope);
    for (int i = 0; i < 4; ++i) {
        Ref<Math::Envelope> component(new Math::Envelope);
        component->insertKey(Math::EnvelopeKey::linear(0.0f, 0.0f));
        component->insertKey(Math::EnvelopeKey::linear(1.0f / float(i + 1), 2.0f));
        envelope->setComponent(i, component);
    }
    Ref<Vector4Variable> variable(new Vector4Variable);
    variable->setName("Color");
    variable->setEnvelope(envelope);
    return variable;
}

} // namespace

// What a handle gives is what the map's evaluate by name gives, for the
// declared variable and for the one a read put in its place.
TEST(VariableHandle, FollowsTheVariableThatReplacedTheDeclaredOne)
{
    NoticingMap map;
    const VariableHandle<Vector4Value> color =
        declareVariable<Vector4Variable>(map, "Color", "color", Vector4Value(0.2f, 0.4f, 0.6f, 0.8f));
    Vector4Value held;
    color.evaluate(1.0f, &held);
    EXPECT_EQ(0.4f, held.y);

    map.add(keyedColor());
    for (float t : {0.5f, 1.0f, 1.7f}) {
        Vector4Value byHandle(-1, -1, -1, -1), byName(-1, -1, -1, -1);
        color.evaluate(t, &byHandle);
        map.evaluate("Color", t, &byName);
        EXPECT_EQ(0, std::memcmp(&byName.x, &byHandle.x, 4 * sizeof(float))) << "at " << t;
        EXPECT_NE(0.4f, byHandle.y);
    }
    EXPECT_EQ(map.getVariable("Color").get(), color.variable());
    EXPECT_TRUE(map.told.empty());
}

// A variable of another kind under the declared name leaves the holder as
// it was, as evaluating by name does, and the map hears of it once, when
// the handle resolves it, not at every evaluation.
TEST(VariableHandle, TellsAKindMismatchOnceAndKeepsTheHoldersValue)
{
    NoticingMap map;
    const VariableHandle<FloatValue> angle = declareVariable<FloatVariable>(map, "Angle", "rotation", 30.0f);
    Ref<IntegerVariable> wrong(new IntegerVariable);
    wrong->setName("Angle");
    wrong->setValue(7);
    map.add(wrong);
    for (int i = 0; i < 3; ++i) {
        FloatValue held(30.0f);
        angle.evaluate(float(i), &held);
        EXPECT_EQ(30.0f, held.value);
    }
    EXPECT_EQ(std::vector<std::string>{"Angle: integer for float"}, map.told);

    // A float put back is followed, and nothing more is told.
    Ref<FloatVariable> right(new FloatVariable);
    right->setName("Angle");
    right->setValue(45.0f);
    map.add(right);
    FloatValue held(30.0f);
    angle.evaluate(0.0f, &held);
    EXPECT_EQ(45.0f, held.value);
    EXPECT_EQ(1u, map.told.size());
}
