#pragma once
#include "core/CreatorRegistry.h"
#include "math/Matrix4.h"
#include "math/Plane.h"
#include "rend/SceneInterfaces.h"
#include "sg/Node.h"

namespace SG {

// A scene node the renderer can look through. Its view turns the world by
// the camera's summed world rotation in heading, pitch, bank order and
// moves it by minus its world position; the projection belongs to the
// subclass. Both are built here and loaded whole, so no GL matrix helper
// sees values it would refuse.
class Camera : public Node, public Rend::SceneCamera {
public:
    static constexpr const char* kTypeName = "SG::Camera";

    // RotY(-h) * RotX(-p) * RotZ(-b) * T(-P). The factors keep the node's
    // own order rather than reversing it, so only a camera turned about a
    // single axis gets the exact inverse of its world transform; shows are
    // authored against this view.
    Math::Matrix4 viewMatrix() const;
    // The projection for a viewport of this width / height.
    virtual Math::Matrix4 projectionMatrix(float aspect) const = 0;
    // The view volume as six planes, built from the camera's own values.
    virtual void computeFrustum(Math::Frustum& frustum) const = 0;

    bool loadMatrices(float aspect) const override;
};

// Sees through a perspective of vertical angle `fieldOfView` (degrees).
// The values used are kept inside what a projection can be built from:
// the angle within [1, 179] degrees and 0 < near < far.
class PerspectiveCamera : public Camera {
public:
    static constexpr float kMinNear = 0.001f;

    void fields(Core::FieldVisitor& v) override;
    Math::Matrix4 projectionMatrix(float aspect) const override;
    void computeFrustum(Math::Frustum& frustum) const override;

    // Stores the angle clamped to [1, 179] degrees.
    void setFieldOfView(float degrees);
    // What the projection uses.
    float usableFieldOfView() const;
    float usableNear() const;
    float usableFar() const;

    float nearPlane = 1.0f;
    float farPlane = 256.0f;
    float fieldOfView = 45.0f;
};

// Sees a box `width` by `height` across and from -depth to +depth deep.
// A size too small to divide by is taken as the smallest usable one.
class OrthographicCamera : public Camera {
public:
    static constexpr float kMinSize = 1e-6f;

    void fields(Core::FieldVisitor& v) override;
    Math::Matrix4 projectionMatrix(float aspect) const override;
    void computeFrustum(Math::Frustum&) const override {}

    float width = 256.0f;
    float height = 256.0f;
    float depth = 256.0f;
};

ZORVO_CREATOR(PerspectiveCamera);
ZORVO_CREATOR(OrthographicCamera);

} // namespace SG
