/*
 * Ties a package resource to the mesh its file holds. read loads the base resource and then the
 * mesh, and fields writes the loaded mesh's flags into the "Flags" property before the base class
 * writes it.
 */
#include "sg/MeshResource.h"
#include "core/Property.h"
#include "sg/LightWaveFile.h"
#include "sg/MeshRegistry.h"
#include "sg/MshFile.h"
#include <stdexcept>

namespace SG {

namespace {
const char* const kFlags = "Flags";
}

MeshResource::MeshResource()
{
    writeOrder_ = 1000;
    add(Ref<Core::Property>(new Core::IntegerProperty(kFlags, 0)));
}

void MeshResource::read(std::istream& in)
{
    Core::Resource::read(in);
    loadMesh();
}

void MeshResource::fields(Core::FieldVisitor& v)
{
    if (!v.reading() && mesh_) {
        if (auto* flags = dynamic_cast<Core::IntegerProperty*>(find(kFlags).get()))
            flags->value = mesh_->flags();
    }
    Core::Resource::fields(v);
}

Ref<Mesh> MeshResource::loadMesh(std::string* error)
{
    std::string why;
    // Cleared first, so a failed load leaves the resource with no mesh.
    mesh_.reset();
    Ref<Mesh> mesh = loadMeshFile(*this, why);
    if (error)
        *error = why;
    if (!mesh)
        return mesh;
    // The flags belong to the mesh just read, even when an earlier mesh
    // has the same name.
    if (auto* flags = dynamic_cast<Core::IntegerProperty*>(find(kFlags).get()))
        mesh->setFlags(static_cast<uint16_t>(flags->value));
    // makeStatic acts only when kDeformable is set as well, so a stored word with both bits drops
    // kDeformable, while one with kStatic alone stays as it is.
    if (mesh->flags() & Mesh::kStatic)
        mesh->makeStatic();
    mesh_ = mesh;
    return mesh;
}

Ref<Mesh> loadMeshFile(const Core::Resource& resource, std::string& error)
{
    const std::string& name = resource.name();
    Ref<Mesh> mesh;
    // ".cmtf3d" is checked before the other kinds, so a name holding both it and ".lwo" gives no
    // mesh.
    if (name.find(".cmtf3d") != std::string::npos) {
        error = "cmtf3d objects carry no mesh";
        return mesh;
    }
    if (name.find(".lwo") != std::string::npos)
        mesh = LightWaveFile::read(resource.data(), resource.dataSize(), name, error);
    else if (name.find(".msh") != std::string::npos)
        mesh = MshFile::read(resource.data(), resource.dataSize(), name, error);
    else
        throw std::runtime_error("unsupported mesh type: " + name);
    // The registry ignores a null mesh, so a failed read adds nothing.
    MeshRegistry::instance().add(mesh);
    return mesh;
}

} // namespace SG
