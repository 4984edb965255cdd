#include "anim/DeclareVariable.h"
#include "efx/Effect.h"
#include "efx/LimitNotice.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// An effect that notes the "Angle" it evaluates at each draw.
struct AngleEffect : EFX::Effect {
    AngleEffect() { angleVar_ = Core::declareVariable<Core::FloatVariable>(*this, "Angle", "rotation", 30.0f); }
    void createResources() override {}
    void destroyResources() override {}
    void draw(Rend::Renderer*, float time) override
    {
        Core::FloatValue angle(30.0f);
        angleVar_.evaluate(time, &angle);
        drawn.push_back(angle.value);
    }
    Core::VariableHandle<Core::FloatValue> angleVar_;
    std::vector<float> drawn;
};

class EffectVariables : public ::testing::Test {
protected:
    void SetUp() override
    {
        EFX::setLimitSink([this](const EFX::Node& node, const std::string& what) {
            told.push_back(EFX::describeLimit("track.efx", node, what));
        });
        effect->setName("spin");
    }
    void TearDown() override
    {
        EFX::setLimitSink(nullptr);
        effect->releaseTree(); // its variables hold it
    }

    Ref<AngleEffect> effect{new AngleEffect};
    std::vector<std::string> told;
};

} // namespace

// A file giving the declared variable an envelope is what the effect draws.
TEST_F(EffectVariables, DrawsTheEnvelopeOfTheVariableTheFileGave)
{
    Ref<Math::Envelope> envelope(new Math::Envelope);
    envelope->insertKey(Math::EnvelopeKey::linear(0.0f, 0.0f));
    envelope->insertKey(Math::EnvelopeKey::linear(90.0f, 1.0f));
    Ref<Core::FloatVariable> keyed(new Core::FloatVariable);
    keyed->setName("Angle");
    keyed->setEnvelope(envelope);
    effect->add(keyed);
    effect->drawTree(nullptr, 0.5f);
    effect->drawTree(nullptr, 1.0f);
    EXPECT_EQ((std::vector<float>{45.0f, 90.0f}), effect->drawn);
    EXPECT_TRUE(told.empty());
}

// A variable of another kind keeps the effect's default and is told once.
TEST_F(EffectVariables, AVariableOfAnotherKindIsToldOnce)
{
    Ref<Core::StringVariable> wrong(new Core::StringVariable);
    wrong->setName("Angle");
    wrong->setValue("ninety");
    effect->add(wrong);
    for (int i = 0; i < 3; ++i)
        effect->drawTree(nullptr, float(i));
    EXPECT_EQ((std::vector<float>{30.0f, 30.0f, 30.0f}), effect->drawn);
    // (A class the registry does not know has no class name.)
    EXPECT_EQ(std::vector<std::string>{"track.efx: spin : variable \"Angle\" is a string but the effect reads a "
                                       "float; its default is used"},
              told);
}
