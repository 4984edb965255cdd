/*
 * Builds camera matrices in code and loads them whole into the fixed-function GL stacks. The view
 * rotates the world by the negated world heading, pitch and bank, then translates it by the
 * negated world position. Both projections first sanitise their stored fields, clamping or
 * replacing non-finite and out-of-range values so the matrices stay finite. The perspective camera
 * also builds six frustum planes from eight corner points laid out along its world axes, taking
 * the aspect from the current renderer's viewport.
 */
#include "sg/Camera.h"
#include "rend/Renderer.h"
#include <GL/glew.h>
#include <algorithm>
#include <cmath>

namespace SG {

namespace {

constexpr float kPi = 3.14159265358979f;

float finiteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// At least kMinSize away from zero, keeping the sign (a negative size mirrors).
float usableSize(float size, float fallback)
{
    // Example: 0 becomes +kMinSize, -0 becomes -kMinSize through signbit, and NaN becomes the
    // fallback 256.
    size = finiteOr(size, fallback);
    if (std::fabs(size) < OrthographicCamera::kMinSize)
        return std::signbit(size) ? -OrthographicCamera::kMinSize : OrthographicCamera::kMinSize;
    return size;
}

void loadMatrix(GLenum mode, const Math::Matrix4& matrix)
{
    float columns[16];
    matrix.toGL(columns);
    // Leaves GL in the last mode selected; loadMatrices selects the model-view stack last.
    glMatrixMode(mode);
    glLoadMatrixf(columns);
}

} // namespace

// Camera ---------------------------------------------------------------------

Math::Matrix4 Camera::viewMatrix() const
{
    using Math::Matrix4;
    const Math::Vector3& hpb = worldRotation();
    return Matrix4::RotY(-hpb.x) * Matrix4::RotX(-hpb.y) * Matrix4::RotZ(-hpb.z) *
           Matrix4::translation(-worldPosition());
}

bool Camera::loadMatrices(float aspect) const
{
    // The projection is loaded first, so the model-view mode stays current afterwards; the result
    // is always true.
    loadMatrix(GL_PROJECTION, projectionMatrix(aspect));
    loadMatrix(GL_MODELVIEW, viewMatrix());
    return true;
}

// PerspectiveCamera ------------------------------------------------------------

void PerspectiveCamera::fields(Core::FieldVisitor& v)
{
    Node::fields(v);
    v.f32("near", nearPlane);
    v.f32("far", farPlane);
    v.f32("fieldOfView", fieldOfView);
}

void PerspectiveCamera::setFieldOfView(float degrees) { fieldOfView = std::clamp(degrees, 1.0f, 179.0f); }

float PerspectiveCamera::usableFieldOfView() const
{
    // NaN fails every comparison, so clamp would let it through; it becomes 45 degrees instead. An
    // infinite angle clamps to 1 or 179.
    return std::isnan(fieldOfView) ? 45.0f : std::clamp(fieldOfView, 1.0f, 179.0f);
}

float PerspectiveCamera::usableNear() const
{
    const float value = finiteOr(nearPlane, 1.0f);
    // Example: a near of 0 or -5 becomes 0.001; infinity or NaN becomes 1.
    return value > kMinNear ? value : kMinNear;
}

float PerspectiveCamera::usableFar() const
{
    const float nearValue = usableNear();
    // A non-finite far becomes near + 256. A far at or before near becomes near + 1: near 10 and
    // far 5 give 11.
    const float value = finiteOr(farPlane, nearValue + 256.0f);
    return value > nearValue ? value : nearValue + 1.0f;
}

Math::Matrix4 PerspectiveCamera::projectionMatrix(float aspect) const
{
    // The negated comparison also catches NaN, which then falls back to a square aspect.
    if (!(aspect > 0.0f) || !std::isfinite(aspect))
        aspect = 1.0f;
    const float n = usableNear();
    const float f = usableFar();
    // The cotangent of half the vertical angle: 90 degrees gives cot(45°) = 1, so a square
    // viewport keeps x and y unscaled.
    const float cot = 1.0f / std::tan(usableFieldOfView() * 0.5f * kPi / 180.0f);
    Math::Matrix4 p;
    p.at(0, 0) = cot / aspect;
    p.at(1, 1) = cot;
    // Depth terms of the usual GL perspective: z = -n maps to -1 and z = -f to +1. Because near <
    // far is kept, n - f is never zero.
    p.at(2, 2) = (f + n) / (n - f);
    p.at(2, 3) = 2.0f * f * n / (n - f);
    p.at(3, 2) = -1.0f;
    return p;
}

void PerspectiveCamera::computeFrustum(Math::Frustum& frustum) const
{
    // The aspect stays square when no renderer is current or when its viewport has no area.
    float aspect = 1.0f;
    if (Rend::currentRenderer) {
        // Entries 2 and 3 are taken as the viewport's width and height.
        const int* viewport = Rend::currentRenderer->viewport();
        if (viewport[2] >= 1 && viewport[3] >= 1)
            aspect = float(viewport[2]) / float(viewport[3]);
    }
    const float halfAngle = usableFieldOfView() * 0.5f * kPi / 180.0f;
    const float f = std::tan(halfAngle);
    // The aspect widens the angle, not its tangent.
    const float g = std::tan(aspect * halfAngle);
    const Math::Matrix4& m = worldMatrix();
    // Elements 0-2, 4-6 and 8-10 of the world matrix serve as the camera's x, y and z directions.
    const Math::Vector3 x{m.m[0], m.m[1], m.m[2]};
    const Math::Vector3 y{m.m[4], m.m[5], m.m[6]};
    const Math::Vector3 z{m.m[8], m.m[9], m.m[10]};
    Math::Vector3 corner[8];
    // Bit 2 of k picks near or far, bit 1 the sign along y, and bit 0 the sign along x, where a
    // set bit gives -x. Example: k = 5 is a far corner at -y and -x, at position + z·far - y·far·f
    // - x·far·g.
    for (int k = 0; k < 8; ++k) {
        const float d = (k & 4) ? usableFar() : usableNear();
        const float sy = (k & 2) ? 1.0f : -1.0f;
        const float sx = (k & 1) ? -1.0f : 1.0f;
        corner[k] = worldPosition() + z * d + y * (sy * d * f) + x * (sx * d * g);
    }
    using Math::Plane;
    // Planes 4 and 5 pass through near corners (k < 4) and far corners. Planes 2 and 3 use corners
    // with bit 1 set and clear, and planes 0 and 1 corners with bit 0 set and clear.
    frustum.planes[4] = Plane::through(corner[1], corner[2], corner[0]);
    frustum.planes[5] = Plane::through(corner[6], corner[5], corner[4]);
    frustum.planes[2] = Plane::through(corner[3], corner[6], corner[2]);
    frustum.planes[3] = Plane::through(corner[4], corner[1], corner[0]);
    frustum.planes[0] = Plane::through(corner[5], corner[3], corner[1]);
    frustum.planes[1] = Plane::through(corner[2], corner[4], corner[0]);
}

// OrthographicCamera -----------------------------------------------------------

void OrthographicCamera::fields(Core::FieldVisitor& v)
{
    Node::fields(v);
    v.f32("width", width);
    v.f32("height", height);
    v.f32("depth", depth);
}

Math::Matrix4 OrthographicCamera::projectionMatrix(float) const
{
    // glOrtho(-w/2, w/2, -h/2, h/2, -depth, depth).
    Math::Matrix4 p;
    // Example: a width of 256 gives 2/256, mapping x in [-128, 128] to [-1, 1]; the aspect
    // argument is ignored.
    p.at(0, 0) = 2.0f / usableSize(width, 256.0f);
    p.at(1, 1) = 2.0f / usableSize(height, 256.0f);
    // The depth term is -2 / (depth - (-depth)) = -1 / depth. The box is symmetric, so glOrtho's
    // translation terms are zero.
    p.at(2, 2) = -1.0f / usableSize(depth, 256.0f);
    p.at(3, 3) = 1.0f;
    return p;
}

} // namespace SG
