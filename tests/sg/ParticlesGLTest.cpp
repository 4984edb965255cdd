/*
 * GL tests that draw SG::Particles into the test context and read pixels back. The first test
 * tries each draw style, plus quads instanced from a mesh. In every case only living particles may
 * show, in their own colour, and the GL state must be the same after drawing as before. The second
 * test runs a sphere emitter's burst through update and step before drawing, then counts blue
 * pixels. Positions use the identity view, so normalised coordinates map straight to window
 * pixels.
 */
#include "GLState.h"
#include "GLTestContext.h"
#include "SceneFixtures.h"
#include "Tree.h"
#include "sg/Containers.h"
#include "sg/ParticleEmitters.h"
#include "sg/Particles.h"
#include <GL/glew.h>
#include <gtest/gtest.h>

using GLTestContext::readPixel;
using Math::Vector3;

namespace {

class ParticlesGL : public GLTestContext::Fixture {};

// Window pixel of a point in the identity view (x, y in -1..1).
int pixelOf(float ndc) { return int((ndc + 1.0f) * 0.5f * float(GLTestContext::kWidth)); }

// Whether any pixel within one of (x, y) is not black.
bool drawnNear(float ndcX, float ndcY)
{
    // x and y both scale by kWidth: −0.5 maps to a quarter of kWidth and 0.5 to three quarters.
    const int x = pixelOf(ndcX), y = pixelOf(ndcY);
    // Checks the 3 × 3 block around the point, so drawing one pixel off still counts.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const GLTestContext::Pixel p = readPixel(x + dx, y + dy);
            if (p.r != 0 || p.g != 0 || p.b != 0)
                return true;
        }
    return false;
}

// The 0.15 offset to previousPosition gives line styles a segment to draw. The colour is opaque
// red, and life 0 marks the record as dead.
SG::Particle particleAt(const Vector3& position, float life)
{
    SG::Particle p;
    p.position = position;
    p.previousPosition = position + Vector3(0.15f, 0, 0);
    p.size = 0.1f;
    p.life = life;
    p.colour[0] = 1.0f;
    p.colour[1] = 0.0f;
    p.colour[2] = 0.0f;
    p.colour[3] = 1.0f;
    return p;
}

} // namespace

TEST_F(ParticlesGL, EveryStyleDrawsTheLivingAndNeverTheDead)
{
    const Vector3 first(-0.5f, -0.5f, 0), second(0.5f, -0.5f, 0), dead(0.0f, 0.5f, 0);
    Tree<SG::Mesh> quad = SceneFixtures::quadMesh("particle-quad.msh", 1, 1);
    struct Case {
        uint16_t style;
        bool instances;
    };
    // The four styles are drawn without a mesh, then quads are drawn again instanced from the quad
    // mesh.
    for (const Case& c : {Case{SG::Particles::kPoints, false}, Case{SG::Particles::kLines, false},
                          Case{SG::Particles::kQuads, false}, Case{SG::Particles::kLineLoop, false},
                          Case{SG::Particles::kQuads, true}}) {
        GLTestContext::startFrame(renderer());
        // A new Particles node per case keeps one style's pool and state out of the next.
        Tree<SG::Particles> particles(new SG::Particles);
        particles->drawStyle = c.style;
        if (c.instances)
            particles->setInstanceMesh(quad);
        // The dead record sits between the living in storage order, so a loop that joined records
        // in order would draw towards it.
        particles->particles() = {particleAt(first, 1.0f), particleAt(dead, 0.0f), particleAt(second, 0.5f)};
        particles->particles()[1].size = 0.3f; // a dead record large enough to show

        // draw must restore every state GLState reads, so an empty difference string is expected.
        const GLState::Snapshot before = GLState::read();
        particles->draw(renderer());
        EXPECT_EQ(GLState::differences(before, GLState::read()), "") << c.style;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.style;

        EXPECT_TRUE(drawnNear(first.x, first.y)) << c.style << " instances " << c.instances;
        EXPECT_TRUE(drawnNear(second.x, second.y)) << c.style << " instances " << c.instances;
        EXPECT_FALSE(drawnNear(dead.x, dead.y)) << c.style << " instances " << c.instances;
        // The loop joins the living only: nothing between them and the dead one.
        EXPECT_FALSE(drawnNear(-0.25f, 0.0f)) << c.style << " instances " << c.instances;
        if (c.style == SG::Particles::kLineLoop) {
            // (0, −0.5) is the midpoint of the two living particles, which the loop joins.
            EXPECT_TRUE(drawnNear(0.0f, -0.5f));
        }
        // The colour check is skipped for instanced quads, where the mesh is drawn instead of the
        // particle's own colour.
        if (!c.instances) {
            // The particle's own colour, not the current one.
            const GLTestContext::Pixel centre = readPixel(pixelOf(first.x), pixelOf(first.y));
            EXPECT_GT(centre.r, 0) << c.style;
            EXPECT_EQ(centre.g, 0) << c.style;
        }
    }
}

TEST_F(ParticlesGL, AnEmitterFillsTheScreenWithQuadsInItsColour)
{
    // Simulated, then drawn: a sphere emitter's burst shows as blue quads
    // around the origin.
    Tree<SG::Group> root(new SG::Group);
    Tree<SG::SphereEmitter> emitter(new SG::SphereEmitter);
    emitter->props.flags = SG::ParticleEmitterProps::kBurst;
    emitter->props.rate = 40.0f;
    emitter->props.sizeBase = 0.5f;
    emitter->props.speedBase = 0.0f;
    emitter->props.lifeBase = 10.0f;
    emitter->props.energyDecay = 0.0f;
    emitter->props.sizeRate = 0.0f;
    const float blue[4] = {0, 0, 1, 1};
    std::copy(blue, blue + 4, emitter->props.colour);
    emitter->createResources(); // a burst owes its whole rate
    Tree<SG::Particles> particles(new SG::Particles);
    root->addChild(emitter);
    root->addChild(particles);
    particles->addEmitter(emitter);
    // update places the emitter in the world first, so step(0) spawns the 40 owed particles with
    // no time passing.
    root->update(0.0f);
    particles->step(0.0f);
    ASSERT_EQ(particles->particles().size(), 40u);
    // Shrinking the quads to 0.1 keeps the burst well inside the window around the 0.5-radius
    // sphere.
    for (SG::Particle& p : particles->particles())
        p.size = 0.1f;
    particles->draw(renderer());
    int bluePixels = 0;
    for (int y = 0; y < GLTestContext::kHeight; ++y)
        for (int x = 0; x < GLTestContext::kWidth; ++x) {
            const GLTestContext::Pixel p = readPixel(x, y);
            // Only pure blue pixels count, so any red or green from other drawing is excluded.
            bluePixels += (p.b > 200 && p.r == 0 && p.g == 0) ? 1 : 0;
        }
    // More than 40 blue pixels means the quads cover more than one pixel each on average.
    EXPECT_GT(bluePixels, 40);
    EXPECT_FALSE(drawnNear(0.9f, 0.9f)); // beyond the sphere of radius 0.5 and a quad
}
