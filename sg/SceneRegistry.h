#pragma once
#include "core/FieldVisitor.h"
#include "sg/Scene.h"
#include <string>
#include <vector>

namespace SG {

// The process-wide list of scenes, in load order; scene effects find
// theirs here by name. The scene resource fills it.
class SceneRegistry {
public:
    static SceneRegistry& instance();
    static void destroyInstance();

    // Appends unless that very scene is already listed.
    void add(const Ref<Scene>& scene);
    // The first scene of that exact name, or null.
    Ref<Scene> find(const std::string& name) const;
    const std::vector<Ref<Scene>>& scenes() const { return scenes_; }
    void clear() { scenes_.clear(); }

    // The scene list as a resource body stores it: reading replaces the
    // registry's scenes by those read.
    void listField(Core::FieldVisitor& v);

private:
    std::vector<Ref<Scene>> scenes_;
};

} // namespace SG
