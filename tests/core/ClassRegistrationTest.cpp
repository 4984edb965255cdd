#include "core/CoreClasses.h"
#include "core/CreatorRegistry.h"
#include "math/MathClasses.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(ClassRegistration, CoreThenMathRegisterTheirTablesInOrder)
{
    CreatorRegistry::destroyInstance();
    Core::registerCoreClasses();
    Math::registerMathClasses();

    const std::vector<std::string> expected = {
        // Core
        "FloatProperty", "IntegerProperty", "StringProperty", "Resource", "StringVariable", "IntegerVariable",
        "FloatVariable", "Vector2Variable", "Vector3Variable", "Vector4Variable", "VariableMap", "SEL",
        // Math
        "Envelope", "Vector2Envelope", "Vector3Envelope", "Vector4Envelope", "RandomFunction", "SinusFunction",
        "SawToothFunction", "InvSawToothFunction", "TriangleFunction", "QuadFunction", "FFTFunction"};
    CreatorRegistry& registry = CreatorRegistry::instance();
    EXPECT_EQ(registry.registrationOrder(), expected);

    // Each name makes an object whose class writes back under the same name.
    for (const std::string& name : expected) {
        Ref<Core::Streamable> object = registry.create(name);
        ASSERT_TRUE(object) << name;
        EXPECT_EQ(registry.nameOf(*object), name);
    }
    CreatorRegistry::destroyInstance();
}
