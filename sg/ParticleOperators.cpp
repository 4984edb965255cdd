/*
 * Particle operators that walk a whole pool each frame. Forces either add to p.force, which
 * ForceToVelocity turns into velocity, or move the particle's position directly. Reflectors push
 * particles back out of a plane, a sphere or a mesh. For each particle caught, a reflector removes
 * bounce times the velocity component along the surface normal and subtracts dt / bounce from its
 * energy. Most operators skip particles whose energy is not above zero.
 */
#include "sg/ParticleOperators.h"
#include "sg/MeshRegistry.h"
#include <limits>

namespace SG {

// Example: dt 0.02 with bounce 0.5 costs 0.04 energy.
float reflectionEnergyLoss(float dt, float bounce)
{
    // dt / 0 is the kill a bounce of 0 stands for, but 0 / 0 (a frame of
    // no time) would be NaN energy, which never counts as dead.
    if (bounce == 0.0f)
        return std::numeric_limits<float>::infinity();
    return dt / bounce;
}

namespace {

// Takes `bounce` times the velocity's component along n off the velocity.
void reflectVelocity(Particle& p, const Math::Vector3& n, float bounce)
{
    // Bounce 1 removes the normal component, so the particle slides. Bounce 2 mirrors it: for
    // velocity (0,-3,0), n (0,1,0) and bounce 2, the result is -3 - 2 x (-3) = 3.
    p.velocity -= n * (bounce * p.velocity.dot(n));
}

// One row of the upper-left 3x3 block.
Math::Vector3 row(const Math::Matrix4& m, int r) { return {m.at(r, 0), m.at(r, 1), m.at(r, 2)}; }

} // namespace

// RadialForce -------------------------------------------------------------------

void RadialForce::fields(Core::FieldVisitor& v)
{
    Node::fields(v);
    v.f32("radius", radius);
    v.f32("strength", strength);
}

void RadialForce::affect(std::vector<Particle>& pool, float dt)
{
    const Math::Vector3 centre = worldPosition();
    const float reach = radius * radius; // compared with the plain distance
    for (Particle& p : pool) {
        // Written as !(> 0) so that NaN energy is skipped too.
        if (!(p.energy > 0.0f))
            continue;
        const Math::Vector3 d = p.position - centre;
        const float e = d.length();
        if (e < reach && e > 0.0f)
            p.force += d * (strength / e) * dt;
    }
}

// Force -----------------------------------------------------------------------------

void Force::fields(Core::FieldVisitor& v)
{
    Node::fields(v);
    v.f32("strength", strength);
}

void Force::affect(std::vector<Particle>& pool, float dt)
{
    // Row 2 of the world matrix gives the direction, and the step moves positions directly,
    // bypassing force and mass.
    const Math::Vector3 step = row(worldMatrix(), 2) * strength * dt;
    for (Particle& p : pool)
        if (p.energy > 0.0f)
            p.position += step;
}

// ForceToVelocity ---------------------------------------------------------------------

void ForceToVelocity::affect(std::vector<Particle>& pool, float dt)
{
    for (Particle& p : pool)
        if (p.energy > 0.0f)
            p.velocity += p.force * p.inverseMass * dt;
}

// ReflectionPlane ------------------------------------------------------------------------

void ReflectionPlane::fields(Core::FieldVisitor& v)
{
    Node::fields(v);
    v.f32("bounce", bounce);
}

void ReflectionPlane::affect(std::vector<Particle>& pool, float dt)
{
    // The plane's normal is row 1 of the world matrix, and the plane passes through the node's
    // position.
    const Math::Vector3 n = row(worldMatrix(), 1);
    const Math::Vector3 origin = worldPosition();
    const float loss = reflectionEnergyLoss(dt, bounce);
    for (Particle& p : pool) {
        if (!(p.energy > 0.0f))
            continue;
        const float s = n.dot(p.position - origin);
        if (s < 0.0f) {
            reflectVelocity(p, n, bounce);
            // Example: s = -0.2 with bounce 1 moves the particle 0.2 along n, back onto the plane.
            p.position -= n * (bounce * s);
            p.energy -= loss;
        }
    }
}

// ReflectionSphere ------------------------------------------------------------------------

void ReflectionSphere::fields(Core::FieldVisitor& v)
{
    Node::fields(v);
    v.f32("radius", radius);
    v.f32("bounce", bounce);
}

void ReflectionSphere::affect(std::vector<Particle>& pool, float dt)
{
    const Math::Vector3 centre = worldPosition();
    const float loss = reflectionEnergyLoss(dt, bounce);
    for (Particle& p : pool) {
        if (!(p.energy > 0.0f))
            continue;
        const Math::Vector3 d = p.position - centre;
        // q is the difference of squares r² - |d|², not a distance. For r = 2 and |d| = 1, q = 3,
        // and the particle moves out by 3 x bounce.
        const float q = radius * radius - d.dot(d);
        if (q > 0.0f) {
            const Math::Vector3 n = d.normalised();
            reflectVelocity(p, n, bounce);
            p.position += n * (bounce * q);
            p.energy -= loss;
        }
    }
}

// ReflectionMesh ------------------------------------------------------------------------

void ReflectionMesh::fields(Core::FieldVisitor& v)
{
    Node::fields(v);
    v.string("mesh", meshName_);
    // Tools walk the body as data and look nothing up.
    if (v.reading() && v.live())
        mesh_ = MeshRegistry::instance().find(meshName_);
    v.f32("bounce", bounce);
}

void ReflectionMesh::setMesh(const Ref<Mesh>& mesh)
{
    mesh_.reset();
    mesh_ = mesh;
    meshName_ = mesh ? mesh->name() : std::string();
}

void ReflectionMesh::affect(std::vector<Particle>& pool, float dt)
{
    if (!mesh_)
        return;
    // Face edges are computed once, on the first affect that finds them missing.
    if (!(mesh_->flags() & Mesh::kFaceEdges))
        mesh_->computeFaceEdges();
    const float loss = reflectionEnergyLoss(dt, bounce);
    MeshRayHit hit;
    for (Particle& p : pool) {
        // Casts a ray from each particle's position along its velocity.
        if (!mesh_->intersectRay(p.position, p.velocity, hit))
            continue;
        const Math::Plane& plane = mesh_->faces()[hit.face].plane;
        const Math::Vector3 n(plane.a, plane.b, plane.c);
        reflectVelocity(p, n, bounce);
        // The particle restarts at the hit point, carried dt x bounce along its reflected
        // velocity.
        p.position = hit.point + p.velocity * (dt * bounce);
        p.energy -= loss;
    }
}

} // namespace SG
