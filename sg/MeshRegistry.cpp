/*
 * Keeps one registry, made on first use and freed by destroyInstance; the next instance() call
 * after that makes an empty one. add ignores null and any mesh already listed by identity, and
 * find scans in order and returns the first name match.
 */
#include "sg/MeshRegistry.h"
#include <algorithm>

namespace SG {

namespace {
MeshRegistry* theRegistry = nullptr;
}

MeshRegistry& MeshRegistry::instance()
{
    if (!theRegistry)
        theRegistry = new MeshRegistry;
    return *theRegistry;
}

void MeshRegistry::destroyInstance()
{
    delete theRegistry;
    theRegistry = nullptr;
}

void MeshRegistry::add(const Ref<Mesh>& mesh)
{
    if (!mesh || std::find(meshes_.begin(), meshes_.end(), mesh) != meshes_.end())
        return;
    meshes_.push_back(mesh);
}

Ref<Mesh> MeshRegistry::find(const std::string& name) const
{
    for (const Ref<Mesh>& mesh : meshes_)
        if (mesh->name() == name)
            return mesh;
    return Ref<Mesh>();
}

} // namespace SG
