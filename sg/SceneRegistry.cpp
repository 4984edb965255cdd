/*
 * Keeps the scene list behind a lazily created singleton; destroyInstance deletes it, and the next
 * instance() starts an empty one.
 */
#include "sg/SceneRegistry.h"
#include <algorithm>

namespace SG {

namespace {
SceneRegistry* theRegistry = nullptr;
}

SceneRegistry& SceneRegistry::instance()
{
    if (!theRegistry)
        theRegistry = new SceneRegistry;
    return *theRegistry;
}

void SceneRegistry::destroyInstance()
{
    delete theRegistry;
    theRegistry = nullptr;
}

void SceneRegistry::add(const Ref<Scene>& scene)
{
    // Duplicates are judged by the Ref, not by the name, so two scenes of one name can both be
    // listed, and find returns the earlier one.
    if (!scene || std::find(scenes_.begin(), scenes_.end(), scene) != scenes_.end())
        return;
    scenes_.push_back(scene);
}

Ref<Scene> SceneRegistry::find(const std::string& name) const
{
    for (const Ref<Scene>& scene : scenes_)
        if (scene->name() == name)
            return scene;
    return Ref<Scene>();
}

void SceneRegistry::listField(Core::FieldVisitor& v)
{
    if (v.reading())
        scenes_.clear();
    Core::objectListField<Scene>(v, "scenes", scenes_, [this](const Ref<Scene>& scene) { add(scene); });
}

} // namespace SG
