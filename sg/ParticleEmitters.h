#pragma once
#include "core/CreatorRegistry.h"
#include "sg/Node.h"
#include "sg/Particles.h"
#include <cstdint>

namespace SG {

// The parameters every emitter stores: one block of 124 bytes after the
// node body. Several fields mean different things per emitter kind.
struct ParticleEmitterProps {
    enum Flag : int32_t {
        kBurst = 1,   // no accumulation: spawn what `pending` holds
        kRespawn = 2, // dead particles are respawned in place
    };

    uint32_t reserved = 0; // stored and kept, no meaning
    float rate = 0.0f;     // particles per second
    float pending = 0.0f;  // particles owed; one is spawned per whole unit
    int32_t flags = kRespawn;
    float unused = 0.0f; // stored and kept, not used
    float lifeBase = 1.0f;
    float lifeSpread = 0.0f;
    float massBase = 0.1f;
    float massSpread = 0.0f;
    float speedBase = 1.0f;
    float speedSpread = 0.0f;
    float sizeBase = 1.0f; // also a distance for some emitters
    float sizeSpread = 0.0f;
    float energyBase = 1.0f;
    float energySpread = 0.0f;
    float energyDecay = 1.0f; // energy lost per second
    float sizeRate = 1.0f;    // size change per second
    float colour[4] = {1, 1, 1, 1};
    float colourSpread[4] = {0, 0, 0, 0};
    float jitter = 0.0f;
    Math::Vector3 drift;
    float upper = 0.0f;
    float lower = 0.0f;

    // Visits the block field by field, in stored order.
    void fields(Core::FieldVisitor& v);
};

// A node that creates particles and moves them. Between steps it owes
// particles at its rate; a Particles node spawns them and hands each of its
// records back to the emitter that spawned it to advance.
class ParticleEmitter : public Node {
public:
    void fields(Core::FieldVisitor& v) override;
    // A burst emitter owes its whole rate at once.
    void createResources() override;
    // Accumulates rate x frame time (once per frame), unless bursting.
    void onUpdate(float time) override;

    // Fills `p` as a new particle of this emitter; takes one owed particle.
    virtual void spawn(Particle& p);
    // Moves `p` on by dt seconds.
    virtual void advance(Particle& p, float dt) = 0;

    // Whether at least one whole particle is owed.
    bool ready() const { return props.pending >= 1.0f; }
    // Adds what `seconds` at the rate owe (a burst emitter owes nothing more).
    void accumulate(float seconds);

    ParticleEmitterProps props;

protected:
    // The spawn every emitter shares: energy, mass, size, life, colour.
    void baseSpawn(Particle& p);
    // The steps every advance ends with: forces cleared, death, respawn.
    void finishAdvance(Particle& p);

private:
    OncePerFrame frame_;
};

// Rises (or falls) along `drift` with a wobble; moves a whole velocity per
// step and fades while farther than upper - lower from the emitter.
class BubbleEmitter : public ParticleEmitter {
public:
    BubbleEmitter();
    void spawn(Particle& p) override;
    void advance(Particle& p, float dt) override;
};

// Flames: leave along `drift`, flicker sideways, shrink and fade.
class FireEmitter : public ParticleEmitter {
public:
    void spawn(Particle& p) override;
    void advance(Particle& p, float dt) override;
};

// Adds records and nothing else: they are never alive and never move.
class NewtonEmitter : public ParticleEmitter {
public:
    void spawn(Particle& p) override;
    void advance(Particle& p, float dt) override;
};

// Drops spread over a square of half side sizeBase at height `upper`
// above the emitter; they die outside the absolute heights lower..upper + 1.
class RainEmitter : public ParticleEmitter {
public:
    void spawn(Particle& p) override;
    void advance(Particle& p, float dt) override;
};

// Like fire, but the puffs grow.
class SmokeEmitter : public ParticleEmitter {
public:
    void spawn(Particle& p) override;
    void advance(Particle& p, float dt) override;
};

// Shoots particles outwards from a sphere of radius sizeBase.
class SphereEmitter : public ParticleEmitter {
public:
    void spawn(Particle& p) override;
    void advance(Particle& p, float dt) override;
};

// Random walks along the axes, never the same axis twice in a row.
class BrownianEmitter : public ParticleEmitter {
public:
    void spawn(Particle& p) override;
    void advance(Particle& p, float dt) override;
    int32_t lastAxis = 0;

private:
    // A unit vector along a random axis other than the last, random sign.
    Math::Vector3 signedAxis();
};

ZORVO_CREATOR(BubbleEmitter);
ZORVO_CREATOR(FireEmitter);
ZORVO_CREATOR(NewtonEmitter);
ZORVO_CREATOR(RainEmitter);
ZORVO_CREATOR(SmokeEmitter);
ZORVO_CREATOR(SphereEmitter);
ZORVO_CREATOR(BrownianEmitter);

} // namespace SG
