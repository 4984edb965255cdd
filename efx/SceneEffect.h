#pragma once
#include "anim/VariableHandle.h"
#include "core/CreatorRegistry.h"
#include "efx/Effect.h"
#include "sg/Scene.h"

namespace EFX {

// Puts a 3D scene into the timeline: while active it updates the scene
// named by "Scene" at the track time plus "Time Offset", draws it through
// the camera in force with depth testing and lighting into the current
// target, and leaves the GL state as it found it for the 2D effects after
// it. The depth buffer is neither cleared nor masked, so scene effects of
// one frame share it.
class SceneEffect : public Effect {
public:
    SceneEffect();
    // Before writing, "Scene" takes the name of the scene held; without
    // one it keeps the name it was read with.
    void fields(Core::FieldVisitor& v) override;
    // Finds "Scene" in the scene registry; an unknown name keeps the scene
    // found before.
    void createResources() override;
    void destroyResources() override {}
    void draw(Rend::Renderer* renderer, float time) override;

    Ref<SG::Scene> scene;

protected:
    Core::VariableHandle<Core::StringValue> sceneVar_;
    Core::VariableHandle<Core::FloatValue> timeOffsetVar_;
};

ZORVO_CREATOR(SceneEffect);

} // namespace EFX
