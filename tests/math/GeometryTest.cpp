/*
 * Checks the geometry types against points worked by hand: each Matrix4 builder or product is
 * applied with transformPoint to a point whose image is known, then the GL layout conversions,
 * Vector3 products and lengths, and Plane::through are checked. Products compose right to left, so
 * the rightmost matrix acts first; nodeTransform relies on that to scale and turn a node about its
 * pivot.
 */
#include "math/Matrix4.h"
#include "math/Plane.h"
#include "math/Vector3.h"
#include <cmath>
#include <gtest/gtest.h>
#include <string>

using Math::Matrix4;
using Math::Plane;
using Math::Vector3;

namespace {

const float kHalfPi = 1.57079632679f;

// Compares component by component within 1e-5, because the sine and cosine of the float quarter
// turn are not exactly 1 and 0, so exact equality would fail; `what` names the failing case.
void expectNear(const Vector3& actual, const Vector3& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// A node's local transform: moved by -pivot, scaled, rotated, moved back
// by +pivot, then translated by position.
Matrix4 nodeTransform(const Vector3& position, const Vector3& pivot, const Vector3& hpb, const Vector3& scale)
{
    // Written in reverse of the order in the comment above, because the rightmost factor is the
    // one applied to the point first.
    return Matrix4::translation(position) * Matrix4::translation(pivot) * Matrix4::hpbRotation(hpb) *
           Matrix4::scaling(scale) * Matrix4::translation(-pivot);
}

} // namespace

TEST(Matrix4, BuildersMovePointsAsDescribed)
{
    struct Case {
        const char* what;
        Matrix4 matrix;
        Vector3 point;
        Vector3 expected;
    };
    // Traced examples: translate after scale maps (1,1,1) to (2,2,2), then (3,2,2); the other
    // order gives (2,1,1), then (4,2,2). Turned about pivot: (2,0,0) minus the pivot is (1,0,0),
    // the heading quarter turn takes x to z as in the hpb heading case, giving (0,0,1), and adding
    // the pivot back gives (1,0,1). Scaled about pivot: (1,0,0) doubled is (2,0,0), plus the pivot
    // is (3,0,0).
    const Case cases[] = {
        {"identity", Matrix4::identity(), {1, 2, 3}, {1, 2, 3}},
        {"translation", Matrix4::translation({1, -2, 3}), {1, 1, 1}, {2, -1, 4}},
        {"scaling", Matrix4::scaling({2, 3, 4}), {1, 1, 1}, {2, 3, 4}},
        // Each rotation is the identity except four elements; a quarter
        // turn shows their signs.
        {"RotX y", Matrix4::RotX(kHalfPi), {0, 1, 0}, {0, 0, -1}},
        {"RotX z", Matrix4::RotX(kHalfPi), {0, 0, 1}, {0, 1, 0}},
        {"RotX keeps x", Matrix4::RotX(0.7f), {2, 0, 0}, {2, 0, 0}},
        {"RotY x", Matrix4::RotY(kHalfPi), {1, 0, 0}, {0, 0, 1}},
        {"RotY z", Matrix4::RotY(kHalfPi), {0, 0, 1}, {-1, 0, 0}},
        {"RotY keeps y", Matrix4::RotY(0.7f), {0, 2, 0}, {0, 2, 0}},
        {"RotZ x", Matrix4::RotZ(kHalfPi), {1, 0, 0}, {0, -1, 0}},
        {"RotZ y", Matrix4::RotZ(kHalfPi), {0, 1, 0}, {1, 0, 0}},
        {"RotZ keeps z", Matrix4::RotZ(0.7f), {0, 0, 2}, {0, 0, 2}},
        // Bank first, then pitch, then heading.
        {"hpb heading", Matrix4::hpbRotation(kHalfPi, 0, 0), {1, 0, 0}, {0, 0, 1}},
        {"hpb pitch then heading", Matrix4::hpbRotation(kHalfPi, kHalfPi, 0), {0, 1, 0}, {1, 0, 0}},
        {"hpb bank then pitch", Matrix4::hpbRotation(0, kHalfPi, kHalfPi), {1, 0, 0}, {0, 0, 1}},
        // B applies before A in A * B.
        {"translate after scale", Matrix4::translation({1, 0, 0}) * Matrix4::scaling({2, 2, 2}), {1, 1, 1}, {3, 2, 2}},
        {"scale after translate", Matrix4::scaling({2, 2, 2}) * Matrix4::translation({1, 0, 0}), {1, 1, 1}, {4, 2, 2}},
        // The pivot stays put under scaling and rotation.
        {"pivot under scale", nodeTransform({5, 6, 7}, {1, 0, 0}, {0, 0, 0}, {2, 1, 1}), {1, 0, 0}, {6, 6, 7}},
        {"scaled about pivot", nodeTransform({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {2, 1, 1}), {2, 0, 0}, {3, 0, 0}},
        {"pivot under heading", nodeTransform({0, 0, 0}, {1, 0, 0}, {kHalfPi, 0, 0}, {1, 1, 1}), {1, 0, 0}, {1, 0, 0}},
        {"turned about pivot", nodeTransform({0, 0, 0}, {1, 0, 0}, {kHalfPi, 0, 0}, {1, 1, 1}), {2, 0, 0}, {1, 0, 1}},
    };
    for (const Case& c : cases)
        expectNear(c.matrix.transformPoint(c.point), c.expected, c.what);
}

TEST(Matrix4, StartsAtZeroAndTransposesForTheGL)
{
    // A default-constructed Matrix4 is all zeros, not the identity; Matrix4::identity() is needed
    // for that.
    const Matrix4 fresh;
    for (float element : fresh.m)
        EXPECT_EQ(element, 0.0f);

    const Matrix4 move = Matrix4::translation({1, 2, 3});
    float gl[16];
    move.toGL(gl);
    // toGL writes OpenGL's column-major order: the translation lands in elements 12 to 14, while
    // element 3 stays zero.
    EXPECT_EQ(gl[12], 1.0f);
    EXPECT_EQ(gl[13], 2.0f);
    EXPECT_EQ(gl[14], 3.0f);
    EXPECT_EQ(gl[3], 0.0f);
    // fromGL undoes toGL exactly, and two transposes give the same matrix back.
    EXPECT_EQ(Matrix4::fromGL(gl), move);
    EXPECT_EQ(move.transpose().transpose(), move);

    // Directions ignore the translation.
    expectNear(move.transformDirection({1, 0, 0}), {1, 0, 0}, "direction");
}

TEST(Vector3, CrossProductAndNormalisation)
{
    expectNear(Vector3(1, 0, 0).cross({0, 1, 0}), {0, 0, 1}, "x cross y");
    // Swapping the operands flips the sign: x cross y is +z, y cross x is -z.
    expectNear(Vector3(0, 1, 0).cross({1, 0, 0}), {0, 0, -1}, "y cross x");
    // A 3-4-5 triangle: the length is 5, so the unit vector is (0.6, 0, 0.8).
    expectNear(Vector3(3, 0, 4).normalised(), {0.6f, 0, 0.8f}, "normalised");
    EXPECT_EQ(Vector3().normalised(), Vector3()); // zero stays zero, no NaN
    EXPECT_FLOAT_EQ(Vector3(1, 2, 2).length(), 3.0f);
    // The difference (0, 3, 4) has length 5.
    EXPECT_FLOAT_EQ(Vector3(1, 1, 1).distance({1, 4, 5}), 5.0f);
}

TEST(Plane, ThroughThreePointsFacesByWindingOrder)
{
    // Counter-clockwise seen from +z, the three points give the normal (0,0,1); d = -2 puts the
    // plane at z = 2, so (5,5,3) lies 3 - 2 = 1 on the normal's side.
    const Plane up = Plane::through({0, 0, 2}, {1, 0, 2}, {0, 1, 2});
    EXPECT_FLOAT_EQ(up.c, 1.0f);
    EXPECT_FLOAT_EQ(up.d, -2.0f);
    EXPECT_FLOAT_EQ(up.distance({5, 5, 3}), 1.0f);

    // The same points in the other winding flip the normal, so the same point now measures -1.
    const Plane down = Plane::through({0, 0, 2}, {0, 1, 2}, {1, 0, 2});
    EXPECT_FLOAT_EQ(down.c, -1.0f);
    EXPECT_FLOAT_EQ(down.distance({5, 5, 3}), -1.0f);

    // Points on one line: a zero plane, not NaN.
    const Plane line = Plane::through({0, 0, 0}, {1, 1, 1}, {2, 2, 2});
    // Collinear edges have a zero cross product, so there is no normal to scale; every coefficient
    // is expected to be exactly 0.
    EXPECT_EQ(line.a, 0.0f);
    EXPECT_EQ(line.b, 0.0f);
    EXPECT_EQ(line.c, 0.0f);
    EXPECT_EQ(line.d, 0.0f);
}
