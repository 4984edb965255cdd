#pragma once
#include "math/Plane.h"
#include "math/Vector3.h"

namespace Vis {

// A bounding volume that can be tested against a view frustum.
class Bounds {
public:
    virtual ~Bounds() = default;
    virtual bool intersects(const Math::Frustum& frustum) const = 0;
};

// A sphere around an object. The frustum test is deliberately generous: a
// sphere counts as visible when it reaches the inner side of at least five
// of the six planes, so one lying wholly outside a single plane is still
// drawn. Culling thus only drops what is clearly off screen (outside two or
// more planes, as anything beside and behind the view is).
class BoundingSphere : public Bounds {
public:
    explicit BoundingSphere(float radius = 0.0f, const Math::Vector3& centre = {}) : centre(centre), radius(radius) {}

    bool intersects(const Math::Frustum& frustum) const override;
    // How many planes the sphere reaches the inner side of (0 to 6).
    int planesReached(const Math::Frustum& frustum) const;

    Math::Vector3 centre;
    float radius;
};

} // namespace Vis
