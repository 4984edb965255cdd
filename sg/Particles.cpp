/*
 * Runs and draws a particle system. OncePerFrame lets one onUpdate per renderer frame reach step.
 * step runs the operators over the pool, advances each record through its emitter, spawns what the
 * emitters owe up to the cap, and sets the node's bounds from the box of positions. fields reads
 * the emitter and operator names, and link rebuilds the resolved lists from them. draw hands the
 * renderer the records in place, with their stride and field offsets.
 */
#include "sg/Particles.h"
#include "rend/Registries.h"
#include "rend/Renderer.h"
#include "sg/MeshRegistry.h"
#include "sg/ParticleEmitters.h"
#include "sg/ParticleOperators.h"
#include <algorithm>
#include <cmath>
#include <cstddef>

namespace SG {

// lastFrame_ starts empty, so the very first call returns true even when the renderer's frame
// number is 0; later calls in the same frame compare equal and return false.
bool OncePerFrame::firstTime()
{
    if (!Rend::currentRenderer)
        return false;
    const uint64_t frame = Rend::currentRenderer->frameNumber();
    if (lastFrame_ == frame)
        return false;
    lastFrame_ = frame;
    return true;
}

float rendererFrameTime()
{
    return Rend::currentRenderer ? static_cast<float>(Rend::currentRenderer->frameTime()) : 0.0f;
}

namespace {

// Widens the box [low, high] to take in p, axis by axis.
void extendBox(Math::Vector3& low, Math::Vector3& high, const Math::Vector3& p)
{
    // Skipping the high test once a value has lowered low relies on low <= high on each axis,
    // which step sets up by seeding both corners with one point.
    for (int axis = 0; axis < 3; ++axis) {
        const float value = p.data()[axis];
        if (value < low.data()[axis])
            low.data()[axis] = value;
        else if (value > high.data()[axis])
            high.data()[axis] = value;
    }
}

// A counted list of names (count, then each name).
void nameListField(Core::FieldVisitor& v, const char* listName, std::vector<std::string>& names)
{
    // Writing passes names.size() as the count; reading gets the stored count back.
    const uint32_t stored = v.beginList(listName, static_cast<uint32_t>(names.size()));
    if (v.reading()) {
        names.clear();
        // The count comes from outside: names stop where the input does.
        for (uint32_t i = 0; i < stored && v.more(); ++i) {
            std::string name;
            v.beginItem();
            v.string("name", name);
            v.endItem();
            if (!v.more())
                break;
            names.push_back(name);
        }
    } else {
        for (std::string& name : names) {
            v.beginItem();
            v.string("name", name);
            v.endItem();
        }
    }
    v.endList();
}

} // namespace

Particles::Particles()
{
    drawable_ = true;
    drawLast_ = true;
    particles_.reserve(kReservedParticles);
}

void Particles::fields(Core::FieldVisitor& v)
{
    Node::fields(v);
    v.string("shader", shaderName_);
    v.string("instanceMesh", instanceMeshName_);
    // Tools walk the body as data and look nothing up.
    if (v.reading() && v.live()) {
        shader_ = Rend::ShaderRegistry::instance().find(shaderName_);
        instanceMesh_ = MeshRegistry::instance().find(instanceMeshName_);
    }
    // The resolved lists are emptied on every read, tools included; link rebuilds them from the
    // names read below, so until then step runs no operator or emitter.
    if (v.reading()) {
        emitters_.clear();
        operators_.clear();
    }
    nameListField(v, "emitters", emitterNames_);
    nameListField(v, "operators", operatorNames_);
}

void Particles::setShader(const Ref<Rend::Shader>& shader)
{
    shader_.reset();
    shader_ = shader;
    shaderName_ = shader ? shader->name : std::string();
}

void Particles::setInstanceMesh(const Ref<Mesh>& mesh)
{
    instanceMesh_.reset();
    instanceMesh_ = mesh;
    instanceMeshName_ = mesh ? mesh->name() : std::string();
}

void Particles::link(const Ref<Node>& root)
{
    // The lists are rebuilt from the names, which stay: linking again
    // finds the same nodes, and the names are written back as read.
    emitters_.clear();
    operators_.clear();
    // Without a root both lists stay empty, while the names are kept for a later link.
    if (!root)
        return;
    for (const std::string& name : emitterNames_)
        if (Ref<ParticleEmitter> emitter = refCast<ParticleEmitter>(root->findNode(name)))
            emitters_.push_back(emitter);
    // A name that finds no node, or finds a node that is not a ParticleOperator, adds nothing;
    // found operators go through insertOperator so the ForceToVelocity ordering holds.
    for (const std::string& name : operatorNames_)
        if (Ref<ParticleOperator> op = refCast<ParticleOperator>(root->findNode(name)))
            insertOperator(op);
}

void Particles::addEmitter(const Ref<ParticleEmitter>& emitter)
{
    if (!emitter)
        return;
    emitters_.push_back(emitter);
    emitterNames_.push_back(emitter->name());
}

void Particles::addOperator(const Ref<ParticleOperator>& op)
{
    if (!op)
        return;
    insertOperator(op);
    operatorNames_.push_back(op->name());
}

void Particles::insertOperator(const Ref<ParticleOperator>& op)
{
    // Adding A, B, a ForceToVelocity F, then C gives [C, B, A, F]: each other operator goes to the
    // front, and every ForceToVelocity stays behind them in the order it was added.
    if (dynamic_cast<ForceToVelocity*>(op.get()))
        operators_.push_back(op);
    else
        operators_.insert(operators_.begin(), op);
}

void Particles::onUpdate(float)
{
    // The time passed in is not used; the step length is the renderer's frame time.
    if (frame_.firstTime())
        step(rendererFrameTime());
}

void Particles::step(float dt)
{
    for (const Ref<ParticleOperator>& op : operators_)
        op->affect(particles_, dt);

    // Both corners start at the first record's position, or at the origin for an empty pool, so
    // the box is never inverted.
    boxMin_ = boxMax_ = particles_.empty() ? Math::Vector3() : particles_.front().position;
    for (Particle& particle : particles_) {
        if (particle.emitter)
            particle.emitter->advance(particle, dt);
        extendBox(boxMin_, boxMax_, particle.position);
    }
    for (const Ref<ParticleEmitter>& emitter : emitters_)
        spawnOwed(*emitter);

    // The sphere wraps the box: corners (0,0,0) and (2,2,1) give an extent of length 3, radius 1.5
    // and centre (1,1,0.5).
    const Math::Vector3 extent = boxMax_ - boxMin_;
    setBounds(Vis::BoundingSphere(extent.length() * 0.5f, (boxMin_ + boxMax_) * 0.5f));
}

void Particles::spawnOwed(ParticleEmitter& emitter)
{
    // Every spawn appends a record, so the cap ends this loop whatever
    // `pending` holds: past 2^25 subtracting 1 no longer changes it.
    while (emitter.ready() && particles_.size() < kMaxParticles) {
        particles_.emplace_back();
        emitter.spawn(particles_.back());
        extendBox(boxMin_, boxMax_, particles_.back().position);
    }
    if (emitter.ready()) {
        // At the cap the whole particles owed are dropped; the fraction stays.
        float& pending = emitter.props.pending;
        // A pending count of 3.75 becomes 0.75; an infinite or NaN count becomes 0.
        pending = std::isfinite(pending) ? pending - std::floor(pending) : 0.0f;
    }
}

void Particles::draw(Rend::Renderer& renderer)
{
    Rend::SceneParticles pool;
    // The renderer reads the records in place through this byte pointer, the stride and the
    // offsets, so it sees Particle's own layout; the pointer stays valid only until the pool next
    // grows.
    pool.records = reinterpret_cast<const unsigned char*>(particles_.data());
    pool.count = particles_.size();
    pool.stride = sizeof(Particle);
    pool.positionOffset = offsetof(Particle, position);
    pool.previousPositionOffset = offsetof(Particle, previousPosition);
    pool.sizeOffset = offsetof(Particle, size);
    pool.lifeOffset = offsetof(Particle, life);
    pool.colourOffset = offsetof(Particle, colour);
    pool.drawStyle = drawStyle;
    pool.shader = shader_.get();
    pool.instanceMesh = instanceMesh_.get();
    pool.lit = lit;
    renderer.drawParticles(pool);
}

} // namespace SG
