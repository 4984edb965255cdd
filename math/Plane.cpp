/*
 * Builds planes from three points or from a clip matrix, scaling each to a unit normal so that
 * distance gives true signed distances.
 */
#include "math/Plane.h"
#include <cmath>

namespace Math {

Plane Plane::through(const Vector3& p1, const Vector3& p2, const Vector3& p3)
{
    const Vector3 n = (p2 - p1).cross(p3 - p1).normalised();
    // d = -n·p1 makes distance(p1) zero, so the plane passes through p1.
    return {n.x, n.y, n.z, -n.dot(p1)};
}

Plane Plane::normalised() const
{
    const float length = std::sqrt(a * a + b * b + c * c);
    // A zero normal gets scale 0, giving an all-zero plane instead of infinities or NaN.
    const float scale = length > 0.0f ? 1.0f / length : 0.0f;
    return {a * scale, b * scale, c * scale, d * scale};
}

Frustum Frustum::fromClipMatrix(const Matrix4& clip)
{
    // Entry p pairs a row with a sign, so p = 2 gives row3 - row1 (top) and p = 4 gives row3 +
    // row2 (near), in the header's order.
    const int rows[6] = {0, 0, 1, 1, 2, 2};
    const float signs[6] = {1.0f, -1.0f, -1.0f, 1.0f, 1.0f, -1.0f};
    Frustum frustum;
    for (int p = 0; p < 6; ++p) {
        const int r = rows[p];
        const float s = signs[p];
        frustum.planes[p] = Plane(clip.at(3, 0) + s * clip.at(r, 0), clip.at(3, 1) + s * clip.at(r, 1),
                                  clip.at(3, 2) + s * clip.at(r, 2), clip.at(3, 3) + s * clip.at(r, 3))
                                .normalised();
    }
    return frustum;
}

} // namespace Math
