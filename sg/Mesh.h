#pragma once
#include "core/CreatorRegistry.h"
#include "core/Streamable.h"
#include "math/Plane.h"
#include "math/Vector3.h"
#include "rend/SceneInterfaces.h"
#include "rend/Shader.h"
#include "vis/Bounds.h"
#include <cstdint>
#include <string>
#include <vector>

namespace Rend {
class Renderer;
}

namespace SG {

// One vertex as the GL reads it from client memory (stride 32) and as the
// ".msh" file stores it.
struct MeshVertex {
    Math::Vector3 position;
    Math::Vector3 normal;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(MeshVertex) == 32, "vertex records are 32 bytes in files and client arrays");

// One triangle: its shader, three vertex indices, its plane and, once
// computeFaceEdges has run, the two edges from its first corner.
struct MeshFace {
    Ref<Rend::Shader> shader;
    uint32_t indices[3] = {0, 0, 0};
    Math::Plane plane;
    Math::Vector3 edge1;
    Math::Vector3 edge2;
};

// The triangles of one shader, drawn with one glDrawElements call.
struct MeshPart {
    Ref<Rend::Shader> shader;
    // Set while the indices also live in the mesh's index buffer, at byteOffset.
    bool inBuffer = false;
    uint32_t byteOffset = 0;
    std::vector<uint32_t> indices; // three per triangle
};

// Where a ray met a mesh: the face, the point and the barycentric pair.
struct MeshRayHit {
    uint32_t face = 0;
    Math::Vector3 point;
    float u = 0.0f;
    float v = 0.0f;
};

// An indexed triangle mesh. Its geometry comes from a mesh file (see
// MeshResource), never from the object stream: the stored body is only the
// name and the flag word. A static mesh is drawn from GL buffer objects,
// made at its first draw; a deformable one stays in client memory so that
// controllers can move its vertices every frame. Reading and computing never
// touch the GL.
class Mesh : public Core::Streamable, public Rend::SceneMesh {
public:
    static constexpr const char* kTypeName = "SG::Mesh";

    enum Flag : uint16_t {
        kNormals = 1,      // the normal array is enabled
        kTexCoords = 2,    // the texture-coordinate array is enabled
        kStatic = 8,       // drawn from GL buffers where the GL has them
        kDeformable = 16,  // drawn from client memory
        kBlended = 32,     // some part's shader blends
        kFaceEdges = 128,  // computeFaceEdges has run
    };

    Mesh() = default;
    // Reserves room without filling it.
    Mesh(size_t vertexCapacity, size_t faceCapacity);
    void fields(Core::FieldVisitor& v) override;

    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    uint16_t flags() const { return flags_; }
    void setFlags(uint16_t flags) { flags_ = flags; }

    std::vector<MeshVertex>& vertices() { return vertices_; }
    const std::vector<MeshVertex>& vertices() const { return vertices_; }
    std::vector<MeshFace>& faces() { return faces_; }
    const std::vector<MeshFace>& faces() const { return faces_; }
    std::vector<MeshPart>& parts() { return parts_; }
    const std::vector<MeshPart>& parts() const { return parts_; }
    const Vis::BoundingSphere& bounds() const { return bounds_; }

    // Each face's plane through its three corners, in index order.
    void computeFacePlanes();
    // Each vertex normal := the normalised sum of the planes of its faces.
    void computeVertexNormals();
    // edge1 = P1 - P0, edge2 = P2 - P0 of every face; sets kFaceEdges.
    void computeFaceEdges();
    // The first face, in order, that the line through origin along
    // direction meets (both sides of a face count, and so do faces behind
    // the origin). Needs computeFaceEdges.
    bool intersectRay(const Math::Vector3& origin, const Math::Vector3& direction, MeshRayHit& hit) const;
    // One part per shader in order of first use, faces in order inside;
    // sets kBlended when a part's shader has a blend state.
    void buildParts();
    // A sphere a little larger than half the diagonal of the box around
    // the vertices; a mesh without vertices keeps its bounds.
    void computeBounds();
    // Whether every face and part index names a vertex.
    bool indicesInRange() const;

    // GL side. makeStatic/makeDynamic switch between buffer objects and
    // client memory; buffers are (re)made lazily by enableArrays.
    void makeStatic();
    void makeDynamic();
    // Points the vertex, normal and texture-coordinate arrays at the mesh
    // (buffer objects when static and available, else client memory);
    // disableArrays undoes it. Callers keep the client state they had
    // through MeshArrays (below) or draw().
    void enableArrays();
    void disableArrays();
    // Each part in order: its shader applied, glDrawElements, its shader
    // restored. Between enableArrays and disableArrays.
    void drawParts(Rend::Renderer& renderer);
    // enableArrays, drawParts, disableArrays, leaving the client array
    // state as it was.
    void draw(Rend::Renderer& renderer) override;
    // Copies moved and scaled per instance (x, y, z, s), the arrays set up once.
    void drawCopies(Rend::Renderer& renderer, const float* instances, size_t count) override;
    // Deletes the buffer objects (needs the GL context that made them).
    // The destructor leaves them to the GL context: a mesh may outlive it.
    void releaseBuffers();
    uint32_t vertexBuffer() const { return vertexBuffer_; }
    uint32_t indexBuffer() const { return indexBuffer_; }
    uint32_t stride() const { return stride_; }

private:
    void uploadVertexBuffer();
    void uploadIndexBuffer();
    void deleteIndexBuffer();
    void deleteVertexBuffer();
    void pointArrays(const uint8_t* base, uint32_t stride, uint32_t normalOffset, uint32_t texCoordOffset);

    std::string name_;
    uint16_t flags_ = kNormals | kStatic;
    // Interleaved layout of the vertex buffer.
    uint32_t positionOffset_ = 0;
    uint32_t normalOffset_ = 0;
    uint32_t texCoordOffset_ = 0;
    uint32_t stride_ = 0;
    uint32_t vertexBuffer_ = 0;
    uint32_t indexBuffer_ = 0;
    // Set by enableArrays while the arrays come from the buffers: only then
    // do parts draw from their index-buffer offsets.
    bool drawingFromBuffers_ = false;
    std::vector<MeshVertex> vertices_;
    std::vector<MeshFace> faces_;
    std::vector<MeshPart> parts_;
    Vis::BoundingSphere bounds_{0.0f};
};

// Keeps the client vertex-array state (enables, pointers, buffer bindings)
// of the caller: enables the mesh's arrays on construction, disables them
// and restores the saved state on destruction.
class MeshArrays {
public:
    explicit MeshArrays(Mesh& mesh);
    ~MeshArrays();
    MeshArrays(const MeshArrays&) = delete;
    MeshArrays& operator=(const MeshArrays&) = delete;

private:
    Mesh& mesh_;
};

ZORVO_CREATOR(Mesh);

} // namespace SG
