/*
 * Turns the shared one-dimensional noise into a value between minimum and maximum.
 */
#include "math/RandomFunction.h"
#include "math/Perlin.h"

namespace Math {

void RandomFunction::fields(Core::FieldVisitor& v)
{
    Function::fields(v);
    v.f32("minimum", minimum);
    v.f32("maximum", maximum);
    v.f32("scale", scale);
}

float RandomFunction::evaluate(float time)
{
    const float n = Perlin::instance().noise1(time / scale);
    // n * 0.5 + 0.5 maps n = -1 to minimum and n = 1 to maximum, so n = 0 with 0..1 gives 0.5.
    return minimum + (maximum - minimum) * (n * 0.5f + 0.5f);
}

} // namespace Math
