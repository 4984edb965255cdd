/*
 * Reads and writes a binary mesh format: a 16-byte magic, then a vertex count and 32-byte vertex
 * records, then a face count and face records, then a part count and parts. A face record holds
 * three indices, a plane and a shader name; a part holds a shader name, an index count and the
 * indices. Numbers are little-endian and names end in a zero byte. read parses and checks the
 * whole file into local vectors before it fills the mesh's faces and parts and touches the shader
 * registry; write emits the same layout.
 */
#include "sg/MshFile.h"
#include "rend/Registries.h"
#include "sg/ByteReader.h"
#include <cstring>
#include <map>

namespace SG {
namespace MshFile {

const char kMagic[16] = {'M', 'E', 'S', 'H', ' ', 'v', 'e', 'r', 's', 'i', 'o', 'n', ' ', '1', '.', '0'};

namespace {

// The fewest bytes a record can take, so that a count is checked against
// the bytes left before anything is allocated for it.
constexpr size_t kVertexBytes = 32;
// Three indices and four plane floats of four bytes each, plus at least the zero byte of the name:
// 29 bytes.
constexpr size_t kMinFaceBytes = 3 * 4 + 4 * 4 + 1;
// A part holds at least an empty name's zero byte and its four-byte index count.
constexpr size_t kMinPartBytes = 1 + 4;

struct ParsedFace {
    uint32_t indices[3];
    Math::Plane plane;
    std::string shader;
};

struct ParsedPart {
    std::string shader;
    std::vector<uint32_t> indices;
};

Math::Vector3 readVector(ByteReader& in)
{
    const float x = in.f32le();
    const float y = in.f32le();
    return {x, y, in.f32le()};
}

// Reads a count and checks that the bytes left can hold that many records.
bool readCount(ByteReader& in, size_t minRecordBytes, uint32_t& count)
{
    count = in.u32le();
    // Dividing rather than multiplying cannot overflow: with 100 bytes left and 32-byte vertices,
    // at most 3 are accepted.
    return !in.failed() && count <= in.remaining() / minRecordBytes;
}

bool readVertices(ByteReader& in, Mesh& mesh, std::string& error)
{
    uint32_t count = 0;
    if (!readCount(in, kVertexBytes, count)) {
        error = in.failed() ? "file cut short before the vertex count" : "vertex count larger than the file";
        return false;
    }
    std::vector<MeshVertex>& vertices = mesh.vertices();
    vertices.resize(count);
    // The records are the vertices' own layout: on a little-endian host
    // they copy straight in.
    const uint16_t probe = 1;
    // The first byte of the value 1 is 1 only on a little-endian host.
    if (*reinterpret_cast<const uint8_t*>(&probe) == 1) {
        // Copies count x 32 bytes straight into the vector, so this path relies on each MeshVertex
        // being those 32 bytes in file order.
        if (in.bytes(vertices.data(), vertices.size() * kVertexBytes))
            return true;
        error = "file cut short in the vertices";
        return false;
    }
    for (MeshVertex& vertex : vertices) {
        vertex.position = readVector(in);
        vertex.normal = readVector(in);
        vertex.u = in.f32le();
        vertex.v = in.f32le();
    }
    return true;
}

bool readFaces(ByteReader& in, uint32_t vertexCount, std::vector<ParsedFace>& faces, std::string& error)
{
    uint32_t count = 0;
    if (!readCount(in, kMinFaceBytes, count)) {
        error = in.failed() ? "file cut short before the face count" : "face count larger than the file";
        return false;
    }
    faces.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        ParsedFace& face = faces[i];
        for (uint32_t& index : face.indices)
            index = in.u32le();
        face.plane.a = in.f32le();
        face.plane.b = in.f32le();
        face.plane.c = in.f32le();
        face.plane.d = in.f32le();
        face.shader = in.string();
        if (in.failed()) {
            error = "file cut short in face " + std::to_string(i);
            return false;
        }
        // Indices are checked once the whole record is read, against the vertex count read
        // earlier.
        for (uint32_t index : face.indices)
            if (index >= vertexCount) {
                error = "face " + std::to_string(i) + " names vertex " + std::to_string(index) + " of " +
                        std::to_string(vertexCount);
                return false;
            }
    }
    return true;
}

bool readParts(ByteReader& in, uint32_t vertexCount, std::vector<ParsedPart>& parts, std::string& error)
{
    uint32_t count = 0;
    if (!readCount(in, kMinPartBytes, count)) {
        error = in.failed() ? "file cut short before the part count" : "part count larger than the file";
        return false;
    }
    parts.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        ParsedPart& part = parts[i];
        part.shader = in.string();
        uint32_t indexCount = 0;
        // Each index takes four bytes, so an index count is bounded by the bytes left divided by
        // four.
        if (!readCount(in, 4, indexCount)) {
            error = in.failed() ? "file cut short in part " + std::to_string(i)
                                : "index count of part " + std::to_string(i) + " larger than the file";
            return false;
        }
        part.indices.resize(indexCount);
        for (uint32_t& index : part.indices) {
            index = in.u32le();
            if (index >= vertexCount) {
                error = "part " + std::to_string(i) + " names vertex " + std::to_string(index) + " of " +
                        std::to_string(vertexCount);
                return false;
            }
        }
    }
    return true;
}

// Shader lookups by name, remembered: a mesh names few shaders many times.
class ShaderNames {
public:
    // Looks first at the last shader returned, then the map, then the registry; failing those, it
    // makes a shader of that name and registers it, so every face gets a shader.
    Ref<Rend::Shader> findOrCreate(const std::string& name)
    {
        // Faces of one shader mostly follow one another.
        if (last_ && last_->name == name)
            return last_;
        // operator[] inserts an empty entry for a new name, which is filled just below.
        Ref<Rend::Shader>& shader = found_[name];
        if (!shader)
            shader = Rend::ShaderRegistry::instance().find(name);
        if (!shader) {
            shader = Ref<Rend::Shader>(new Rend::Shader(name));
            Rend::ShaderRegistry::instance().add(shader);
        }
        last_.reset();
        last_ = shader;
        return shader;
    }
    // Never creates a shader: a part whose shader no face named and the registry lacks gets null,
    // and drawParts then applies no shader for it.
    Ref<Rend::Shader> find(const std::string& name)
    {
        auto known = found_.find(name);
        if (known != found_.end() && known->second)
            return known->second;
        return Rend::ShaderRegistry::instance().find(name);
    }

private:
    std::map<std::string, Ref<Rend::Shader>> found_;
    Ref<Rend::Shader> last_;
};

} // namespace

Ref<Mesh> read(const uint8_t* data, size_t size, const std::string& name, std::string& error)
{
    if (size < sizeof(kMagic) || std::memcmp(data, kMagic, sizeof(kMagic)) != 0) {
        error = "not a \"MESH version 1.0\" file";
        return Ref<Mesh>();
    }
    // The reader starts after the magic, so its counts and remaining bytes cover only the body.
    ByteReader in(data + sizeof(kMagic), size - sizeof(kMagic));
    Ref<Mesh> mesh(new Mesh);
    mesh->setName(name);
    std::vector<ParsedFace> faces;
    std::vector<ParsedPart> parts;
    if (!readVertices(in, *mesh, error))
        return Ref<Mesh>();
    const uint32_t vertexCount = static_cast<uint32_t>(mesh->vertices().size());
    if (!readFaces(in, vertexCount, faces, error) || !readParts(in, vertexCount, parts, error))
        return Ref<Mesh>();

    // Only a whole file touches the shader registry.
    ShaderNames shaders;
    // Faces are filled before parts so that the parts find the shaders the faces created.
    mesh->faces().resize(faces.size());
    for (size_t i = 0; i < faces.size(); ++i) {
        MeshFace& face = mesh->faces()[i];
        std::memcpy(face.indices, faces[i].indices, sizeof(face.indices));
        // Face planes are taken from the file, not recomputed.
        face.plane = faces[i].plane;
        face.shader = shaders.findOrCreate(faces[i].shader);
    }
    mesh->parts().resize(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        MeshPart& part = mesh->parts()[i];
        part.shader = shaders.find(parts[i].shader);
        part.indices = std::move(parts[i].indices);
    }
    // MeshResource::loadMesh replaces these flags with its "Flags" property.
    mesh->setFlags(Mesh::kNormals | Mesh::kTexCoords | Mesh::kStatic);
    mesh->computeBounds();
    return mesh;
}

namespace {

class LittleEndianWriter {
public:
    explicit LittleEndianWriter(std::vector<uint8_t>& out) : out_(out) {}
    // Low byte first: 0x01020304 is written as 04 03 02 01.
    void u32(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out_.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    void f32(float value)
    {
        uint32_t bits;
        // The float's bit pattern is copied, so the value is written exactly as it is held.
        std::memcpy(&bits, &value, 4);
        u32(bits);
    }
    void vector(const Math::Vector3& v)
    {
        f32(v.x);
        f32(v.y);
        f32(v.z);
    }
    void string(const std::string& text)
    {
        // The text then one zero byte, the name layout that readFaces and readParts read.
        out_.insert(out_.end(), text.begin(), text.end());
        out_.push_back(0);
    }

private:
    std::vector<uint8_t>& out_;
};

std::string shaderName(const Ref<Rend::Shader>& shader)
{
    // A face or part without a shader is written with an empty name.
    return shader ? shader->name : std::string();
}

} // namespace

std::vector<uint8_t> write(const Mesh& mesh)
{
    std::vector<uint8_t> bytes(kMagic, kMagic + sizeof(kMagic));
    // The reserve is an estimate: 12 bytes for the three counts and 40 per face.
    bytes.reserve(sizeof(kMagic) + 12 + mesh.vertices().size() * kVertexBytes + mesh.faces().size() * 40);
    LittleEndianWriter out(bytes);
    out.u32(static_cast<uint32_t>(mesh.vertices().size()));
    for (const MeshVertex& vertex : mesh.vertices()) {
        out.vector(vertex.position);
        out.vector(vertex.normal);
        out.f32(vertex.u);
        out.f32(vertex.v);
    }
    out.u32(static_cast<uint32_t>(mesh.faces().size()));
    for (const MeshFace& face : mesh.faces()) {
        for (uint32_t index : face.indices)
            out.u32(index);
        out.f32(face.plane.a);
        out.f32(face.plane.b);
        out.f32(face.plane.c);
        out.f32(face.plane.d);
        out.string(shaderName(face.shader));
    }
    out.u32(static_cast<uint32_t>(mesh.parts().size()));
    for (const MeshPart& part : mesh.parts()) {
        out.string(shaderName(part.shader));
        out.u32(static_cast<uint32_t>(part.indices.size()));
        for (uint32_t index : part.indices)
            out.u32(index);
    }
    return bytes;
}

} // namespace MshFile
} // namespace SG
