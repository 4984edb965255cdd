/*
 * Geometry work on an indexed triangle mesh, none of it touching the GL. The steps depend on one
 * another: computeVertexNormals reads the planes that computeFacePlanes stores, and intersectRay
 * reads the edges that computeFaceEdges stores. buildParts copies face indices into per-shader
 * parts, and indicesInRange checks the faces and the parts together.
 */
#include "sg/Mesh.h"
#include <algorithm>
#include <map>

namespace SG {

Mesh::Mesh(size_t vertexCapacity, size_t faceCapacity)
{
    vertices_.reserve(vertexCapacity);
    faces_.reserve(faceCapacity);
}

void Mesh::fields(Core::FieldVisitor& v)
{
    v.string("name", name_);
    v.u16("flags", flags_);
}

namespace {
const Math::Vector3& cornerPosition(const std::vector<MeshVertex>& vertices, const MeshFace& face, int corner)
{
    // No range check is made here; indicesInRange can confirm beforehand that every index names a
    // vertex.
    return vertices[face.indices[corner]].position;
}
} // namespace

void Mesh::computeFacePlanes()
{
    for (MeshFace& face : faces_)
        face.plane = Math::Plane::through(cornerPosition(vertices_, face, 0), cornerPosition(vertices_, face, 1),
                                          cornerPosition(vertices_, face, 2));
}

void Mesh::computeVertexNormals()
{
    for (MeshVertex& vertex : vertices_)
        vertex.normal = Math::Vector3();
    for (const MeshFace& face : faces_)
        for (uint32_t index : face.indices)
            vertices_[index].normal += face.plane.normal();
    for (MeshVertex& vertex : vertices_)
        vertex.normal.normalise();
}

void Mesh::computeFaceEdges()
{
    flags_ |= kFaceEdges;
    for (MeshFace& face : faces_) {
        const Math::Vector3& p0 = cornerPosition(vertices_, face, 0);
        face.edge1 = cornerPosition(vertices_, face, 1) - p0;
        face.edge2 = cornerPosition(vertices_, face, 2) - p0;
    }
}

bool Mesh::intersectRay(const Math::Vector3& origin, const Math::Vector3& direction, MeshRayHit& hit) const
{
    const float epsilon = 1e-8f;
    for (size_t i = 0; i < faces_.size(); ++i) {
        const MeshFace& face = faces_[i];
        // Möller–Trumbore with the division put off: u and v are compared against det instead of
        // against 0 to 1. For det 2, u 0.5 and v 0.4, the sum 0.9 lies within 2, so the face is
        // hit and gets u 0.25 and v 0.2.
        const Math::Vector3 p = direction.cross(face.edge2);
        const float det = face.edge1.dot(p);
        const Math::Vector3 fromCorner = origin - cornerPosition(vertices_, face, 0);
        const Math::Vector3 q = fromCorner.cross(face.edge1);
        const float u = fromCorner.dot(p);
        const float v = direction.dot(q);
        // Both windings hit; the comparisons are mirrored for a back face.
        if (det > epsilon) {
            if (u < 0.0f || u > det || v < 0.0f || u + v > det)
                continue;
        } else if (det < -epsilon) {
            if (u > 0.0f || u < det || v > 0.0f || u + v < det)
                continue;
        } else {
            // A det near zero means the line runs parallel to the face's plane.
            continue;
        }
        const float t = face.edge2.dot(q) / det;
        hit.face = static_cast<uint32_t>(i);
        hit.point = origin + direction * t;
        hit.u = u / det;
        hit.v = v / det;
        return true;
    }
    return false;
}

void Mesh::buildParts()
{
    parts_.clear();
    std::map<const Rend::Shader*, size_t> partOfShader;
    std::vector<size_t> faceCounts;
    // The first pass makes one part per distinct shader pointer, in first-use order and with a
    // null shader included. It also counts faces so that the second pass can reserve exact room.
    for (const MeshFace& face : faces_) {
        auto found = partOfShader.find(face.shader.get());
        if (found != partOfShader.end()) {
            ++faceCounts[found->second];
            continue;
        }
        partOfShader[face.shader.get()] = parts_.size();
        faceCounts.push_back(1);
        MeshPart part;
        part.shader = face.shader;
        parts_.push_back(part);
        if (face.shader && face.shader->hasStateKind(Rend::kBlendState))
            flags_ |= kBlended;
    }
    for (size_t i = 0; i < parts_.size(); ++i)
        parts_[i].indices.reserve(3 * faceCounts[i]);
    // The second pass appends each face's three indices to its part; the new parts all start with
    // inBuffer false.
    for (const MeshFace& face : faces_) {
        MeshPart& part = parts_[partOfShader[face.shader.get()]];
        part.indices.insert(part.indices.end(), face.indices, face.indices + 3);
    }
}

void Mesh::computeBounds()
{
    if (vertices_.empty())
        return;
    Math::Vector3 low = vertices_[0].position;
    Math::Vector3 high = low;
    for (const MeshVertex& vertex : vertices_) {
        const Math::Vector3& p = vertex.position;
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    const Math::Vector3 diagonal = high - low;
    bounds_.centre = low + diagonal * 0.5f;
    // The 0.51 factor adds 2% to half the diagonal. A box from 0 to 2 on each axis has a diagonal
    // of about 3.464, so it gets a radius of about 1.767 instead of 1.732.
    bounds_.radius = 0.51f * diagonal.length();
}

bool Mesh::indicesInRange() const
{
    const size_t count = vertices_.size();
    for (const MeshFace& face : faces_)
        for (uint32_t index : face.indices)
            if (index >= count)
                return false;
    for (const MeshPart& part : parts_)
        for (uint32_t index : part.indices)
            if (index >= count)
                return false;
    return true;
}

} // namespace SG
