#pragma once
#include "core/CreatorRegistry.h"
#include "sg/Mesh.h"
#include "sg/Node.h"
#include "sg/Particles.h"
#include <string>
#include <vector>

namespace SG {

// A node that acts on a whole particle pool once per simulation step. The
// operator's world position and matrix place it in the scene.
class ParticleOperator : public Node {
public:
    virtual void affect(std::vector<Particle>& pool, float dt) = 0;
};

// Pushes particles within sqrt(radius) of the operator away from it (a
// negative strength pulls), summed into their force.
class RadialForce : public ParticleOperator {
public:
    void fields(Core::FieldVisitor& v) override;
    void affect(std::vector<Particle>& pool, float dt) override;
    float radius = 1.0f;
    float strength = 1.0f;
};

// Moves particles along the operator's local z axis (the position directly).
class Force : public ParticleOperator {
public:
    void fields(Core::FieldVisitor& v) override;
    void affect(std::vector<Particle>& pool, float dt) override;
    float strength = 0.0f;
};

// Turns the summed force into velocity; runs after every other operator.
class ForceToVelocity : public ParticleOperator {
public:
    void affect(std::vector<Particle>& pool, float dt) override;
};

// Bounces particles off the plane through the operator with its local y
// axis as normal. Bounce 2 mirrors exactly with a unit normal.
class ReflectionPlane : public ParticleOperator {
public:
    void fields(Core::FieldVisitor& v) override;
    void affect(std::vector<Particle>& pool, float dt) override;
    float bounce = 0.0f;
};

// Pushes particles out of a sphere around the operator.
class ReflectionSphere : public ParticleOperator {
public:
    void fields(Core::FieldVisitor& v) override;
    void affect(std::vector<Particle>& pool, float dt) override;
    float radius = 1.0f;
    float bounce = 0.0f;
};

// Bounces particles off a mesh: each particle's line of motion is cut with
// the mesh and the particle put back at the hit, its velocity reflected.
class ReflectionMesh : public ParticleOperator {
public:
    void fields(Core::FieldVisitor& v) override;
    void affect(std::vector<Particle>& pool, float dt) override;
    // The mesh found under its name when the show was loaded; the name is
    // kept (and written) even when no such mesh was found.
    void setMesh(const Ref<Mesh>& mesh);
    Mesh* mesh() const { return mesh_.get(); }
    const std::string& meshName() const { return meshName_; }
    float bounce = 0.0f;

private:
    Ref<Mesh> mesh_;
    std::string meshName_;
};

// What a reflecting operator takes from a particle's energy for one step:
// dt / bounce, and everything (a kill) when bounce is 0, also when dt is 0.
float reflectionEnergyLoss(float dt, float bounce);

ZORVO_CREATOR(RadialForce);
ZORVO_CREATOR(Force);
ZORVO_CREATOR(ForceToVelocity);
ZORVO_CREATOR(ReflectionPlane);
ZORVO_CREATOR(ReflectionSphere);
ZORVO_CREATOR(ReflectionMesh);

} // namespace SG
