#pragma once
#include "core/CreatorRegistry.h"
#include "core/Resource.h"
#include "sg/Mesh.h"
#include <string>

namespace SG {

// A mesh file carried in the package: the data block is the file, the
// resource name (the file name) names the mesh and chooses the reader, and
// the integer property "Flags" replaces the new mesh's flag word. Reading
// it while a show loads makes the mesh and files it in the MeshRegistry.
// Written after the renderer set-up and before the scenes that use it.
class MeshResource : public Core::Resource {
public:
    MeshResource();
    void read(std::istream& in) override;
    // Writes the flags of the mesh this resource loaded into "Flags"; a
    // resource that loaded none keeps the value it was read with.
    void fields(Core::FieldVisitor& v) override;

    // Reads the file into a mesh, registers it and gives it "Flags"
    // (a static flag makes a deformable mesh static). Null when the file
    // holds no mesh, with the reason in `error` where one is given.
    // Throws "unsupported mesh type: <name>" for an unknown file kind.
    Ref<Mesh> loadMesh(std::string* error = nullptr);
    // The mesh the last load made, or null.
    const Ref<Mesh>& mesh() const { return mesh_; }

private:
    Ref<Mesh> mesh_;
};

// The mesh a resource's file holds, chosen by the first of ".cmtf3d",
// ".lwo" and ".msh" found in its name, and filed in the MeshRegistry.
// ".cmtf3d" objects are accepted and give no mesh. Null, with the reason in
// `error`, when the file holds no mesh; throws "unsupported mesh type: "
// followed by the name when the name has none of the three.
Ref<Mesh> loadMeshFile(const Core::Resource& resource, std::string& error);

ZORVO_CREATOR(MeshResource);

} // namespace SG
