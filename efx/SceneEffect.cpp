/*
 * Resolves the "Scene" name to a registered scene once, in createResources. fields writes the held
 * scene's name back before serialisation. draw shifts the track time by the offset, sets depth,
 * material and culling state inside a scope that restores it, then updates and draws the scene
 * from the camera's position at that time.
 */
#include "efx/SceneEffect.h"
#include "anim/DeclareVariable.h"
#include "rend/Renderer.h"
#include "rend/SceneStateScope.h"
#include "sg/Collector.h"
#include "sg/SceneRegistry.h"
#include <GL/glew.h>

namespace EFX {

SceneEffect::SceneEffect()
{
    using namespace Core;
    sceneVar_ = declareVariable<StringVariable>(*this, "Scene", "3d scene", std::string(), kConstant | kRebuild);
    timeOffsetVar_ = declareVariable<FloatVariable>(*this, "Time Offset", "offset time in seconds", 0.0f);
}

void SceneEffect::fields(Core::FieldVisitor& v)
{
    // Only on writing, and only with a scene held, so reading never overwrites the stored name.
    if (!v.reading() && scene) {
        if (auto* name = dynamic_cast<Core::StringVariable*>(getVariable("Scene").get()))
            name->setValue(scene->name());
    }
    Effect::fields(v);
}

void SceneEffect::createResources()
{
    Core::StringValue name;
    sceneVar_.evaluate(0.0f, &name);
    scene = SG::SceneRegistry::instance().find(name.value);
}

void SceneEffect::draw(Rend::Renderer* renderer, float time)
{
    if (!scene || !renderer)
        return;
    Core::FloatValue offset(0.0f);
    timeOffsetVar_.evaluate(time, &offset);
    // For example, track time 3 with "Time Offset" -1 updates and draws the scene at time 2.
    const float sceneTime = time + offset.value;

    // Everything enabled below lasts only until this scope ends.
    Rend::SceneStateScope keep;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_NORMALIZE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    renderer->resetStates();

    scene->update(sceneTime);
    SG::Node* camera = scene->cameraAt(sceneTime);
    // Without a camera at that time, the collector is placed at the origin.
    SG::CameraCollector collector(camera ? camera->worldPosition() : Math::Vector3());
    scene->draw(collector, *renderer, false);
    renderer->resetStates();
}

} // namespace EFX
