/*
 * Tests a bounding sphere against a frustum by counting the planes whose inner side it reaches;
 * five or more means visible.
 */
#include "vis/Bounds.h"

namespace Vis {

int BoundingSphere::planesReached(const Math::Frustum& frustum) const
{
    int count = 0;
    for (const Math::Plane& plane : frustum.planes)
        if (plane.distance(centre) >= -radius)
            ++count;
    return count;
}

bool BoundingSphere::intersects(const Math::Frustum& frustum) const
{
    return planesReached(frustum) >= 5;
}

} // namespace Vis
