#pragma once
#include "sg/Mesh.h"
#include <string>
#include <vector>

namespace SG {

// The process-wide list of loaded meshes, in load order. Models, arrays
// and particle systems find their mesh here by name.
class MeshRegistry {
public:
    static MeshRegistry& instance();
    static void destroyInstance();

    // Appends unless that very mesh is already listed.
    void add(const Ref<Mesh>& mesh);
    // The first mesh of that exact name, or null.
    Ref<Mesh> find(const std::string& name) const;
    const std::vector<Ref<Mesh>>& meshes() const { return meshes_; }
    void clear() { meshes_.clear(); }

private:
    std::vector<Ref<Mesh>> meshes_;
};

} // namespace SG
