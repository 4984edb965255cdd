/*
 * Reads a model file with Assimp and turns it into one engine mesh, reporting what it had to leave
 * out. importFile reads the file as it is, counts the meshes that lack normals, then runs
 * post-processing (validation, triangulation, smooth normals, joining identical vertices) on the
 * same scene and counts what is dropped. It then walks the node tree from the root through
 * MeshBuilder, which gathers one shared vertex list and one index list per material over every
 * placed mesh. addNode must run before finish, which moves that state out into the mesh.
 * describeDropped and describeMesh render the results as one line of text.
 */
#include "tools/MeshImport.h"
#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <map>
#include <stdexcept>
#include <vector>

namespace MeshImport {

namespace {

// Hard edges stay hard where the file has no normals: faces meeting at a
// sharper angle than this do not share a normal (a cube stays a cube).
constexpr float kSmoothingAngleDegrees = 80.0f;

// Assimp's reasons can run over several lines; the first says it.
std::string firstLine(const std::string& text)
{
    // The text up to the first CR or LF, or all of it if there is none: "bad header\r\nat 3" gives
    // "bad header".
    const size_t end = text.find_first_of("\r\n");
    return end == std::string::npos ? text : text.substr(0, end);
}

// Falls back to "material" plus the index when the index is out of range, the material has no
// name, or the name is empty: an unnamed material 2 gives "material2".
std::string materialName(const aiScene& scene, unsigned index)
{
    aiString name;
    if (index < scene.mNumMaterials && scene.mMaterials[index]->Get(AI_MATKEY_NAME, name) == AI_SUCCESS &&
        name.length > 0)
        return name.C_Str();
    return "material" + std::to_string(index);
}

// UV set 0 is the one kept, so counting starts at set 1, while every colour set counts. Faces of 2
// and 1 indices count as lines and points, the faces addMesh skips.
void countDropped(const aiScene& scene, Dropped& dropped)
{
    dropped.animations = scene.mNumAnimations;
    dropped.cameras = scene.mNumCameras;
    dropped.lights = scene.mNumLights;
    dropped.textures = scene.mNumTextures;
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        const aiMesh& mesh = *scene.mMeshes[m];
        for (unsigned set = 1; set < AI_MAX_NUMBER_OF_TEXTURECOORDS; ++set)
            dropped.extraUVSets += mesh.HasTextureCoords(set) ? 1 : 0;
        for (unsigned set = 0; set < AI_MAX_NUMBER_OF_COLOR_SETS; ++set)
            dropped.colourSets += mesh.HasVertexColors(set) ? 1 : 0;
        dropped.bones += mesh.mNumBones;
        dropped.morphTargets += mesh.mNumAnimMeshes;
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
            dropped.lines += mesh.mFaces[f].mNumIndices == 2 ? 1 : 0;
            dropped.points += mesh.mFaces[f].mNumIndices == 1 ? 1 : 0;
        }
    }
}

// Builds the engine mesh from the file's node tree, each mesh placed by the
// transforms above it and its triangles sorted into parts by material.
class MeshBuilder {
public:
    MeshBuilder(const aiScene& scene, const Options& options) : scene_(scene), options_(options) {}

    // A node's transform is its parent's times its own, so a child inherits every transform above
    // it. Mesh indices past mNumMeshes are skipped without a word.
    void addNode(const aiNode& node, const aiMatrix4x4& parent)
    {
        const aiMatrix4x4 transform = parent * node.mTransformation;
        for (unsigned i = 0; i < node.mNumMeshes; ++i)
            if (node.mMeshes[i] < scene_.mNumMeshes)
                addMesh(*scene_.mMeshes[node.mMeshes[i]], transform);
        for (unsigned i = 0; i < node.mNumChildren; ++i)
            addNode(*node.mChildren[i], transform);
    }

    // Moves the vertices and index lists out, so a second call would give an empty mesh. Each part
    // gets its own new shader named after it, shared by the part and its faces, and faces are
    // listed part by part in part order.
    Ref<SG::Mesh> finish()
    {
        Ref<SG::Mesh> mesh(new SG::Mesh);
        mesh->vertices() = std::move(vertices_);
        for (PartFaces& part : parts_) {
            Ref<Rend::Shader> shader(new Rend::Shader(part.name));
            for (size_t i = 0; i < part.indices.size(); i += 3) {
                SG::MeshFace face;
                face.shader = shader;
                for (int corner = 0; corner < 3; ++corner)
                    face.indices[corner] = part.indices[i + corner];
                mesh->faces().push_back(face);
            }
            SG::MeshPart meshPart;
            meshPart.shader = shader;
            meshPart.indices = std::move(part.indices);
            mesh->parts().push_back(std::move(meshPart));
        }
        mesh->setFlags(SG::Mesh::kNormals | SG::Mesh::kTexCoords | SG::Mesh::kStatic);
        mesh->computeFacePlanes();
        mesh->computeBounds();
        return mesh;
    }

private:
    struct PartFaces {
        std::string name;
        std::vector<uint32_t> indices;
    };

    // With merge, the first part made (named after the first triangle's material) takes every
    // triangle. Otherwise there is one part per material index, in order of first use. The
    // returned reference lasts only until a new part is pushed, which is why addMesh asks again
    // for each face.
    PartFaces& partOf(unsigned material)
    {
        if (options_.merge && !parts_.empty())
            return parts_.front();
        auto known = partByMaterial_.find(material);
        if (known != partByMaterial_.end())
            return parts_[known->second];
        partByMaterial_[material] = parts_.size();
        parts_.push_back({materialName(scene_, material), {}});
        return parts_.back();
    }

    // Positions get the whole node transform and then the scale. Normals get the
    // inverse-transpose, so non-uniform scaling keeps them perpendicular, and are normalised
    // again. By default v is flipped, and flipUV keeps the file's v: uv.y 0.25 gives v 0.75 by
    // default.
    SG::MeshVertex vertexOf(const aiMesh& mesh, unsigned index, const aiMatrix4x4& transform,
                            const aiMatrix3x3& normalTransform) const
    {
        SG::MeshVertex vertex;
        const aiVector3D position = transform * mesh.mVertices[index];
        vertex.position = {position.x * options_.scale, position.y * options_.scale, position.z * options_.scale};
        if (mesh.HasNormals()) {
            aiVector3D normal = normalTransform * mesh.mNormals[index];
            normal.NormalizeSafe();
            vertex.normal = {normal.x, normal.y, normal.z};
        }
        if (mesh.HasTextureCoords(0)) {
            // Files put v = 0 at the bottom of the picture; the engine's
            // textures have their top row at v = 0.
            const aiVector3D& uv = mesh.mTextureCoords[0][index];
            vertex.u = uv.x;
            vertex.v = options_.flipUV ? uv.y : 1.0f - uv.y;
        }
        return vertex;
    }

    void addMesh(const aiMesh& mesh, const aiMatrix4x4& transform)
    {
        // The 3x3 built from the 4x4 keeps its upper-left block and drops the translation, which
        // must not move normals.
        aiMatrix3x3 normalTransform(transform);
        // A mirroring transform turns the triangles' winding around; swapping
        // two corners keeps their front faces in front.
        const bool mirrored = normalTransform.Determinant() < 0;
        normalTransform.Inverse().Transpose();
        // Only vertices that a triangle uses are written.
        std::vector<int64_t> written(mesh.mNumVertices, -1);
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
            const aiFace& face = mesh.mFaces[f];
            if (face.mNumIndices != 3)
                continue;
            PartFaces& part = partOf(mesh.mMaterialIndex);
            for (int corner = 0; corner < 3; ++corner) {
                // When mirrored, the corners are taken in the order 0, 2, 1: (a, b, c) becomes (a,
                // c, b).
                const unsigned index = face.mIndices[mirrored && corner > 0 ? 3 - corner : corner];
                if (index >= mesh.mNumVertices)
                    throw std::runtime_error("a face names a vertex the mesh does not have");
                if (written[index] < 0) {
                    written[index] = static_cast<int64_t>(vertices_.size());
                    vertices_.push_back(vertexOf(mesh, index, transform, normalTransform));
                }
                part.indices.push_back(static_cast<uint32_t>(written[index]));
            }
        }
    }

    const aiScene& scene_;
    const Options& options_;
    std::vector<SG::MeshVertex> vertices_;
    std::vector<PartFaces> parts_;
    std::map<unsigned, size_t> partByMaterial_;
};

// Only a count of exactly 1 takes the singular; 0 gives "0 bones".
std::string counted(uint32_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

Result importFile(const std::string& path, const Options& options)
{
    Assimp::Importer importer;
    // Set before reading because GenSmoothNormals, run later by ApplyPostProcessing, reads it.
    importer.SetPropertyFloat(AI_CONFIG_PP_GSN_MAX_SMOOTHING_ANGLE, kSmoothingAngleDegrees);
    // Read as the file is, so that the meshes without normals can be
    // counted before the normals are made.
    const aiScene* scene = importer.ReadFile(path, 0);
    if (!scene)
        throw std::runtime_error("cannot read " + path + ": " + firstLine(importer.GetErrorString()));
    Result result;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
        result.meshesWithComputedNormals += scene->mMeshes[m]->HasNormals() ? 0 : 1;
    // Can return null when validation fails. The scene belongs to the importer and lives only
    // until this function returns, so everything kept is copied into the builder first.
    scene = importer.ApplyPostProcessing(aiProcess_ValidateDataStructure | aiProcess_Triangulate |
                                         aiProcess_GenSmoothNormals | aiProcess_JoinIdenticalVertices);
    // addNode starts at the root, so a scene without one cannot be built.
    if (!scene || !scene->mRootNode)
        throw std::runtime_error("cannot read " + path + ": " + firstLine(importer.GetErrorString()));
    countDropped(*scene, result.dropped);

    MeshBuilder builder(*scene, options);
    // The identity matrix, so the root's own transform applies unchanged.
    builder.addNode(*scene->mRootNode, aiMatrix4x4());
    result.mesh = builder.finish();
    // A file with no meshes, or with only lines and points, ends here.
    if (result.mesh->faces().empty())
        throw std::runtime_error(path + " holds no triangles");
    return result;
}

std::string describeDropped(const Dropped& dropped)
{
    // The table's order is the order of the text, and zero counts are left out: 1 extra UV set and
    // 3 lines give "1 extra UV set, 3 lines".
    const std::pair<uint32_t, std::pair<const char*, const char*>> items[] = {
        {dropped.extraUVSets, {"extra UV set", "extra UV sets"}},
        {dropped.colourSets, {"vertex colour set", "vertex colour sets"}},
        {dropped.bones, {"bone", "bones"}},
        {dropped.morphTargets, {"morph target", "morph targets"}},
        {dropped.animations, {"animation", "animations"}},
        {dropped.lines, {"line", "lines"}},
        {dropped.points, {"point", "points"}},
        {dropped.cameras, {"camera", "cameras"}},
        {dropped.lights, {"light", "lights"}},
        {dropped.textures, {"embedded texture", "embedded textures"}},
    };
    std::string text;
    for (const auto& item : items) {
        if (item.first == 0)
            continue;
        text += (text.empty() ? "" : ", ") + counted(item.first, item.second.first, item.second.second);
    }
    return text.empty() ? "nothing" : text;
}

std::string describeMesh(const SG::Mesh& mesh)
{
    std::string names;
    // Part names follow part order, and a part without a shader adds an empty name between the
    // commas.
    for (const SG::MeshPart& part : mesh.parts())
        names += (names.empty() ? "" : ", ") + (part.shader ? part.shader->name : std::string());
    return counted(static_cast<uint32_t>(mesh.vertices().size()), "vertex", "vertices") + ", " +
           counted(static_cast<uint32_t>(mesh.faces().size()), "face", "faces") + ", " +
           counted(static_cast<uint32_t>(mesh.parts().size()), "part", "parts") + " (" + names + ")";
}

} // namespace MeshImport
