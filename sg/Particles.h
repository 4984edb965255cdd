#pragma once
#include "core/CreatorRegistry.h"
#include "math/Vector3.h"
#include "rend/Shader.h"
#include "sg/Mesh.h"
#include "sg/Node.h"
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace SG {

class ParticleEmitter;
class ParticleOperator;

// One record of a particle pool. Emitters fill and move it, operators push
// it; it lives only in memory. The defaults are those of a record that has
// not been spawned yet (life 0: not alive).
struct Particle {
    ParticleEmitter* emitter = nullptr; // spawns and advances it; a node of the same scene
    float energy = 1.0f;                // below 0 the particle dies; fades the alpha
    float mass = 1.0f;
    float inverseMass = 1.0f;
    float size = 1.0f; // half size of the drawn quad; below 0 the particle dies
    float life = 0.0f; // seconds left; alive while above 0
    float lifeSpan = 0.0f;
    Math::Vector3 position;
    Math::Vector3 previousPosition;
    Math::Vector3 velocity;
    Math::Vector3 force; // summed by operators during one step, cleared by the advance
    float colour[4] = {255, 255, 255, 255};

    bool alive() const { return life > 0.0f; }
};

// Lets a per-frame action run once per drawn frame, however many times the
// scene is updated in it (every scene effect showing the scene updates it,
// at whatever time). Frames are the renderer's frame numbers.
class OncePerFrame {
public:
    // True the first time it is asked in the current frame; false without
    // a renderer (tools and data-only reads run no simulation).
    bool firstTime();

private:
    std::optional<uint64_t> lastFrame_;
};

// The renderer's duration of the last frame, in seconds (0 without one).
float rendererFrameTime();

// A particle system: the pool, how it is drawn, and the emitters and
// operators (nodes anywhere in the same scene, found by name when the
// scene is linked) that fill and move it. The simulation advances by the
// renderer's frame time, once per frame.
class Particles : public Node {
public:
    // The pool never shrinks; without a cap a show whose emitters outrun
    // their deaths (or a file that stores a huge rate or pending count)
    // would grow it until memory runs out. At the cap further spawns are
    // skipped.
    static constexpr size_t kMaxParticles = 262144;
    static constexpr size_t kReservedParticles = 1024;

    enum DrawStyle : uint16_t {
        kPoints = 1,
        kLines = 2,     // from the previous position to the position
        kQuads = 4,     // camera-facing, half size = particle size
        kLineLoop = 8,  // through the living particles in pool order
    };

    Particles();
    void fields(Core::FieldVisitor& v) override;
    void link(const Ref<Node>& root) override;
    // One simulation step per frame, by the renderer's frame time.
    void onUpdate(float time) override;
    void draw(Rend::Renderer& renderer) override;

    // The simulation step: operators, advance of every record by its
    // emitter, spawning of what the emitters owe, then the bounds.
    void step(float dt);

    // Appends an emitter (null is ignored) and remembers its name.
    void addEmitter(const Ref<ParticleEmitter>& emitter);
    // A ForceToVelocity goes last, any other operator first: operators run
    // newest first and velocity is integrated after every force is summed.
    void addOperator(const Ref<ParticleOperator>& op);
    const std::vector<Ref<ParticleEmitter>>& emitters() const { return emitters_; }
    const std::vector<Ref<ParticleOperator>>& operators() const { return operators_; }
    const std::vector<std::string>& emitterNames() const { return emitterNames_; }
    const std::vector<std::string>& operatorNames() const { return operatorNames_; }

    std::vector<Particle>& particles() { return particles_; }
    const std::vector<Particle>& particles() const { return particles_; }

    uint16_t drawStyle = kQuads;
    void setShader(const Ref<Rend::Shader>& shader);
    Rend::Shader* shader() const { return shader_.get(); }
    void setInstanceMesh(const Ref<Mesh>& mesh);
    Mesh* instanceMesh() const { return instanceMesh_.get(); }

private:
    void spawnOwed(ParticleEmitter& emitter);
    void insertOperator(const Ref<ParticleOperator>& op);

    std::vector<Particle> particles_;
    Ref<Rend::Shader> shader_;
    std::string shaderName_;
    Ref<Mesh> instanceMesh_;
    std::string instanceMeshName_;
    std::vector<Ref<ParticleEmitter>> emitters_;
    std::vector<Ref<ParticleOperator>> operators_;
    // The names as read (or as added), written back as they are: a name
    // that finds nothing in this tree is kept, not lost.
    std::vector<std::string> emitterNames_;
    std::vector<std::string> operatorNames_;
    OncePerFrame frame_;
    Math::Vector3 boxMin_;
    Math::Vector3 boxMax_;
};

ZORVO_CREATOR(Particles);

} // namespace SG
