// Registration, declared variables and stored form of the render-target,
// copy, blur and shader post-processing effects.
#include "PostProcessFixture.h"
#include "TestFiles.h"
#include "Tree.h"
#include "anim/CoreClasses.h"
#include "anim/Variable.h"
#include "efx/BlurEffects.h"
#include "efx/CopyTextureEffect.h"
#include "efx/EFXClasses.h"
#include "efx/RenderTargetEffect.h"
#include "efx/SeparableFilterEffects.h"
#include "efx/ShaderEffects.h"
#include "math/MathClasses.h"
#include <gtest/gtest.h>
#include <sstream>
#include <typeinfo>

namespace {

// Each test starts from a fresh registry with the core, math and EFX classes registered in that
// order, and TearDown destroys it again so the next test starts from the same state.
struct PostProcessClasses : ::testing::Test {
    void SetUp() override
    {
        // Destroying first means create and readObject in these tests see only the classes
        // registered on the next three lines.
        CreatorRegistry::destroyInstance();
        Core::registerCoreClasses();
        Math::registerMathClasses();
        EFX::registerEFXClasses();
    }
    void TearDown() override { CreatorRegistry::destroyInstance(); }
};

// One declared variable: name, stored description, flags as
// "c" constant, "r" rebuild, "h" hidden.
struct Declared {
    // The name is the key passed to getVariable, so it must match the declared name exactly,
    // spaces included, as in "Displacement Map".
    const char* name;
    const char* description;
    const char* flags;
};

// showsDrawMode picks the flags expected of DrawMode: "cr" when true and "ch" when false; the
// expected variable count is the size of variables plus one for DrawMode.
struct ClassCase {
    const char* name;
    const std::type_info& type;
    std::vector<Declared> variables; // besides a hidden, constant "DrawMode"
    bool showsDrawMode;
};

// Every class is expected to describe DrawMode with exactly this text, so one string serves all
// thirteen cases.
const char* kDrawMode = "drawing mode(src, src_over, dst_over, src_in, dst_in, multiply, screen, darken, lighten, "
                        "additive, subtractive, inv_subtractive)";

// The source and destination pair shared by the blur and glow classes, placed ahead of each
// class's own variables by with().
const std::vector<Declared> kBlurTextures = {{"Source", "texture", "cr"}, {"Destination", "internal texture", "cr"}};

// The list is taken by value, so kBlurTextures itself is never changed; for example kBlurTextures
// with Radius gives a new list of three entries.
std::vector<Declared> with(std::vector<Declared> list, const std::vector<Declared>& more)
{
    list.insert(list.end(), more.begin(), more.end());
    return list;
}

// Built on first call rather than at namespace scope, so kBlurTextures is already constructed when
// with() copies it, and both table-driven tests share the one table.
const std::vector<ClassCase>& classCases()
{
    static const std::vector<ClassCase> cases = {
        {"RenderTargetEffect", typeid(EFX::RenderTargetEffect),
         {{"Color", "RGBA Color", ""}, {"Accum", "RGBA Accumulation color", ""}, {"Depth", "Depth clear value", ""},
          {"Stencil", "Stencil clear value", ""}, {"ClearMask", "Buffer clear mask", ""},
          {"RenderTarget", "render target", "cr"}},
         false},
        {"BoxBlurEffect", typeid(EFX::BoxBlurEffect),
         with(kBlurTextures, {{"Radius", "blur radius (in pixels)", ""}}), false},
        {"CopyTextureEffect", typeid(EFX::CopyTextureEffect),
         {{"Position", "position", ""}, {"Destination", "internal texture", "cr"}}, false},
        {"RadialBlurEffect", typeid(EFX::RadialBlurEffect),
         with(kBlurTextures,
              {{"Radius", "blur radius (in pixels)", ""}, {"Center", "position", ""}, {"Origin", "position", ""}}),
         false},
        {"SpiralBlurEffect", typeid(EFX::SpiralBlurEffect),
         with(kBlurTextures, {{"Radius", "blur radius (in pixels)", ""}, {"Center", "position", ""},
                              {"Origin", "position", ""}, {"Twist", "rotation angle", ""}}),
         false},
        {"BlurEffect", typeid(EFX::BlurEffect),
         with(kBlurTextures, {{"Factor", "factor", ""}, {"Iterations", "iterations", "c"}}), false},
        {"GlowEffect", typeid(EFX::GlowEffect),
         with(kBlurTextures, {{"Multiply", "multiply", ""}, {"Factor", "factor", ""},
                              {"Iterations", "iterations", "c"}, {"Color", "color", "c"}}),
         false},
        {"DisplacementEffect", typeid(EFX::DisplacementEffect),
         {{"Displacement Map", "texture", "cr"}, {"Texture", "texture", "cr"},
          {"Displacement Scale", "displacement scale", ""}, {"Color", "color", ""}, {"Width", "width", ""},
          {"Height", "height", ""}},
         true},
        {"TonemappingEffect", typeid(EFX::TonemappingEffect),
         {{"Texture", "texture", "cr"}, {"Color", "color", ""}}, true},
        {"PixelateEffect", typeid(EFX::PixelateEffect),
         {{"Texture", "texture", "cr"}, {"Color", "color", ""}, {"PixelateSize", "pixelate size (1..256)", ""}},
         true},
        {"PosterizeEffect", typeid(EFX::PosterizeEffect),
         {{"Texture", "texture", "cr"}, {"Color", "color", ""}, {"PosterizeLevel", "posterize leve", ""}}, true},
        {"FilterEffect", typeid(EFX::FilterEffect),
         {{"Texture", "texture", "cr"}, {"Filter", "program", "cr"}, {"Color", "color", ""},
          {"Width", "texture width", ""}, {"Height", "texture height", ""}},
         true},
        {"BlendEffect", typeid(EFX::BlendEffect),
         {{"Color", "color", ""}, {"Base", "texture", "cr"}, {"Decal", "texture", "cr"}, {"Blender", "program", "cr"}},
         true},
    };
    return cases;
}

// Letters are always appended in the order c, r, h, so a constant rebuild variable yields "cr", a
// constant hidden one "ch", and a variable with no flags the empty string.
std::string flagsOf(const Core::Variable& variable)
{
    std::string flags;
    if (variable.constantFlag())
        flags += "c";
    if (variable.rebuildFlag())
        flags += "r";
    if (variable.hiddenFlag())
        flags += "h";
    return flags;
}

// Serialises the object through the registry into a string, so two writings can be compared byte
// for byte.
std::string written(Core::Streamable& object)
{
    std::ostringstream out;
    CreatorRegistry::instance().writeObject(out, &object);
    return out.str();
}

} // namespace

// Each registered name must create an object of exactly the listed class, declaring the listed
// variables with their descriptions and flags.
TEST_F(PostProcessClasses, RegisteredNamesMakeTheirClassesWithTheirVariables)
{
    for (const ClassCase& c : classCases()) {
        SCOPED_TRACE(c.name);
        Tree<Core::Streamable> object = CreatorRegistry::instance().create(c.name);
        ASSERT_TRUE(object);
        const Core::Streamable& created = *object;
        // typeid on a polymorphic reference gives the dynamic type, so equality rejects a subclass
        // as well as an unrelated class.
        EXPECT_TRUE(typeid(created) == c.type);
        auto* effect = dynamic_cast<EFX::Effect*>(object.get());
        ASSERT_NE(effect, nullptr);

        // An exact count also fails if a class declares a variable that the table leaves out, not
        // only if one is missing.
        EXPECT_EQ(effect->variables().size(), c.variables.size() + 1);
        for (const Declared& declared : c.variables) {
            Ref<Core::Variable> variable = effect->getVariable(declared.name);
            ASSERT_TRUE(variable) << declared.name;
            EXPECT_EQ(variable->description(), declared.description) << declared.name;
            EXPECT_EQ(flagsOf(*variable), declared.flags) << declared.name;
        }
        // DrawMode is checked apart from the table because every class has it, with only its flags
        // differing.
        Ref<Core::Variable> mode = effect->getVariable("DrawMode");
        ASSERT_TRUE(mode);
        EXPECT_EQ(mode->description(), kDrawMode);
        EXPECT_EQ(flagsOf(*mode), c.showsDrawMode ? "cr" : "ch");
    }
}

// Each default is read by evaluating the variable at time 0 into a value object of the matching
// kind.
TEST_F(PostProcessClasses, DefaultsAsDeclared)
{
    Tree<EFX::RenderTargetEffect> target(new EFX::RenderTargetEffect);
    Core::IntegerValue mask;
    Core::StringValue name;
    target->evaluate("ClearMask", 0, &mask);
    target->evaluate("RenderTarget", 0, &name);
    EXPECT_EQ(mask.value, 2);
    EXPECT_EQ(name.value, "screen");
    EXPECT_EQ(target->targetName(), "screen");

    Tree<EFX::SpiralBlurEffect> spiral(new EFX::SpiralBlurEffect);
    Core::Vector2Value origin;
    Core::IntegerValue radius;
    spiral->evaluate("Origin", 0, &origin);
    spiral->evaluate("Radius", 0, &radius);
    EXPECT_EQ(origin.x, 0.49f);
    EXPECT_EQ(radius.value, 8);

    Tree<EFX::GlowEffect> glow(new EFX::GlowEffect);
    // Starting the colour at all ones shows that the zero alpha came from evaluate, not from the
    // value's own initial state.
    Core::Vector4Value color(1, 1, 1, 1);
    glow->evaluate("Color", 0, &color);
    EXPECT_EQ(color.w, 0.0f);

    Tree<EFX::PixelateEffect> pixelate(new EFX::PixelateEffect);
    Core::FloatValue size;
    pixelate->evaluate("PixelateSize", 0, &size);
    EXPECT_EQ(size.value, 32.0f);
    Tree<EFX::DisplacementEffect> displacement(new EFX::DisplacementEffect);
    Core::FloatValue width;
    displacement->evaluate("Width", 0, &width);
    EXPECT_EQ(width.value, 640.0f);
}

// Each object is written, read back and written again; matching bytes show that reading restores
// everything writing records, including name, times and one changed variable.
TEST_F(PostProcessClasses, EveryClassRoundTripsByteForByte)
{
    for (const ClassCase& c : classCases()) {
        SCOPED_TRACE(c.name);
        Tree<Core::Streamable> object = CreatorRegistry::instance().create(c.name);
        auto* effect = dynamic_cast<EFX::Effect*>(object.get());
        effect->setName(std::string("my ") + c.name);
        effect->startTime = 1.5f;
        effect->endTime = 7.25f;
        // Change the first declared variable so stored values are exercised.
        Ref<Core::Variable> first = effect->getVariable(c.variables.front().name);
        if (auto* text = dynamic_cast<Core::StringVariable*>(first.get()))
            text->setValue(std::string("stored name"));
        else if (auto* vector = dynamic_cast<Core::Vector4Variable*>(first.get()))
            vector->setValue(Core::Vector4Value(0.25f, 0.5f, 0.75f, 1));
        else if (auto* number = dynamic_cast<Core::IntegerVariable*>(first.get()))
            number->setValue(3);
        else if (auto* vector2 = dynamic_cast<Core::Vector2Variable*>(first.get()))
            vector2->setValue(Core::Vector2Value(1, 2));
        // The first writing is taken after every change above, so the changed values are part of
        // the bytes compared.
        const std::string bytes = written(*object);

        std::istringstream in(bytes);
        Tree<Core::Streamable> back = CreatorRegistry::instance().readObject(in);
        ASSERT_TRUE(back);
        const Core::Streamable& read = *back;
        EXPECT_TRUE(typeid(read) == c.type);
        // Both writings go through written(), so any difference comes from what readObject
        // restored, not from how the bytes were produced.
        EXPECT_EQ(TestFiles::hex(written(*back)), TestFiles::hex(bytes));
    }
}
