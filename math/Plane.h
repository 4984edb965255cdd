#pragma once
#include "math/Matrix4.h"
#include "math/Vector3.h"

namespace Math {

// The plane a*x + b*y + c*z + d = 0. A point is on the inner side when
// distance(p) >= 0.
struct Plane {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;

    constexpr Plane() = default;
    constexpr Plane(float a, float b, float c, float d) : a(a), b(b), c(c), d(d) {}

    // Through three points, the normal (P2 - P1) x (P3 - P1) normalised
    // (zero for points on one line).
    // From four floats a, b, c, d (the renderer's frustum rows).
    static Plane fromArray(const float* abcd) { return {abcd[0], abcd[1], abcd[2], abcd[3]}; }
    static Plane through(const Vector3& p1, const Vector3& p2, const Vector3& p3);

    Vector3 normal() const { return {a, b, c}; }
    // Signed distance for a unit normal; positive on the inner side.
    float distance(const Vector3& p) const { return a * p.x + b * p.y + c * p.z + d; }
    // Scaled to a unit normal; a plane with a zero normal becomes all zeros.
    Plane normalised() const;
};

// The six planes of a view volume with inward normals, in the order left,
// right, top, bottom, near, far.
struct Frustum {
    Plane planes[6];

    // From the clip matrix K = projection * view (row-major, as Matrix4
    // stores it): row3 + row0, row3 - row0, row3 - row1, row3 + row1,
    // row3 + row2, row3 - row2, each scaled to a unit normal.
    static Frustum fromClipMatrix(const Matrix4& clip);
};

} // namespace Math
