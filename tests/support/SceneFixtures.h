#pragma once
// Small scenes for scene-graph, effect and player tests.
#include "Tree.h"
#include "core/CreatorRegistry.h"
#include "sg/Camera.h"
#include "sg/Controller.h"
#include "sg/Mesh.h"
#include "sg/Model.h"
#include "sg/Scene.h"
#include <string>
#include <vector>

namespace SceneFixtures {

// A controller that only remembers when it ran.
class RecordingController : public SG::Controller {
public:
    RecordingController() : SG::Controller("Recording") {}
    void update(float time) override { times.push_back(time); }
    std::vector<float> times;
};
ZORVO_CREATOR(RecordingController);
// Registers RecordingController under its class name.
void registerRecordingController();

// A quad of width x height in the XY plane facing +Z, centred on the
// origin; static with normals and texture coordinates.
Ref<SG::Mesh> quadMesh(const std::string& name, float width, float height);

Tree<SG::Model> model(const std::string& name, const Ref<SG::Mesh>& mesh, const Math::Vector3& position);

// Looks down -Z from `position` at a box width x height across.
Tree<SG::OrthographicCamera> orthoCamera(const std::string& name, float width, float height,
                                        const Math::Vector3& position);

// The bytes of writeObject(object).
std::string objectBytes(Core::Streamable& object);

// A scene named `name` whose root is a Group holding `children`.
Ref<SG::Scene> scene(const std::string& name, const std::vector<Ref<SG::Node>>& children);

} // namespace SceneFixtures
