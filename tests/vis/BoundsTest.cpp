/*
 * Checks that the frustum planes taken from a clip matrix point inwards with unit normals. It then
 * checks how many of the six planes a bounding sphere reaches and whether it counts as visible.
 * From the cases, a sphere that misses one plane is still drawn, but one that misses two or more
 * is not.
 */
#include "math/Matrix4.h"
#include "math/Plane.h"
#include "vis/Bounds.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using Math::Frustum;
using Math::Matrix4;
using Math::Vector3;

namespace {

// The view volume of a camera at the origin looking down -z, 90 degrees
// high and wide, near 1, far 100: the projection gluPerspective builds.
Frustum cameraFrustum()
{
    const float nearZ = 1.0f, farZ = 100.0f;
    Matrix4 projection;
    // A scale of 1 on x and y is the cotangent of 45 degrees, which gives the 90-degree field of
    // view with equal width and height.
    projection.at(0, 0) = 1.0f;
    projection.at(1, 1) = 1.0f;
    // With near 1 and far 100 this is 101 / -99 ≈ -1.0202, and the next line gives 200 / -99 ≈
    // -2.0202.
    projection.at(2, 2) = (farZ + nearZ) / (nearZ - farZ);
    projection.at(2, 3) = 2.0f * farZ * nearZ / (nearZ - farZ);
    projection.at(3, 2) = -1.0f;
    return Frustum::fromClipMatrix(projection * Matrix4::identity());
}

} // namespace

TEST(Frustum, PlanesComeFromTheClipMatrixWithInwardUnitNormals)
{
    const Frustum frustum = cameraFrustum();
    const float s = std::sqrt(0.5f);
    // Left, right, top, bottom, near, far.
    const Vector3 normals[6] = {{s, 0, -s}, {-s, 0, -s}, {0, -s, -s}, {0, s, -s}, {0, 0, -1}, {0, 0, 1}};
    // The near plane −z − 1 ≥ 0 keeps z ≤ −1, and the far plane z + 100 ≥ 0 keeps z ≥ −100.
    const float offsets[6] = {0, 0, 0, 0, -1, 100};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(frustum.planes[i].a, normals[i].x, 1e-5f) << i;
        EXPECT_NEAR(frustum.planes[i].b, normals[i].y, 1e-5f) << i;
        EXPECT_NEAR(frustum.planes[i].c, normals[i].z, 1e-5f) << i;
        EXPECT_NEAR(frustum.planes[i].d, offsets[i], 1e-3f) << i;
    }
}

TEST(BoundingSphere, VisibleUnlessOutsideTwoPlanes)
{
    const Frustum frustum = cameraFrustum();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Vector3 centre;
        float radius;
        int planesReached;
        bool visible;
    };
    // As traced: the straddling sphere at x −10.5, z −10 is s·(−10.5) + s·10 ≈ −0.35 from the left
    // plane, within its radius 1, so it reaches all six. A NaN centre fails every comparison and
    // reaches none.
    const Case cases[] = {
        {"in front of the camera", {0, 0, -10}, 1, 6, true},
        {"straddling the left plane", {-10.5f, 0, -10}, 1, 6, true},
        {"just short of the near plane", {0, 0, -0.5f}, 0.1f, 5, true},
        {"beyond the far plane", {0, 0, -200}, 1, 5, true},
        {"off to the left only", {-50, 0, -10}, 1, 5, true},
        {"left and above", {-50, 50, -10}, 1, 4, false},
        {"left and above, but large enough", {-50, 50, -10}, 50, 6, true},
        {"behind and to the side", {-50, 0, 5}, 1, 2, false},
        {"behind the camera", {0, 0, 20}, 1, 1, false},
        {"no position at all", {nan, 0, -10}, 1, 0, false},
    };
    for (const Case& c : cases) {
        const Vis::BoundingSphere sphere(c.radius, c.centre);
        EXPECT_EQ(sphere.planesReached(frustum), c.planesReached) << c.what;
        EXPECT_EQ(sphere.intersects(frustum), c.visible) << c.what;
    }
}

TEST(BoundingSphere, DefaultsToTheOriginWithTheGivenRadius)
{
    const Vis::BoundingSphere sphere(1.5f);
    EXPECT_EQ(sphere.centre, Vector3(0, 0, 0));
    EXPECT_EQ(sphere.radius, 1.5f);
    const Vis::Bounds& bounds = sphere;
    // The origin lies on the four side planes and 1 from the near plane, within the radius 1.5.
    EXPECT_TRUE(bounds.intersects(cameraFrustum())); // the origin lies between left and right
}
