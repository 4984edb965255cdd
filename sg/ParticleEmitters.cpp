/*
 * Creates and moves particles for several emitter kinds. Each kind's spawn positions and aims a
 * particle. All kinds except Newton call baseSpawn, which draws energy, mass, size, life and
 * colour in a fixed order. Each advance moves the particle, and all advances except Newton's end
 * in finishAdvance, which clears the force, kills spent particles and respawns them while
 * particles are owed. The debt of owed particles lives in props.pending: onUpdate adds rate x
 * frame time once per frame, a burst sets it to the rate when resources are created, and each
 * spawn subtracts one.
 */
#include "sg/ParticleEmitters.h"
#include <cmath>
#include "core/Random.h"

namespace SG {

namespace {

// Maps rand01 linearly: 0 becomes -1 and 0.5 becomes 0.
float rand11() { return 2.0f * Core::rand01() - 1.0f; }

// Three draws in x, y, z order.
Math::Vector3 randomVector()
{
    // Separate statements pin the order in which the three values are drawn.
    const float x = rand11();
    const float y = rand11();
    const float z = rand11();
    return {x, y, z};
}

// The direction of a random point in the cube from -1 to 1 on each axis.
Math::Vector3 randomDirection() { return randomVector().normalised(); }

// Speed base + spread x (1 + 0.5 rand01).
float spreadSpeed(const ParticleEmitterProps& props)
{
    // Example: base 1, spread 2 and a draw of 0.5 give 1 + 2 x 1.25 = 3.5. The result always lies
    // between base + spread and base + 1.5 spread.
    return props.speedBase + props.speedSpread * (1.0f + 0.5f * Core::rand01());
}

} // namespace

void ParticleEmitterProps::fields(Core::FieldVisitor& v)
{
    v.u32("reserved", reserved);
    v.f32("rate", rate);
    v.f32("pending", pending);
    v.i32("flags", flags);
    v.f32("unused", unused);
    v.f32("lifeBase", lifeBase);
    v.f32("lifeSpread", lifeSpread);
    v.f32("massBase", massBase);
    v.f32("massSpread", massSpread);
    v.f32("speedBase", speedBase);
    v.f32("speedSpread", speedSpread);
    v.f32("sizeBase", sizeBase);
    v.f32("sizeSpread", sizeSpread);
    v.f32("energyBase", energyBase);
    v.f32("energySpread", energySpread);
    v.f32("energyDecay", energyDecay);
    v.f32("sizeRate", sizeRate);
    v.floats("colour", colour, 4);
    v.floats("colourSpread", colourSpread, 4);
    v.f32("jitter", jitter);
    v.floats("drift", drift.data(), 3);
    v.f32("upper", upper);
    v.f32("lower", lower);
}

// ParticleEmitter -------------------------------------------------------------

void ParticleEmitter::fields(Core::FieldVisitor& v)
{
    Node::fields(v);
    props.fields(v);
}

void ParticleEmitter::createResources()
{
    // A burst emitter owes its whole rate once, here; accumulate never adds more.
    if (props.flags & ParticleEmitterProps::kBurst)
        props.pending = props.rate;
}

void ParticleEmitter::onUpdate(float)
{
    // Only the first call in a frame accumulates, and it uses the renderer's frame time rather
    // than the time argument.
    if (frame_.firstTime())
        accumulate(rendererFrameTime());
}

void ParticleEmitter::accumulate(float seconds)
{
    // Example: a rate of 30 over 0.1 s adds 3 owed particles.
    if (!(props.flags & ParticleEmitterProps::kBurst))
        props.pending += seconds * props.rate;
}

void ParticleEmitter::spawn(Particle& p) { baseSpawn(p); }

void ParticleEmitter::baseSpawn(Particle& p)
{
    // The draws come in this order: energy, mass, size, life, colour.
    p.emitter = this;
    p.energy = props.energyBase + rand11() * props.energySpread;
    const float mass = props.massBase + rand11() * props.massSpread;
    p.mass = mass;
    // A negative mass is how a show turns a pushing force into a pulling
    // one, so only a mass whose inverse is not a number a force can scale
    // (0, NaN, or so small that 1 / m overflows) takes no force instead of
    // an endless or undefined one.
    const float inverse = 1.0f / mass;
    // Mass 0 gives 1/0 = inf, so the inverse becomes 0 and forces do nothing. Mass -2 keeps its
    // inverse of -0.5.
    p.inverseMass = std::isfinite(inverse) ? inverse : 0.0f;
    p.size = props.sizeBase + rand11() * props.sizeSpread;
    const float life = props.lifeBase + rand11() * props.lifeSpread;
    p.life = life;
    // lifeSpan keeps the starting life while life counts down.
    p.lifeSpan = life;
    for (int i = 0; i < 4; ++i)
        p.colour[i] = props.colour[i] + rand11() * props.colourSpread[i];
    props.pending -= 1.0f;
}

void ParticleEmitter::finishAdvance(Particle& p)
{
    // The force is cleared after every step, so operators build it up again from zero each frame.
    p.force = Math::Vector3();
    // Negative energy or negative size ends the particle just as running out of life does.
    if (p.energy < 0.0f || p.size < 0.0f)
        p.life = 0.0f;
    // A dead particle is reused only with kRespawn set and at least one whole particle owed, so
    // respawning stays within the rate.
    if (p.life <= 0.0f && (props.flags & ParticleEmitterProps::kRespawn) && ready())
        spawn(p);
}

// Bubbles -------------------------------------------------------------------

BubbleEmitter::BubbleEmitter()
{
    // Bubbles default to drifting along -y and fade beyond a distance of 100 from the emitter.
    props.drift = {0, -1, 0};
    props.upper = 100.0f;
}

void BubbleEmitter::spawn(Particle& p)
{
    // The three draws here come before baseSpawn's draws.
    const Math::Vector3 r = randomVector();
    baseSpawn(p);
    p.position = p.previousPosition = worldPosition();
    // Starts at the drift velocity plus a push of length jitter.
    p.velocity = props.drift + (props.drift * r).normalised() * props.jitter;
}

void BubbleEmitter::advance(Particle& p, float dt)
{
    const Math::Vector3 u = randomDirection();
    const Math::Vector3 acceleration = props.drift + u * props.jitter;
    p.velocity += acceleration * dt;
    p.previousPosition = p.position;
    p.position += p.velocity; // one whole velocity per step
    p.energy -= dt * props.energyDecay;
    // Life drops only here, by 2 x dt, and only while the bubble is farther than upper - lower
    // from the emitter.
    if (worldPosition().distance(p.position) > props.upper - props.lower)
        p.life -= 2.0f * dt;
    p.colour[3] = props.colour[3] * p.energy;
    finishAdvance(p);
}

// Fire and smoke ----------------------------------------------------------------

namespace {

// Spawned at the emitter, leaving along drift plus a random push.
void spawnPuff(const ParticleEmitterProps& props, const Math::Vector3& at, const Math::Vector3& u, float push,
               Particle& p)
{
    p.position = p.previousPosition = at;
    p.velocity = props.drift + u * push;
}

// Flickers sideways, grows by `growth` x sizeRate per second and fades.
void advancePuff(const ParticleEmitterProps& props, float growth, Particle& p, float dt)
{
    const Math::Vector3 u = randomDirection();
    // c lies within ±0.5 x jitter, and the flicker only affects x and z.
    const float c = (Core::rand01() - 0.5f) * props.jitter;
    const Math::Vector3 flicker(u.x * c, 0.0f, u.z * c);
    p.previousPosition = p.position;
    p.position += (p.velocity + flicker) * dt;
    // growth is -1 for fire, which shrinks, and +1 for smoke, which grows.
    p.size += growth * props.sizeRate * dt;
    p.energy -= props.energyDecay * dt;
    p.life -= dt;
    p.colour[3] = props.colour[3] * p.energy;
}

} // namespace

void FireEmitter::spawn(Particle& p)
{
    const Math::Vector3 r = randomVector();
    baseSpawn(p);
    // The push has length jitter, along the normalised drift * r.
    spawnPuff(props, worldPosition(), (props.drift * r).normalised(), props.jitter, p);
}

void FireEmitter::advance(Particle& p, float dt)
{
    advancePuff(props, -1.0f, p, dt);
    finishAdvance(p);
}

void SmokeEmitter::spawn(Particle& p)
{
    // Direction and speed are drawn before baseSpawn; the speed ranges from 0 to jitter.
    const Math::Vector3 u = randomDirection();
    const float s = Core::rand01() * props.jitter;
    baseSpawn(p);
    spawnPuff(props, worldPosition(), u, s, p);
}

void SmokeEmitter::advance(Particle& p, float dt)
{
    advancePuff(props, 1.0f, p, dt);
    finishAdvance(p);
}

// Newton --------------------------------------------------------------------------

void NewtonEmitter::spawn(Particle& p)
{
    // Without baseSpawn, every field except emitter keeps what the record held before.
    p.emitter = this;
    props.pending -= 1.0f;
}

// No finishAdvance runs, so these records are never cleared, killed or respawned.
void NewtonEmitter::advance(Particle&, float) {}

// Rain ----------------------------------------------------------------------------

void RainEmitter::spawn(Particle& p)
{
    baseSpawn(p);
    const Math::Vector3 w = worldPosition();
    // sizeBase is the half side of the square. Example: an emitter at x = 5 with sizeBase 2 spawns
    // between x = 3 and x = 7.
    const float x = w.x + rand11() * props.sizeBase;
    const float z = w.z + rand11() * props.sizeBase;
    p.position = p.previousPosition = {x, w.y + props.upper, z};
    // The falling speed runs from 0.1 up to speedBase. Example: speedBase 1 gives y velocities
    // from -0.1 to -1.
    p.velocity = {0.0f, -0.1f - Core::rand01() * (props.speedBase - 0.1f), 0.0f};
}

void RainEmitter::advance(Particle& p, float dt)
{
    const Math::Vector3 u = randomDirection();
    const float c = rand11() * props.jitter;
    const Math::Vector3 sway(u.x * c, 0.0f, u.z * c);
    p.previousPosition = p.position;
    // drift is added on top of the stored velocity each step rather than accumulated into it.
    p.position += (props.drift + p.velocity + sway) * dt;
    p.size += props.sizeRate * dt;
    p.life -= dt;
    p.energy -= dt * props.energyDecay;
    p.colour[3] = props.colour[3] * p.energy;
    // Absolute heights: the band does not move with the emitter.
    if (p.position.y < props.lower || p.position.y > props.upper + 1.0f)
        p.life = 0.0f;
    finishAdvance(p);
}

// Sphere ----------------------------------------------------------------------------

void SphereEmitter::spawn(Particle& p)
{
    const Math::Vector3 u = randomDirection();
    baseSpawn(p);
    // Placed on a sphere of radius sizeBase and moving outward along that same direction.
    p.position = p.previousPosition = worldPosition() + u * props.sizeBase;
    p.velocity = u * spreadSpeed(props);
}

void SphereEmitter::advance(Particle& p, float dt)
{
    p.previousPosition = p.position;
    p.size += props.sizeRate * dt;
    p.position += p.velocity * dt;
    p.life -= dt;
    p.energy -= dt * props.energyDecay;
    p.colour[3] = p.energy;
    finishAdvance(p);
}

// Brownian ----------------------------------------------------------------------------

Math::Vector3 BrownianEmitter::signedAxis()
{
    int axis = 0;
    do {
        // Redraws until the axis differs from the last one. Since lastAxis starts at 0, the first
        // draw always gives axis 1 or 2.
        axis = Core::randomInt() % 3;
    } while (axis == lastAxis);
    lastAxis = axis;
    // An odd draw gives +1 and an even draw gives -1.
    const float sign = (Core::randomInt() % 2 == 1) ? 1.0f : -1.0f;
    Math::Vector3 d;
    d.data()[axis] = sign;
    return d;
}

void BrownianEmitter::spawn(Particle& p)
{
    const Math::Vector3 d = signedAxis();
    baseSpawn(p);
    // Starts upper - lower away from the emitter along the chosen axis.
    p.position = p.previousPosition = worldPosition() + d * (props.upper - props.lower);
    p.velocity = d * spreadSpeed(props);
}

void BrownianEmitter::advance(Particle& p, float dt)
{
    p.previousPosition = p.position;
    p.size += props.sizeRate * dt;
    p.position += p.velocity * dt;
    // After the first step, velocity is replaced by a unit axis vector, so the spawn speed only
    // matters for that first step.
    p.velocity = signedAxis();
    p.life -= dt;
    p.energy -= dt * props.energyDecay;
    p.colour[3] = p.energy;
    finishAdvance(p);
}

} // namespace SG
