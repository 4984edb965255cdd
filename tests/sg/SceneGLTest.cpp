/*
 * Draws small scenes into the test GL context and reads window pixels back to check where geometry
 * lands. The SceneGL fixture moves a private clock on with each draw, updates the scene at that
 * time, and collects from the camera the scene returns for it. Teardown clears the renderer's
 * camera and resets its states and the current colour. isDrawn and isBlack classify single pixels,
 * and expectDrawnRect uses them to pin a rectangle's edges to exact pixels. Most cases use an
 * orthographic view 64 units wide, so one world unit covers one pixel and the window centre is
 * pixel 32.
 */
#include "Tree.h"
#include "GLTestContext.h"
#include "SceneFixtures.h"
#include "rend/Shader.h"
#include "sg/Collector.h"
#include "anim/Variable.h"
#include "sg/Containers.h"
#include "sg/Deformers.h"
#include "sg/Light.h"
#include <GL/glew.h>
#include <cmath>
#include <gtest/gtest.h>

using GLTestContext::readPixel;
using Math::Vector3;

namespace {

class SceneGL : public GLTestContext::Fixture {
protected:
    // Runs the base teardown first, and a skipped test returns before touching the renderer.
    // Otherwise the camera is cleared, including one a test set by hand, and render states and the
    // current colour are reset so the next test starts from them.
    void TearDown() override
    {
        GLTestContext::Fixture::TearDown();
        if (IsSkipped())
            return;
        renderer().setCamera(nullptr);
        renderer().resetStates();
        glColor4f(1, 1, 1, 1);
    }

    // Updates the scene at a time of its own and draws it through its camera.
    void draw(SG::Scene& scene)
    {
        // Each call moves the clock on by one, so repeated draws of the same scene update at 1, 2,
        // 3 and so on rather than at a repeated time.
        time_ += 1.0f;
        scene.update(time_);
        SG::Node* camera = scene.cameraAt(time_);
        // With no camera at this time the collector is built at the origin.
        SG::CameraCollector collector(camera ? camera->worldPosition() : Vector3());
        scene.draw(collector, renderer(), false);
    }

private:
    float time_ = 0.0f;
};

// Unlit geometry takes the current colour, which the default material
// state sets to its diffuse grey.
bool isDrawn(int x, int y)
{
    const GLTestContext::Pixel p = readPixel(x, y);
    return p.r == 204 && p.g == 204 && p.b == 204;
}

// All three channels must be exactly zero, with no tolerance, so a blended edge pixel counts as
// neither drawn nor black.
bool isBlack(int x, int y)
{
    const GLTestContext::Pixel p = readPixel(x, y);
    return p.r == 0 && p.g == 0 && p.b == 0;
}

// Window rectangle [left, right) x [bottom, top) is drawn inside and black
// just outside.
void expectDrawnRect(int left, int bottom, int right, int top, const std::string& what)
{
    // Checks the bottom-left and top-right inside pixels and the centre, then the pixel just past
    // each edge. For (24, 24, 40, 40) that means drawn at (24, 24), (39, 39) and (32, 32), and
    // black at (23, 24), (24, 23), (40, 39) and (39, 40).
    EXPECT_TRUE(isDrawn(left, bottom)) << what;
    EXPECT_TRUE(isDrawn(right - 1, top - 1)) << what;
    EXPECT_TRUE(isDrawn((left + right) / 2, (bottom + top) / 2)) << what;
    // An edge on the window border has no pixel beyond it, so its outside check is skipped.
    if (left > 0) {
        EXPECT_TRUE(isBlack(left - 1, bottom)) << what;
    }
    if (bottom > 0) {
        EXPECT_TRUE(isBlack(left, bottom - 1)) << what;
    }
    if (right < GLTestContext::kWidth) {
        EXPECT_TRUE(isBlack(right, top - 1)) << what;
    }
    if (top < GLTestContext::kHeight) {
        EXPECT_TRUE(isBlack(right - 1, top)) << what;
    }
}

} // namespace

TEST_F(SceneGL, OrthographicCameraMapsAQuadOntoItsPixels)
{
    struct Case {
        const char* what;
        float cameraSize;
        Vector3 cameraAt, modelAt;
        float quadSize;
        int left, bottom, right, top;
    };
    // The camera sees cameraSize units across the 64-pixel window.
    const Case cases[] = {
        {"centred", 64, {0, 0, 5}, {0, 0, 0}, 16, 24, 24, 40, 40},
        {"camera moved right", 64, {8, 0, 5}, {0, 0, 0}, 16, 16, 24, 32, 40},
        {"model moved up", 64, {0, 0, 5}, {0, 12, -20}, 16, 24, 36, 40, 52},
        {"twice the zoom", 32, {0, 0, 5}, {8, 8, 0}, 8, 40, 40, 56, 56},
    };
    // Centred: 64 units over 64 pixels is one unit per pixel, so the 16-unit quad spans 32 - 8 to
    // 32 + 8. Moving the camera 8 units right shifts the image 8 pixels left. At size 32 each unit
    // is two pixels, so the 8-unit quad at (8, 8) spans 48 - 8 to 48 + 8.
    for (const Case& c : cases) {
        // The window is cleared for each case, so pixels from the previous case cannot satisfy the
        // checks.
        renderer().clearBuffers(3);
        Tree<SG::Model> model = SceneFixtures::model("quad", SceneFixtures::quadMesh("quad", c.quadSize, c.quadSize),
                                                    c.modelAt);
        Tree<SG::Scene> scene =
            SceneFixtures::scene("s", {model, SceneFixtures::orthoCamera("eye", c.cameraSize, c.cameraSize, c.cameraAt)});
        // Registers the node named "eye" as the scene's camera from time 0, and draw asks cameraAt
        // for it.
        scene->addCamera("eye", 0);
        draw(*scene);
        expectDrawnRect(c.left, c.bottom, c.right, c.top, c.what);
    }
}

TEST_F(SceneGL, DeformedModelDrawsItsMovedVertices)
{
    Tree<SG::Mesh> mesh = SceneFixtures::quadMesh("soft", 16, 16);
    mesh->setFlags(SG::Mesh::kNormals | SG::Mesh::kDeformable);
    Tree<SG::Model> model = SceneFixtures::model("quad", mesh, {0, 0, 0});
    Tree<SG::Scene> scene = SceneFixtures::scene("s", {model, SceneFixtures::orthoCamera("eye", 64, 64, {0, 0, 5})});
    scene->addCamera("eye", 0);
    renderer().clearBuffers(3);
    draw(*scene);
    // At rest the 16-unit quad covers pixels 24..40 on both axes.
    expectDrawnRect(24, 24, 40, 40, "at rest");

    // The taper doubles the width at the top edge (y = 8) and keeps the
    // bottom edge: at y = 6 the quad reaches x = +-14.
    Tree<SG::Taper1DController> taper(new SG::Taper1DController);
    // getVariable must return a FloatVariable here, because a dynamic_cast to a reference throws
    // std::bad_cast otherwise.
    dynamic_cast<Core::FloatVariable&>(*taper->getVariable("Radius")).setValue(8.0f);
    dynamic_cast<Core::FloatVariable&>(*taper->getVariable("Factor")).setValue(2.0f);
    model->addController(taper);
    // The window is cleared again so the at-rest picture cannot leak into the tapered checks.
    renderer().clearBuffers(3);
    draw(*scene);
    // The probes straddle the edge at x = +-14. Pixel 45 covers x 13..14 and pixel 18 covers
    // -14..-13, while pixel 47 lies past +14. At y = -7, pixel 41 covers x 9..10, which is past
    // the untapered half width of 8.
    EXPECT_TRUE(isDrawn(32 + 13, 32 + 6));
    EXPECT_TRUE(isDrawn(32 - 14, 32 + 6));
    EXPECT_TRUE(isBlack(32 + 15, 32 + 6));
    EXPECT_TRUE(isBlack(32 + 9, 32 - 7)) << "the bottom edge keeps its width";
}

TEST_F(SceneGL, ArrayDrawsItsCopiesAlongWorldAxesAndKeepsTheMatrixStack)
{
    Tree<SG::Array> array(new SG::Array);
    array->setMesh(SceneFixtures::quadMesh("tile", 8, 8));
    array->counts[0] = 2;
    array->spacing = {20, 1, 1};
    array->setScale({2, 2, 2}); // the copies' offsets ignore it; each copy is scaled
    Tree<SG::Scene> scene = SceneFixtures::scene("s", {array, SceneFixtures::orthoCamera("eye", 64, 64, {0, 0, 5})});
    scene->addCamera("eye", 0);
    // The model-view stack depth is read before and after the draw. Any per-copy transform left
    // pushed would make the two depths differ.
    GLint depthBefore = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
    draw(*scene);
    // Copies at x = -20 and 0, each 16 units wide.
    expectDrawnRect(-20 - 8 + 32, 24, -20 + 8 + 32, 40, "first copy");
    // The second copy, at 0 and 16 units wide, spans pixels 24..40, so pixel 39 is inside and
    // pixel 41 is beyond it. The first copy, at -20, spans pixels 4..20.
    EXPECT_TRUE(isDrawn(32 + 7, 32)) << "second copy";
    EXPECT_TRUE(isBlack(32 + 9, 32));
    GLint depthAfter = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
    EXPECT_EQ(depthAfter, depthBefore);

    // A hostile grid draws a bounded number of copies and ends.
    array->counts[0] = 1000;
    array->counts[1] = 1000;
    array->counts[2] = 1000;
    array->spacing = {0, 0, 0};
    draw(*scene);
    EXPECT_TRUE(isDrawn(32, 32));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SceneGL, BillboardAndLightSpriteFaceTheCamera)
{
    Tree<SG::Billboard> billboard(new SG::Billboard);
    billboard->mode = 2;
    billboard->width = 8; // half extents
    billboard->height = 4;
    billboard->lit = false;
    billboard->setPosition({-16, 0, 0});
    billboard->setRotation({0.7f, 0.3f, 0}); // turned, yet it faces the camera
    Tree<SG::PointLight> light(new SG::PointLight);
    light->range = 6;
    // Red and blue are zeroed and green is full, so the sprite reads as pure green, unlike the
    // grey billboard.
    light->diffuse[0] = 0;
    light->diffuse[2] = 0;
    light->diffuse[1] = 1;
    light->lit = false;
    // The sprite is drawn with this shader, and with range 6 it is expected to cover 12 x 12
    // pixels about (48, 32).
    light->setSpriteShader(Ref<Rend::Shader>(new Rend::Shader("glow")));
    light->setPosition({16, 0, 0});
    Tree<SG::Scene> scene =
        SceneFixtures::scene("s", {billboard, light, SceneFixtures::orthoCamera("eye", 64, 64, {0, 0, 5})});
    scene->addCamera("eye", 0);
    draw(*scene);

    // The billboard at x = -16 maps to pixel 16. Half extents of 8 and 4 give 16 x 8 pixels, which
    // only holds if the node's rotation was not applied.
    expectDrawnRect(16 - 8, 32 - 4, 16 + 8, 32 + 4, "billboard, 16 x 8");
    const GLTestContext::Pixel sprite = readPixel(48, 32);
    EXPECT_EQ(sprite.g, 255);
    EXPECT_EQ(sprite.r, 0);
    EXPECT_EQ(readPixel(48 + 5, 32 + 5).g, 255) << "12 x 12 sprite";
    // Seven pixels to the right lies outside the sprite's 6-pixel half width.
    EXPECT_EQ(readPixel(48 + 7, 32).g, 0);
}

TEST_F(SceneGL, DamagedCamerasAndLightsRaiseNoGLErrorAndKeepTheFrustumFinite)
{
    auto perspective = [](float nearPlane, float farPlane, float fieldOfView) {
        Tree<SG::PerspectiveCamera> camera(new SG::PerspectiveCamera);
        camera->nearPlane = nearPlane;
        camera->farPlane = farPlane;
        camera->fieldOfView = fieldOfView;
        return Ref<SG::Node>(camera);
    };
    const float nan = std::nanf("");
    // Perspective cameras with zero, negative, NaN, inverted and 180-degree settings, plus
    // orthographic cameras with zero, NaN and negative-zero sizes.
    const Ref<SG::Node> cameras[] = {perspective(0, 0, 0),       perspective(-1, -5, 500), perspective(nan, nan, nan),
                                     perspective(5, 1, 180),     SceneFixtures::orthoCamera("o", 0, 0, {0, 0, 0}),
                                     SceneFixtures::orthoCamera("o", nan, -0.0f, {0, 0, 0})};
    for (const Ref<SG::Node>& camera : cameras) {
        // Each camera is renamed so that addCamera("eye") below finds the camera used in this
        // pass.
        camera->setName("eye");
        Tree<SG::SpotLight> spot(new SG::SpotLight);
        // These values lie outside the ranges fixed-function GL accepts for spot cutoff, spot
        // exponent and attenuation, which glLight reports as GL_INVALID_VALUE.
        spot->cutoff = 120;
        spot->exponent = 500;
        spot->attenuation[0] = -1;
        spot->attenuation[1] = nan;
        Tree<SG::PointLight> point(new SG::PointLight);
        point->range = 0;
        Tree<SG::PointLight> negative(new SG::PointLight);
        negative->range = -3;
        Tree<SG::Model> model = SceneFixtures::model("quad", SceneFixtures::quadMesh("quad", 2, 2), {0, 0, -3});
        Tree<SG::Scene> scene = SceneFixtures::scene("s", {camera, spot, point, negative, model});
        scene->addCamera("eye", 0);
        // Drains errors left by earlier work, so the check after drawing sees only this pass's
        // errors.
        while (glGetError() != GL_NO_ERROR) {
        }
        // Keep the camera set after drawing to look at its frustum.
        scene->update(1);
        // Every entry was built as a camera type, as the static_cast requires. The camera is set
        // by hand so it stays current after update, and each of the four coefficients of the six
        // frustum planes must be finite.
        renderer().setCamera(static_cast<SG::Camera*>(camera.get()));
        for (int i = 0; i < 6; ++i)
            for (int k = 0; k < 4; ++k)
                EXPECT_TRUE(std::isfinite(renderer().frustumPlane(i)[k])) << i;
        SG::CameraCollector collector(camera->worldPosition());
        scene->draw(collector, renderer(), true);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        renderer().setCamera(nullptr);
    }
}

TEST_F(SceneGL, SceneWithoutCameraCullsAgainstTheMatricesInUse)
{
    // The renderer's frustum looks far away...
    Tree<SG::OrthographicCamera> elsewhere = SceneFixtures::orthoCamera("elsewhere", 10, 10, {1000, 1000, 0});
    elsewhere->update(0);
    // This camera is left set on purpose, and TearDown clears it.
    renderer().setCamera(elsewhere.get());
    // ...while the matrices in use see the model.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-32, 32, -32, 32, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    Tree<SG::Model> model = SceneFixtures::model("quad", SceneFixtures::quadMesh("quad", 16, 16), {0, 0, 0});
    Tree<SG::Scene> scene = SceneFixtures::scene("s", {model});
    scene->update(0);
    SG::CameraCollector collector({0, 0, 0});
    scene->draw(collector, renderer(), false);
    expectDrawnRect(24, 24, 40, 40, "drawn with the matrices in use");
    EXPECT_EQ(model->sortKey, 0.0f) << "no camera: every key is 0";
}
