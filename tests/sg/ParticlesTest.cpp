#include "SceneFixtures.h"
#include "Tree.h"
#include "core/BinaryStream.h"
#include "core/Random.h"
#include "platform/ApplicationAdapter.h"
#include "sg/Containers.h"
#include "sg/ParticleEmitters.h"
#include "sg/ParticleOperators.h"
#include "sg/Particles.h"
#include "sg/SGClasses.h"
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>

using Math::Vector3;

namespace {

constexpr uint32_t kSeed = 1234;

// The numbers the generator gives after kSeed, in order: what an emitter
// seeded the same way draws.
class Draws {
public:
    Draws()
    {
        Core::seedRandom(kSeed);
        for (int i = 0; i < 64; ++i)
            ints_.push_back(Core::randomInt());
        Core::seedRandom(kSeed);
    }
    int nextInt() { return ints_.at(next_++); }
    float rand01() { return float(nextInt()) / float(Core::kRandomMax); }
    float rand11() { return 2.0f * rand01() - 1.0f; }
    Vector3 vector()
    {
        const float x = rand11(), y = rand11();
        return {x, y, rand11()};
    }
    // The base spawn's eight draws: energy, mass, size, life, four colours.
    void skipBaseSpawn() { next_ += 8; }
    size_t used() const { return next_; }

private:
    std::vector<int> ints_;
    size_t next_ = 0;
};

void expectNear(const Vector3& actual, const Vector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// Places a node at `position` in the world (no parent).
template <class T>
Tree<T> placed(const Vector3& position, const std::string& name = std::string())
{
    Tree<T> node(new T);
    node->setName(name);
    node->setPosition(position);
    node->update(0.0f);
    return node;
}

// A renderer whose frames last a fixed time: the simulation's clock
// without a window.
class FixedClock : public Rend::ApplicationAdapter {
public:
    // `previous` is read before the renderer's constructor makes this one current.
    explicit FixedClock(double seconds, Rend::Renderer* previous = Rend::currentRenderer)
        : seconds_(seconds), previous_(previous)
    {
    }
    ~FixedClock() override { Rend::currentRenderer = previous_; }
    double frameTime() override { return seconds_; }
    void tickTimer() override {}
    void update(float) override {}

private:
    double seconds_;
    Rend::Renderer* previous_;
};

} // namespace

TEST(ParticleEmitters, SphereAndBubbleFollowTheirClosedForms)
{
    const Vector3 w(1, 2, 3);
    {
        Tree<SG::SphereEmitter> sphere = placed<SG::SphereEmitter>(w);
        sphere->props.sizeBase = 2.0f;
        sphere->props.speedBase = 3.0f;
        sphere->props.sizeRate = 0.5f;
        sphere->props.energyDecay = 0.25f;
        sphere->props.lifeBase = 4.0f;
        sphere->props.pending = 1.0f;
        Core::seedRandom(kSeed);
        SG::Particle p;
        sphere->spawn(p);
        EXPECT_FLOAT_EQ(sphere->props.pending, 0.0f);
        EXPECT_NEAR(p.position.distance(w), 2.0f, 1e-5f);
        EXPECT_NEAR(p.velocity.length(), 3.0f, 1e-5f);
        for (int i = 1; i <= 4; ++i) {
            sphere->advance(p, 0.5f);
            // Straight out along u at the base speed.
            EXPECT_NEAR(p.position.distance(w), 2.0f + 3.0f * 0.5f * float(i), 1e-4f);
            EXPECT_FLOAT_EQ(p.size, 2.0f + 0.5f * 0.5f * float(i));
            EXPECT_FLOAT_EQ(p.energy, 1.0f - 0.25f * 0.5f * float(i));
            EXPECT_FLOAT_EQ(p.colour[3], p.energy); // alpha is the energy itself
            EXPECT_FLOAT_EQ(p.life, 4.0f - 0.5f * float(i));
        }
        EXPECT_FLOAT_EQ(p.life, 2.0f);
    }
    {
        // No jitter: the velocity grows by drift x dt per step and the
        // position moves a whole velocity per step.
        Tree<SG::BubbleEmitter> bubble = placed<SG::BubbleEmitter>(w);
        bubble->props.drift = {0, 0.5f, 0};
        bubble->props.upper = 1000.0f;
        bubble->props.pending = 1.0f;
        SG::Particle p;
        bubble->spawn(p);
        expectNear(p.position, w, "bubble spawns at the emitter");
        expectNear(p.velocity, {0, 0.5f, 0}, "bubble leaves along the drift");
        const float dt = 0.1f;
        for (int n = 1; n <= 5; ++n) {
            bubble->advance(p, dt);
            const float rise = 0.5f * (float(n) + dt * float(n * (n + 1)) / 2.0f);
            expectNear(p.position, w + Vector3(0, rise, 0), "bubble position");
            EXPECT_FLOAT_EQ(p.life, 1.0f); // within upper - lower: no ageing
        }
        // Farther than upper - lower from the emitter: ageing at twice the time.
        bubble->props.upper = 0.5f;
        bubble->advance(p, dt);
        EXPECT_FLOAT_EQ(p.life, 1.0f - 2.0f * dt);
    }
}

TEST(ParticleEmitters, SpawnAndAdvanceAtFixedDraws)
{
    const Vector3 w(1, 2, 3);
    const Vector3 drift(0.5f, 2.0f, -1.0f);
    const float dt = 0.25f;

    // Fire: r, then the base spawn; flickers by (u.x c, 0, u.z c).
    {
        Tree<SG::FireEmitter> fire = placed<SG::FireEmitter>(w);
        fire->props.drift = drift;
        fire->props.jitter = 0.75f;
        Draws draws;
        const Vector3 r = draws.vector();
        draws.skipBaseSpawn();
        SG::Particle p;
        fire->spawn(p);
        expectNear(p.position, w, "fire position");
        expectNear(p.velocity, drift + (drift * r).normalised() * 0.75f, "fire velocity");
        const Vector3 start = p.position, velocity = p.velocity;
        const Vector3 u = draws.vector().normalised();
        const float c = (draws.rand01() - 0.5f) * 0.75f;
        fire->advance(p, dt);
        expectNear(p.position, start + (velocity + Vector3(u.x * c, 0, u.z * c)) * dt, "fire advance");
        expectNear(p.previousPosition, start, "fire previous position");
        EXPECT_FLOAT_EQ(p.size, 1.0f - dt); // shrinks
    }
    // Smoke: u and s before the base spawn; grows.
    {
        Tree<SG::SmokeEmitter> smoke = placed<SG::SmokeEmitter>(w);
        smoke->props.drift = drift;
        smoke->props.jitter = 2.0f;
        Draws draws;
        const Vector3 u = draws.vector().normalised();
        const float s = draws.rand01() * 2.0f;
        SG::Particle p;
        smoke->spawn(p);
        expectNear(p.velocity, drift + u * s, "smoke velocity");
        smoke->advance(p, dt);
        EXPECT_FLOAT_EQ(p.size, 1.0f + dt);
    }
    // Rain: the base spawn, then x, z and the fall speed.
    {
        const Vector3 w(1, 0, 3); // the drops start at height 10, inside lower..upper + 1
        Tree<SG::RainEmitter> rain = placed<SG::RainEmitter>(w);
        rain->props.sizeBase = 4.0f;
        rain->props.upper = 10.0f;
        rain->props.lower = -100.0f;
        rain->props.speedBase = 3.0f;
        rain->props.drift = {1, 0, 0};
        Draws draws;
        draws.skipBaseSpawn();
        const float x = draws.rand11(), z = draws.rand11(), fall = draws.rand01();
        SG::Particle p;
        rain->spawn(p);
        expectNear(p.position, {w.x + x * 4.0f, w.y + 10.0f, w.z + z * 4.0f}, "rain position");
        expectNear(p.velocity, {0, -0.1f - fall * 2.9f, 0}, "rain velocity");
        const Vector3 start = p.position;
        const Vector3 u = draws.vector().normalised();
        const float c = draws.rand11() * rain->props.jitter;
        rain->advance(p, dt);
        expectNear(p.position, start + (Vector3(1, 0, 0) + Vector3(0, -0.1f - fall * 2.9f, 0) + Vector3(u.x * c, 0, u.z * c)) * dt,
                   "rain advance");
        EXPECT_GT(p.life, 0.0f);
        // A floor above the drop kills it at its next advance (absolute height).
        rain->props.lower = 50.0f;
        rain->advance(p, dt);
        EXPECT_EQ(p.life, 0.0f);
    }
    // Brownian: a signed axis other than the last (not X at first), the base spawn, the speed.
    {
        Tree<SG::BrownianEmitter> brownian = placed<SG::BrownianEmitter>(w);
        brownian->props.upper = 3.0f;
        brownian->props.lower = 1.0f;
        brownian->props.speedBase = 2.0f;
        brownian->props.speedSpread = 1.0f;
        Draws draws;
        int axis = 0;
        do
            axis = draws.nextInt() % 3;
        while (axis == 0);
        const float sign = draws.nextInt() % 2 == 1 ? 1.0f : -1.0f;
        Vector3 d;
        d.data()[axis] = sign;
        draws.skipBaseSpawn();
        const float speed = 2.0f + 1.0f * (1.0f + 0.5f * draws.rand01());
        SG::Particle p;
        brownian->spawn(p);
        EXPECT_EQ(brownian->lastAxis, axis);
        expectNear(p.position, w + d * 2.0f, "brownian position");
        expectNear(p.velocity, d * speed, "brownian velocity");
        brownian->advance(p, dt);
        expectNear(p.position, w + d * 2.0f + d * speed * dt, "brownian advance");
        EXPECT_FLOAT_EQ(p.velocity.length(), 1.0f); // a unit axis from now on
        EXPECT_EQ(p.velocity.data()[axis], 0.0f);   // never the same axis twice
    }
    // Newton: a record that is never alive and never moves.
    {
        Tree<SG::NewtonEmitter> newton = placed<SG::NewtonEmitter>(w);
        newton->props.pending = 1.5f;
        SG::Particle p;
        newton->spawn(p);
        EXPECT_EQ(p.emitter, newton.get());
        EXPECT_EQ(p.life, 0.0f);
        EXPECT_FLOAT_EQ(newton->props.pending, 0.5f);
        newton->advance(p, dt);
        EXPECT_EQ(p.position, Vector3());
    }
}

TEST(ParticleEmitters, BaseSpawnDrawsInOrder)
{
    Tree<SG::SphereEmitter> sphere = placed<SG::SphereEmitter>({});
    sphere->props.energySpread = 0.5f;
    sphere->props.massSpread = 0.25f;
    sphere->props.sizeSpread = 0.125f;
    sphere->props.lifeSpread = 2.0f;
    for (int i = 0; i < 4; ++i)
        sphere->props.colourSpread[i] = 0.1f * float(i + 1);
    Draws draws;
    draws.vector();
    const float energy = draws.rand11(), mass = draws.rand11(), size = draws.rand11(), life = draws.rand11();
    SG::Particle p;
    sphere->spawn(p);
    EXPECT_FLOAT_EQ(p.energy, 1.0f + energy * 0.5f);
    EXPECT_FLOAT_EQ(p.mass, 0.1f + mass * 0.25f);
    EXPECT_FLOAT_EQ(p.size, 1.0f + size * 0.125f);
    EXPECT_FLOAT_EQ(p.life, 1.0f + life * 2.0f);
    EXPECT_FLOAT_EQ(p.lifeSpan, p.life);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(p.colour[i], 1.0f + draws.rand11() * 0.1f * float(i + 1)) << i;
}

TEST(ParticleOperators, AForceMovesAParticleByItsInverseMass)
{
    // A radial force of strength 3 at the origin and a particle spawned 1
    // along X: over 0.1 s the force sums (0.3, 0, 0), and the velocity
    // gains force / mass x 0.1. A negative mass pulls the particle in;
    // only a mass without a usable inverse (0, or too small for one) takes
    // no force.
    struct Case {
        float mass;
        float inverseMass;
    };
    const Case cases[] = {{2.0f, 0.5f}, {0.5f, 2.0f}, {-1.0f, -1.0f}, {-0.25f, -4.0f}, {0.0f, 0.0f}, {-0.0f, 0.0f}, {1e-39f, 0.0f}};
    Tree<SG::RadialForce> radial = placed<SG::RadialForce>({});
    radial->radius = 2.0f;
    radial->strength = 3.0f;
    SG::ForceToVelocity integrate;
    Tree<SG::SphereEmitter> sphere = placed<SG::SphereEmitter>({1, 0, 0});
    for (const Case& c : cases) {
        sphere->props = SG::ParticleEmitterProps();
        sphere->props.massBase = c.mass;
        sphere->props.sizeBase = 0.0f;
        sphere->props.speedBase = 0.0f;
        std::vector<SG::Particle> pool(1);
        sphere->spawn(pool[0]);
        EXPECT_EQ(pool[0].mass, c.mass);
        EXPECT_EQ(pool[0].inverseMass, c.inverseMass) << c.mass;
        radial->affect(pool, 0.1f);
        integrate.affect(pool, 0.1f);
        expectNear(pool[0].velocity, {0.03f * c.inverseMass, 0, 0}, "velocity");
        if (c.mass < 0.0f) {
            EXPECT_LT(pool[0].velocity.x, 0.0f) << "pulled towards the centre, mass " << c.mass;
        }
    }
}

TEST(ParticleSystem, SpawnsWhatIsOwedInSinglePrecision)
{
    // Rate 10 over a frame of 0.25 s owes 2.5: two are spawned (respawns
    // in place first), 0.5 stays owed.
    {
        Tree<SG::Group> root(new SG::Group);
        Tree<SG::SphereEmitter> emitter(new SG::SphereEmitter);
        emitter->props.rate = 10.0f;
        emitter->props.lifeBase = 0.1f;
        Tree<SG::Particles> particles(new SG::Particles);
        root->addChild(emitter);
        root->addChild(particles);
        particles->addEmitter(emitter);
        emitter->props.pending = 1.0f;
        particles->step(0.0f);
        ASSERT_EQ(particles->particles().size(), 1u);
        emitter->accumulate(0.25f);
        EXPECT_FLOAT_EQ(emitter->props.pending, 2.5f);
        particles->step(0.25f); // the first dies (life 0.1) and is respawned in place
        EXPECT_EQ(particles->particles().size(), 2u);
        EXPECT_FLOAT_EQ(emitter->props.pending, 0.5f);
        EXPECT_GT(particles->particles()[0].life, 0.0f);
    }
    // Without respawning the pool grows by the rate, counted as the
    // single-precision pending count gives it, frame after frame.
    struct Case {
        float rate;
        float frame;
        int frames;
    };
    for (const Case& c : {Case{10.0f, 1.0f / 60.0f, 60}, Case{30.0f, 1.0f / 60.0f, 600}, Case{7.0f, 0.1f, 30},
                          Case{1000.0f, 1.0f / 144.0f, 100}}) {
        Tree<SG::Group> root(new SG::Group);
        Tree<SG::NewtonEmitter> emitter(new SG::NewtonEmitter);
        emitter->props.rate = c.rate;
        emitter->props.flags = 0;
        Tree<SG::Particles> particles(new SG::Particles);
        root->addChild(emitter);
        particles->addEmitter(emitter);
        float owed = 0.0f;
        size_t expected = 0;
        for (int i = 0; i < c.frames; ++i) {
            emitter->accumulate(c.frame);
            particles->step(c.frame);
            owed += c.frame * c.rate;
            for (; owed >= 1.0f; owed -= 1.0f)
                ++expected;
        }
        EXPECT_EQ(particles->particles().size(), expected) << c.rate << " per second";
        EXPECT_FLOAT_EQ(emitter->props.pending, owed) << c.rate << " per second";
        // Float sums may fall a hair short of a whole particle.
        EXPECT_NEAR(double(expected), double(c.rate) * c.frame * c.frames, 1.01) << c.rate << " per second";
    }
}

TEST(ParticleSystem, AnyPendingCountEndsAtThePoolCap)
{
    // Past 2^25 subtracting 1 no longer changes a float: only the cap ends
    // the spawning, and the whole particles owed are dropped there.
    const float huge[] = {33554432.0f, 1e30f, std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::infinity(), 262144.75f};
    for (float pending : huge) {
        Tree<SG::Group> root(new SG::Group);
        Tree<SG::NewtonEmitter> emitter(new SG::NewtonEmitter);
        emitter->props.pending = pending;
        Tree<SG::Particles> particles(new SG::Particles);
        root->addChild(emitter);
        particles->addEmitter(emitter);
        particles->step(0.016f);
        EXPECT_EQ(particles->particles().size(), SG::Particles::kMaxParticles) << pending;
        EXPECT_LT(emitter->props.pending, 1.0f) << pending;
        EXPECT_GE(emitter->props.pending, 0.0f) << pending;
        // A huge rate keeps owing; each step still ends, spawning nothing more.
        emitter->props.rate = 1e30f;
        emitter->accumulate(1.0f);
        particles->step(0.016f);
        EXPECT_EQ(particles->particles().size(), SG::Particles::kMaxParticles) << pending;
    }
    // At the cap, respawning in place still recycles the dead.
    Tree<SG::Group> root(new SG::Group);
    Tree<SG::SphereEmitter> emitter(new SG::SphereEmitter);
    emitter->props.pending = float(SG::Particles::kMaxParticles) + 8.0f;
    emitter->props.lifeBase = 0.01f;
    Tree<SG::Particles> particles(new SG::Particles);
    root->addChild(emitter);
    particles->addEmitter(emitter);
    particles->step(0.0f);
    ASSERT_EQ(particles->particles().size(), SG::Particles::kMaxParticles);
    emitter->props.pending = 3.0f;
    particles->step(0.1f); // all die; three come back in place
    size_t alive = 0;
    for (const SG::Particle& p : particles->particles())
        alive += p.alive() ? 1 : 0;
    EXPECT_EQ(alive, 3u);
}

TEST(ParticleOperators, ForceToVelocityRunsLastAndNewestOperatorsFirst)
{
    Tree<SG::Group> root(new SG::Group);
    Tree<SG::ForceToVelocity> integrate(new SG::ForceToVelocity);
    integrate->setName("integrate");
    Tree<SG::RadialForce> push(new SG::RadialForce);
    push->setName("push");
    push->radius = 2.0f; // reaches a plain distance below 4
    push->strength = 3.0f;
    Tree<SG::Force> wind(new SG::Force);
    wind->setName("wind");
    Tree<SG::NewtonEmitter> holder(new SG::NewtonEmitter);
    holder->setName("holder");
    Tree<SG::Particles> particles(new SG::Particles);
    for (const Ref<SG::Node>& node : std::vector<Ref<SG::Node>>{integrate, push, wind, holder, particles})
        root->addChild(node);
    root->update(0.0f);

    particles->addOperator(integrate);
    particles->addOperator(push);
    particles->addOperator(wind);
    ASSERT_EQ(particles->operators().size(), 3u);
    EXPECT_EQ(particles->operators()[0].get(), wind.get());
    EXPECT_EQ(particles->operators()[1].get(), push.get());
    EXPECT_EQ(particles->operators()[2].get(), integrate.get());

    // The force summed this step reaches the velocity in the same step.
    SG::Particle p;
    p.emitter = holder.get();
    p.position = {3, 0, 0};
    particles->particles().push_back(p);
    particles->step(0.5f);
    const SG::Particle& moved = particles->particles()[0];
    EXPECT_NEAR(moved.velocity.x, 3.0f * 0.5f * 1.0f * 0.5f, 1e-6f);

    // Linking by name gives the same order; names that find nothing or
    // another kind of node are dropped; linking again changes nothing.
    std::stringstream bytes;
    {
        Core::BinaryWriter writer(bytes);
        particles->fields(writer);
    }
    Tree<SG::Particles> copy(new SG::Particles);
    {
        Core::BinaryReader reader(bytes);
        copy->fields(reader);
    }
    EXPECT_EQ(copy->operatorNames(), (std::vector<std::string>{"integrate", "push", "wind"}));
    root->addChild(copy);
    for (int i = 0; i < 2; ++i) {
        root->linkTree(Ref<SG::Node>(root.get()));
        ASSERT_EQ(copy->operators().size(), 3u);
        EXPECT_EQ(copy->operators()[0].get(), wind.get());
        EXPECT_EQ(copy->operators()[2].get(), integrate.get());
    }
    Tree<SG::Particles> strays(new SG::Particles);
    strays->addEmitter(holder);
    strays->addOperator(integrate);
    root->addChild(strays);
    // "holder" now finds nothing; "integrate" finds an emitter, not an operator.
    integrate->setName("gone");
    holder->setName("integrate");
    root->linkTree(Ref<SG::Node>(root.get()));
    EXPECT_TRUE(strays->emitters().empty());
    EXPECT_TRUE(strays->operators().empty());
    EXPECT_EQ(strays->emitterNames(), std::vector<std::string>{"holder"}); // kept and written as read
}

TEST(ParticleOperators, ReflectionsMirrorAndABounceOfZeroKills)
{
    Tree<SG::Group> root(new SG::Group);
    Tree<SG::ReflectionPlane> floor(new SG::ReflectionPlane);
    root->addChild(floor);
    root->update(0.0f); // normal (0, 1, 0) through the origin

    // Bounce 2 with a unit normal: 0.5 behind becomes 0.5 in front, the
    // normal component of the velocity negated.
    floor->bounce = 2.0f;
    std::vector<SG::Particle> pool(1);
    pool[0].position = {1, -0.5f, 0};
    pool[0].velocity = {1, -3, 2};
    floor->affect(pool, 0.1f);
    expectNear(pool[0].position, {1, 0.5f, 0}, "mirrored position");
    expectNear(pool[0].velocity, {1, 3, 2}, "mirrored velocity");
    EXPECT_FLOAT_EQ(pool[0].energy, 1.0f - 0.05f);

    // Bounce 0 kills, also in a frame of no time (0 / 0 would be NaN energy).
    Tree<SG::SphereEmitter> emitter(new SG::SphereEmitter);
    root->addChild(emitter);
    Tree<SG::ReflectionSphere> ball(new SG::ReflectionSphere);
    root->addChild(ball);
    root->update(0.0f);
    for (float dt : {0.0f, 0.1f}) {
        for (SG::ParticleOperator* op : std::initializer_list<SG::ParticleOperator*>{floor.get(), ball.get()}) {
            floor->bounce = 0.0f;
            std::vector<SG::Particle> one(1);
            one[0].emitter = emitter.get();
            one[0].life = 5.0f;
            one[0].position = {0, -0.5f, 0.25f}; // behind the plane, inside the sphere
            op->affect(one, dt);
            EXPECT_FALSE(std::isnan(one[0].energy)) << dt;
            EXPECT_LT(one[0].energy, 0.0f) << dt;
            emitter->advance(one[0], dt);
            EXPECT_EQ(one[0].life, 0.0f) << dt;
        }
    }
    EXPECT_FALSE(std::isnan(SG::reflectionEnergyLoss(0.0f, 0.0f)));
}

TEST(ParticleSystem, EmptyPoolBoundsSitAtTheOriginAndDeadRecordsStayInTheBox)
{
    Tree<SG::Particles> particles(new SG::Particles);
    particles->step(0.1f);
    EXPECT_EQ(particles->localBounds().centre, Vector3());
    EXPECT_EQ(particles->localBounds().radius, 0.0f);

    Tree<SG::NewtonEmitter> newton(new SG::NewtonEmitter);
    SG::Particle a, b;
    a.emitter = b.emitter = newton.get();
    a.position = {-1, 0, 0};
    b.position = {3, 0, 0};
    particles->particles() = {a, b};
    particles->step(0.1f);
    EXPECT_EQ(particles->localBounds().centre, Vector3(1, 0, 0));
    EXPECT_FLOAT_EQ(particles->localBounds().radius, 2.0f);
}

TEST(ParticleSystem, StepsOncePerFrameHoweverOftenTheSceneUpdates)
{
    // Each frame lasts 0.5 s and owes one particle (rate 2), which flies
    // out from the emitter at speed 4; the scene is updated at the times
    // listed for each frame, as its scene effects would.
    struct Case {
        const char* what;
        std::vector<std::vector<float>> frames;
    };
    const Case cases[] = {
        {"two effects, other offsets", {{1.0f, 3.5f}, {1.1f, 3.6f}, {1.2f, 3.7f}}},
        {"two effects, one time", {{1.0f, 1.0f}, {1.1f, 1.1f}, {1.2f, 1.2f}}},
        {"one effect, held time", {{2.0f}, {2.0f}, {2.0f}}},
        {"two effects, held time", {{2.0f, 2.0f}, {2.0f, 2.0f}, {2.0f, 2.0f}}},
    };
    for (const Case& c : cases) {
        Core::seedRandom(kSeed);
        FixedClock clock(0.5);
        Tree<SG::Scene> scene = SceneFixtures::scene("s", {});
        Tree<SG::SphereEmitter> emitter(new SG::SphereEmitter);
        emitter->setName("e");
        emitter->setPosition({1, 2, 3});
        emitter->props.rate = 2.0f;
        emitter->props.sizeBase = 0.0f;
        emitter->props.speedBase = 4.0f;
        emitter->props.lifeBase = 100.0f;
        emitter->props.energyDecay = 0.0f;
        Tree<SG::Particles> particles(new SG::Particles);
        particles->addEmitter(emitter);
        scene->root()->addChild(emitter);
        scene->root()->addChild(particles);
        scene->setRoot(Ref<SG::Node>(scene->root()));

        for (size_t frame = 0; frame < c.frames.size(); ++frame) {
            clock.nextFrame();
            for (float time : c.frames[frame])
                scene->update(time);
            const std::vector<SG::Particle>& pool = particles->particles();
            ASSERT_EQ(pool.size(), frame + 1) << c.what << " frame " << frame;
            EXPECT_FLOAT_EQ(emitter->props.pending, 0.0f) << c.what << " frame " << frame;
            // The particle spawned in frame k has been advanced in each frame since.
            for (size_t k = 0; k <= frame; ++k)
                EXPECT_NEAR((pool[k].position - Vector3(1, 2, 3)).length(), 4.0f * 0.5f * float(frame - k), 1e-4f)
                    << c.what << " frame " << frame << " particle " << k;
        }
    }
}

TEST(ParticleEmitters, StoredBlockIs124BytesAndAShortBodyReadsSafely)
{
    SG::registerSGClasses();
    Tree<SG::FireEmitter> fire(new SG::FireEmitter);
    fire->props.rate = 12.5f;
    fire->props.pending = 3.0f;
    fire->props.flags = 3;
    fire->props.colour[2] = 0.25f;
    fire->props.drift = {1, 2, 3};
    fire->props.lower = -7.0f;
    const std::string withBlock = SceneFixtures::objectBytes(*fire);
    Tree<SG::Group> plain(new SG::Group);
    EXPECT_EQ(withBlock.size() - std::string("FireEmitter").size(),
              SceneFixtures::objectBytes(*plain).size() - std::string("Group").size() + 124);
    // Little-endian fields at their offsets in the block.
    const std::string block = withBlock.substr(withBlock.size() - 124);
    float rate, lower, blue;
    int32_t flags;
    std::memcpy(&rate, block.data() + 4, 4);
    std::memcpy(&flags, block.data() + 12, 4);
    std::memcpy(&blue, block.data() + 68 + 8, 4);
    std::memcpy(&lower, block.data() + 120, 4);
    EXPECT_EQ(rate, 12.5f);
    EXPECT_EQ(flags, 3);
    EXPECT_EQ(blue, 0.25f);
    EXPECT_EQ(lower, -7.0f);

    // Every cut of the body reads without running past the bytes; fields
    // the cut took keep their defaults.
    const std::string body = withBlock.substr(std::string("FireEmitter").size() + 1);
    for (size_t cut = 0; cut < body.size(); cut += 7) {
        std::istringstream in(body.substr(0, cut));
        Tree<SG::FireEmitter> read(new SG::FireEmitter);
        Core::BinaryReader reader(in);
        read->fields(reader);
        EXPECT_EQ(read->props.lower, 0.0f) << cut;
    }
    // A name list whose count runs past the input stops with the input.
    Tree<SG::Particles> empty(new SG::Particles);
    std::string particlesBody = SceneFixtures::objectBytes(*empty);
    particlesBody = particlesBody.substr(std::string("Particles").size() + 1);
    particlesBody.resize(particlesBody.size() - 8);
    particlesBody += std::string("\xff\xff\xff\x7f" "a\0b", 7);
    std::istringstream in(particlesBody);
    Tree<SG::Particles> read(new SG::Particles);
    Core::BinaryReader reader(in);
    read->fields(reader);
    EXPECT_EQ(read->emitterNames(), std::vector<std::string>{"a"}); // "b" was cut short
}
