/*
 * Builds small scene-graph pieces for tests: quad meshes, models, orthographic cameras and scenes.
 * It also registers a recording controller with CreatorRegistry and serializes objects through
 * that registry. Models and cameras come back as Tree, so each tree is released when its holder
 * goes.
 */
#include "SceneFixtures.h"
#include "sg/Containers.h"
#include "sg/MeshGeometry.h"
#include <sstream>

namespace SceneFixtures {

void registerRecordingController()
{
    CreatorRegistry::instance().registerClass<RecordingController, RecordingControllerCreator>("RecordingController");
}

Ref<SG::Mesh> quadMesh(const std::string& name, float width, float height)
{
    // A grid of a single cell, so the quad is one cell of width x height.
    return SG::meshFromGeometry(SG::makeGrid(1, 1, width, height), name);
}

Tree<SG::Model> model(const std::string& name, const Ref<SG::Mesh>& mesh, const Math::Vector3& position)
{
    Ref<SG::Model> made(new SG::Model);
    made->setName(name);
    made->setMesh(mesh);
    made->setPosition(position);
    return made;
}

Tree<SG::OrthographicCamera> orthoCamera(const std::string& name, float width, float height,
                                        const Math::Vector3& position)
{
    Ref<SG::OrthographicCamera> camera(new SG::OrthographicCamera);
    camera->setName(name);
    camera->width = width;
    camera->height = height;
    // The depth is fixed at 100, whatever the width and height.
    camera->depth = 100.0f;
    camera->setPosition(position);
    return camera;
}

std::string objectBytes(Core::Streamable& object)
{
    std::ostringstream out;
    // Writes through the registry instead of the object's own stream call, so the bytes are
    // exactly what writeObject produces.
    CreatorRegistry::instance().writeObject(out, &object);
    return out.str();
}

Ref<SG::Scene> scene(const std::string& name, const std::vector<Ref<SG::Node>>& children)
{
    // The root is always named "root"; only the scene takes `name`.
    Ref<SG::Node> root(new SG::Group);
    root->setName("root");
    for (const Ref<SG::Node>& child : children)
        root->addChild(child);
    Ref<SG::Scene> made(new SG::Scene);
    made->setName(name);
    made->setRoot(root);
    return made;
}

} // namespace SceneFixtures
