/*
 * Tests the scene effect, which draws a scene found by name in the scene registry through one of
 * its cameras and updates it at the track time plus an offset. Helpers build a lit quad scene seen
 * by an orthographic camera, register it, and return an effect already resolved to it. The fixture
 * clears the scene registry after each test and restores renderer state and the current colour.
 * The tests cover the lighting result, depth shared by two effects drawn in one frame, a broad set
 * of GL state left unchanged, update timing, and how the effect's scene variable is written and
 * read back.
 */
#include "GLTestContext.h"
#include "SceneFixtures.h"
#include "Tree.h"
#include "efx/AllClasses.h"
#include "efx/SceneEffect.h"
#include "sg/Containers.h"
#include "sg/Light.h"
#include "sg/SceneRegistry.h"
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

using GLTestContext::readPixel;
using Math::Vector3;

namespace {

class SceneEffectGL : public GLTestContext::Fixture {
protected:
    void TearDown() override
    {
        // The base teardown runs first and the registry is cleared even for skipped tests; only
        // the GL reset is skipped then.
        GLTestContext::Fixture::TearDown();
        SG::SceneRegistry::instance().clear();
        if (IsSkipped())
            return;
        renderer().resetStates();
        // The current colour is set back to white so the colour set by the state test does not
        // carry into later tests.
        glColor4f(1, 1, 1, 1);
    }
};

// An effect showing `scene`, found by name.
Tree<EFX::SceneEffect> effectFor(const Ref<SG::Scene>& scene, float offset = 0)
{
    // Registered before the effect is created so that createResources can find the scene by its
    // name.
    SG::SceneRegistry::instance().add(scene);
    Tree<EFX::SceneEffect> effect(new EFX::SceneEffect);
    dynamic_cast<Core::StringVariable*>(effect->getVariable("Scene").get())->setValue(scene->name());
    dynamic_cast<Core::FloatVariable*>(effect->getVariable("Time Offset").get())->setValue(offset);
    // Run after both variables are set, so the Scene name resolves to the scene just registered.
    effect->createResources();
    return effect;
}

Tree<SG::DirectionalLight> light(float r, float g, float b, const Vector3& rotation = {})
{
    Tree<SG::DirectionalLight> made(new SG::DirectionalLight);
    made->diffuse[0] = r;
    made->diffuse[1] = g;
    made->diffuse[2] = b;
    // A zero rotation leaves the light facing the quad in the cases; a rotation of pi about x
    // turns it away.
    made->setRotation(rotation);
    return made;
}

// A quad lit by `sun`, seen by an orthographic camera at z = 5 that shows
// 64 units across the 64-pixel window.
Ref<SG::Scene> litQuad(const std::string& name, float size, float z, const Ref<SG::Node>& sun, bool lit = true)
{
    // The quad is centred at x, y 0 at depth z with sides of `size` units, so a 32-unit quad
    // covers the middle half of the window.
    Tree<SG::Model> quad = SceneFixtures::model("quad", SceneFixtures::quadMesh("quad", size, size), {0, 0, z});
    quad->lit = lit;
    Tree<SG::Scene> scene = SceneFixtures::scene(name, {quad, sun, SceneFixtures::orthoCamera("eye", 64, 64, {0, 0, 5})});
    scene->addCamera("eye", 0);
    return scene;
}

} // namespace

TEST_F(SceneEffectGL, LightsModelsThroughTheSceneLights)
{
    struct Case {
        const char* what;
        Tree<SG::Node> sun;
        bool lit;
        int minR, maxR, minG, maxG;
    };
    // Global ambient 0.2 plus the light's diffuse, times the default
    // material's 0.8 grey (the colour an unlit model shows).
    const Case cases[] = {
        {"red light facing the quad", light(0.6f, 0, 0), true, 158, 168, 36, 46},
        {"green light facing the quad", light(0, 0.6f, 0), true, 36, 46, 158, 168},
        {"red light turned away", light(0.6f, 0, 0, {3.14159265f, 0, 0}), true, 36, 46, 36, 46},
        {"unlit model", light(0.6f, 0, 0), false, 204, 204, 204, 204},
    };
    for (const Case& c : cases) {
        // Mask 3 clears colour and depth before each case, so no earlier quad remains.
        renderer().clearBuffers(3);
        Tree<EFX::SceneEffect> effect = effectFor(litQuad("lit", 32, 0, c.sun, c.lit));
        effect->draw(&renderer(), 1);
        const GLTestContext::Pixel p = readPixel(32, 32);
        EXPECT_GE(p.r, c.minR) << c.what;
        EXPECT_LE(p.r, c.maxR) << c.what;
        EXPECT_GE(p.g, c.minG) << c.what;
        EXPECT_LE(p.g, c.maxG) << c.what;
        // Pixel 2, 2 lies outside the 32-unit quad centred in the window, so it keeps the cleared
        // black.
        EXPECT_EQ(readPixel(2, 2).r, 0) << c.what << ": outside the quad";
        // Cleared between cases because every case registers a new scene under the same name.
        SG::SceneRegistry::instance().clear();
    }
}

TEST_F(SceneEffectGL, TwoSceneEffectsOfOneFrameShareTheDepthBuffer)
{
    struct Case {
        const char* what;
        float firstZ, secondZ;
        bool centreFromSecond;
    };
    // With the camera at z 5, a quad at z 2 is nearer than one at z -2.
    const Case cases[] = {{"second behind the first", 2, -2, false}, {"second in front", -2, 2, true}};
    for (const Case& c : cases) {
        renderer().clearBuffers(3);
        // The first a small red quad, the second a large green one.
        Tree<EFX::SceneEffect> first = effectFor(litQuad("first", 32, c.firstZ, light(1, 0, 0)));
        // The 60-unit quad is wider than the 32-unit one, so its rim shows whatever the depth
        // order.
        Tree<EFX::SceneEffect> second = effectFor(litQuad("second", 60, c.secondZ, light(0, 1, 0)));
        first->draw(&renderer(), 1);
        second->draw(&renderer(), 1);
        const GLTestContext::Pixel centre = readPixel(32, 32);
        // Pixel 5 lies outside the 32-unit quad, which spans 16 to 48, but inside the 60-unit one,
        // which spans 2 to 62.
        const GLTestContext::Pixel edge = readPixel(5, 32);
        // The centre's colour follows the z order in both cases, which holds only if the second
        // draw tests against the depth the first one wrote.
        EXPECT_EQ(centre.g > 150, c.centreFromSecond) << c.what;
        EXPECT_EQ(centre.r > 150, !c.centreFromSecond) << c.what;
        EXPECT_GT(edge.g, 150) << c.what << ": the second quad beyond the first";
        SG::SceneRegistry::instance().clear();
    }
}

TEST_F(SceneEffectGL, LeavesTheGLStateAsItFoundIt)
{
    // A state unlike the scene's in every respect it touches.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 640, 480, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(3, 4, 0);
    // The texture matrix mode is left current, so the check also covers which matrix mode the draw
    // returns to.
    glMatrixMode(GL_TEXTURE);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_GREATER);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_COLOR_MATERIAL);
    glCullFace(GL_FRONT);
    glFrontFace(GL_CW);
    glColor4f(0.25f, 0.5f, 0.75f, 1);

    const GLenum enables[] = {GL_DEPTH_TEST, GL_COLOR_MATERIAL, GL_NORMALIZE, GL_LIGHTING, GL_LIGHT0, GL_BLEND,
                              GL_CULL_FACE, GL_ALPHA_TEST, GL_TEXTURE_2D};
    // The stack depths catch a push without its pop, and the depth write mask catches writes left
    // off.
    const GLenum integers[] = {GL_DEPTH_FUNC,     GL_BLEND_SRC,   GL_BLEND_DST, GL_CULL_FACE_MODE,
                               GL_FRONT_FACE,     GL_MATRIX_MODE, GL_MODELVIEW_STACK_DEPTH,
                               GL_PROJECTION_STACK_DEPTH, GL_DEPTH_WRITEMASK};
    const GLenum floats[] = {GL_CURRENT_COLOR, GL_PROJECTION_MATRIX, GL_MODELVIEW_MATRIX};
    // Collects every queried value as a float in a fixed order so two snapshots compare element by
    // element; each entry of `floats` takes 16 slots, zero beyond what the query writes.
    auto snapshot = [&] {
        std::vector<float> state;
        for (GLenum e : enables)
            state.push_back(glIsEnabled(e));
        for (GLenum e : integers) {
            GLint value = 0;
            glGetIntegerv(e, &value);
            state.push_back(float(value));
        }
        for (GLenum e : floats) {
            float values[16] = {};
            glGetFloatv(e, values);
            state.insert(state.end(), values, values + 16);
        }
        float diffuse[4];
        // Light 0's diffuse colour catches a light parameter left set by the scene's light.
        glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        state.insert(state.end(), diffuse, diffuse + 4);
        return state;
    };
    const std::vector<float> before = snapshot();
    Tree<EFX::SceneEffect> effect = effectFor(litQuad("s", 32, 0, light(1, 0, 0)));
    effect->draw(&renderer(), 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(snapshot(), before);
    // The renderer's own record of enabled lights must be empty again.
    EXPECT_EQ(renderer().lightMask(), 0u);
    // Restores the modelview matrix mode, since the test left the texture matrix current.
    glMatrixMode(GL_MODELVIEW);
}

TEST_F(SceneEffectGL, UpdatesItsSceneAtTheTrackTimePlusItsOffsetEveryTimeItDraws)
{
    Tree<SG::Node> node(new SG::Group);
    Ref<SceneFixtures::RecordingController> controller(new SceneFixtures::RecordingController);
    node->addController(controller);
    // The scene holds only a group whose controller records every time it is updated with.
    Tree<SG::Scene> scene = SceneFixtures::scene("s", {node});
    Tree<EFX::SceneEffect> first = effectFor(scene, 2.5f);
    Tree<EFX::SceneEffect> second = effectFor(scene, 2.5f);
    // Both effects resolve to the same registered scene object.
    ASSERT_EQ(first->scene.get(), scene.get());

    // Two effects sharing the scene at one time each update it, and so
    // does a later draw at the same time.
    first->draw(&renderer(), 10);
    second->draw(&renderer(), 10);
    first->draw(&renderer(), 10);
    // Each of the three draws updates at 10 + 2.5 = 12.5; a repeated time and a shared scene do
    // not suppress an update.
    EXPECT_EQ(controller->times, (std::vector<float>{12.5f, 12.5f, 12.5f}));
    dynamic_cast<Core::FloatVariable*>(second->getVariable("Time Offset").get())->setValue(0);
    // With the offset set to 0 the update time is the track time itself, 10.
    second->draw(&renderer(), 10);
    EXPECT_EQ(controller->times, (std::vector<float>{12.5f, 12.5f, 12.5f, 10}));
}

TEST(SceneEffect, WritesTheSceneItHoldsOrTheNameItWasReadWith)
{
    // A fresh creator registry with every class registered lets readObject rebuild the effect from
    // its bytes.
    CreatorRegistry::destroyInstance();
    registerAllClasses();
    SG::SceneRegistry::instance().clear();
    Tree<EFX::SceneEffect> effect(new EFX::SceneEffect);
    dynamic_cast<Core::StringVariable*>(effect->getVariable("Scene").get())->setValue(std::string("not loaded"));
    // Serialised while no scene of that name is registered.
    const std::string bytes = SceneFixtures::objectBytes(*effect);

    std::istringstream in(bytes);
    Tree<EFX::SceneEffect> read = refCast<EFX::SceneEffect>(CreatorRegistry::instance().readObject(in));
    ASSERT_TRUE(read);
    read->createResources();
    // createResources finds no scene, so the scene reference stays empty.
    EXPECT_FALSE(read->scene);
    // Written again, the bytes still carry the name that was read.
    EXPECT_EQ(SceneFixtures::objectBytes(*read), bytes) << "a missing scene keeps its name";

    Tree<SG::Scene> scene = SceneFixtures::scene("loaded", {});
    SG::SceneRegistry::instance().add(scene);
    dynamic_cast<Core::StringVariable*>(read->getVariable("Scene").get())->setValue(std::string("loaded"));
    // Setting the variable alone, without another createResources, resolves the scene.
    EXPECT_EQ(read->scene.get(), scene.get()) << "the scene name rebuilds the effect";
    scene->setName("renamed");
    Core::StringValue written;
    // The serialised bytes are discarded; evaluate afterwards yields the scene's new name, not the
    // name the variable was set with.
    SceneFixtures::objectBytes(*read);
    read->evaluate("Scene", 0, &written);
    EXPECT_EQ(written.value, "renamed");
    SG::SceneRegistry::instance().clear();
    // Destroyed again so later tests do not see this test's registrations.
    CreatorRegistry::destroyInstance();
}
