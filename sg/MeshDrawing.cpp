// The GL side of Mesh: buffer objects, vertex arrays and part drawing.
// Nothing here runs while a mesh is read or computed, so tools need no GL.
#include "rend/Renderer.h"
#include "sg/Mesh.h"
#include <GL/glew.h>
#include <cstdint>
#include <cstring>

namespace SG {

namespace {

// True when the context offers OpenGL 1.5, whose core buffer object calls this file uses; without
// it every draw reads client memory.
bool haveBufferObjects()
{
    return GLEW_VERSION_1_5;
}

// Name 0 is never a buffer. A name the current context does not recognise also counts as absent,
// so enableArrays uploads it again.
bool isBuffer(uint32_t name)
{
    return name != 0 && glIsBuffer(name);
}

// Adds a byte offset to a base pointer. With a null base the result is the bare offset, which GL
// reads as a position in the bound buffer.
const void* offsetPointer(const uint8_t* base, uint32_t offset)
{
    return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(base) + offset);
}

} // namespace

void Mesh::makeStatic()
{
    if (!(flags_ & kDeformable))
        return;
    // The buffers are made at the next draw, where a GL context is current.
    flags_ = static_cast<uint16_t>((flags_ & ~kDeformable) | kStatic);
}

void Mesh::makeDynamic()
{
    if (!(flags_ & kStatic))
        return;
    // The buffers go first: enableArrays draws from them whenever both exist, whatever the flags,
    // so kept buffers would show the old vertices instead of the edited ones.
    releaseBuffers();
    flags_ = static_cast<uint16_t>((flags_ & ~kStatic) | kDeformable);
}

void Mesh::releaseBuffers()
{
    deleteIndexBuffer();
    deleteVertexBuffer();
}

void Mesh::deleteIndexBuffer()
{
    if (indexBuffer_ != 0) {
        const GLuint name = indexBuffer_;
        glDeleteBuffers(1, &name);
        indexBuffer_ = 0;
    }
    // Every part is marked as outside the buffer, even when no buffer existed, so drawParts sends
    // its indices from client memory until the next upload.
    for (MeshPart& part : parts_)
        part.inBuffer = false;
}

void Mesh::deleteVertexBuffer()
{
    if (vertexBuffer_ != 0) {
        const GLuint name = vertexBuffer_;
        glDeleteBuffers(1, &name);
        vertexBuffer_ = 0;
    }
}

void Mesh::uploadIndexBuffer()
{
    deleteIndexBuffer();
    std::vector<uint32_t> allIndices;
    for (MeshPart& part : parts_) {
        // Each part's offset is four bytes for every index before it: parts of 6 and 9 indices
        // start at bytes 0 and 24.
        part.byteOffset = static_cast<uint32_t>(4 * allIndices.size());
        part.inBuffer = true;
        allIndices.insert(allIndices.end(), part.indices.begin(), part.indices.end());
    }
    Rend::GLCallCheck upload; // an error raised before the upload stays the frame's
    GLuint name = 0;
    glGenBuffers(1, &name);
    indexBuffer_ = name;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(4 * allIndices.size()), allIndices.data(),
                 GL_STATIC_DRAW);
    // Only running out of memory undoes the upload; other GL errors keep the buffer.
    const bool outOfMemory = upload.error() == GL_OUT_OF_MEMORY;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Without room on the GL side the parts draw from their own arrays.
    if (outOfMemory)
        deleteIndexBuffer();
}

void Mesh::uploadVertexBuffer()
{
    deleteVertexBuffer();
    const bool normals = flags_ & kNormals;
    const bool texCoords = flags_ & kTexCoords;
    // Only the attributes the flags ask for are packed. With normals and texture coordinates the
    // offsets are 0, 12 and 24 and the stride is 32. With texture coordinates alone the offsets
    // are 0 and 12 and the stride is 20.
    positionOffset_ = 0;
    normalOffset_ = normals ? 12 : 0;
    texCoordOffset_ = texCoords ? (normals ? 24 : 12) : 0;
    stride_ = 12 + (normals ? 12 : 0) + (texCoords ? 8 : 0);

    std::vector<uint8_t> interleaved(static_cast<size_t>(stride_) * vertices_.size());
    uint8_t* out = interleaved.data();
    for (const MeshVertex& vertex : vertices_) {
        std::memcpy(out + positionOffset_, &vertex.position, 12);
        if (normals)
            std::memcpy(out + normalOffset_, &vertex.normal, 12);
        if (texCoords)
            std::memcpy(out + texCoordOffset_, &vertex.u, 8);
        out += stride_;
    }
    Rend::GLCallCheck upload; // an error raised before the upload stays the frame's
    GLuint name = 0;
    glGenBuffers(1, &name);
    vertexBuffer_ = name;
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size()), interleaved.data(), GL_STATIC_DRAW);
    const bool outOfMemory = upload.error() == GL_OUT_OF_MEMORY;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Without room on the GL side the mesh draws from client memory.
    if (outOfMemory) {
        // Clearing kStatic stops enableArrays from trying the upload again at each draw and from
        // making the index buffer.
        flags_ = static_cast<uint16_t>(flags_ & ~kStatic);
        deleteVertexBuffer();
    }
}

// Points the vertex, normal and texture arrays at one base with the given stride and offsets,
// enabling only the arrays the flags ask for; the position always uses positionOffset_.
void Mesh::pointArrays(const uint8_t* base, uint32_t stride, uint32_t normalOffset, uint32_t texCoordOffset)
{
    glVertexPointer(3, GL_FLOAT, static_cast<GLsizei>(stride), offsetPointer(base, positionOffset_));
    glEnableClientState(GL_VERTEX_ARRAY);
    if (flags_ & kNormals) {
        glNormalPointer(GL_FLOAT, static_cast<GLsizei>(stride), offsetPointer(base, normalOffset));
        glEnableClientState(GL_NORMAL_ARRAY);
    }
    if (flags_ & kTexCoords) {
        // Texture coordinates are set on unit 0 whenever multitexture exists, so they don't land
        // on whichever unit is client-active.
        if (GLEW_ARB_multitexture)
            glClientActiveTextureARB(GL_TEXTURE0_ARB);
        glTexCoordPointer(2, GL_FLOAT, static_cast<GLsizei>(stride), offsetPointer(base, texCoordOffset));
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

void Mesh::enableArrays()
{
    drawingFromBuffers_ = false;
    const bool buffers = haveBufferObjects();
    if ((flags_ & kStatic) && buffers) {
        if (!isBuffer(vertexBuffer_))
            uploadVertexBuffer();
        // kStatic is checked again because a failed vertex upload clears it. The index buffer is
        // then not made and the mesh draws from client memory.
        if (!isBuffer(indexBuffer_) && (flags_ & kStatic))
            uploadIndexBuffer();
    }
    // Buffers are used only when both exist; a vertex or index buffer on its own falls through to
    // client memory.
    if (buffers && isBuffer(vertexBuffer_) && isBuffer(indexBuffer_)) {
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        pointArrays(nullptr, stride_, normalOffset_, texCoordOffset_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
        drawingFromBuffers_ = true;
        return;
    }
    // Client memory: no buffer may stay bound, or the pointers would be
    // read as offsets into it.
    if (buffers) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    // The client path reads the MeshVertex records in place, with the normal at byte 12 and u at
    // byte 24 of each record.
    pointArrays(reinterpret_cast<const uint8_t*>(vertices_.data()), sizeof(MeshVertex), 12, 24);
}

void Mesh::disableArrays()
{
    // Unbinds both buffers, so that later client-memory draws are not read as offsets, then
    // disables the same arrays pointArrays enabled.
    if (haveBufferObjects()) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    if (flags_ & kNormals)
        glDisableClientState(GL_NORMAL_ARRAY);
    if (flags_ & kTexCoords) {
        if (GLEW_ARB_multitexture)
            glClientActiveTextureARB(GL_TEXTURE0_ARB);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    drawingFromBuffers_ = false;
}

// Draws each non-empty part with its shader applied before it and restored after it. It needs
// enableArrays to have run first, because that call sets drawingFromBuffers_.
void Mesh::drawParts(Rend::Renderer& renderer)
{
    for (MeshPart& part : parts_) {
        if (part.indices.empty())
            continue;
        if (part.shader)
            part.shader->apply(renderer);
        const GLsizei count = static_cast<GLsizei>(part.indices.size());
        if (drawingFromBuffers_ && part.inBuffer) {
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, offsetPointer(nullptr, part.byteOffset));
        } else if (drawingFromBuffers_) {
            // A part made after the upload: its indices are in client memory.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, part.indices.data());
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
        } else {
            // Client memory: the index pointer is read directly, because enableArrays left no
            // element buffer bound.
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, part.indices.data());
        }
        if (part.shader)
            part.shader->restore(renderer);
    }
}

void Mesh::draw(Rend::Renderer& renderer)
{
    MeshArrays arrays(*this);
    drawParts(renderer);
}

// Each copy takes four floats, an x, y, z translation and then one uniform scale. Copies (1, 0, 0,
// 2) and (0, 5, 0, 1) draw the mesh doubled at x 1 and unscaled at y 5. The arrays are set up once
// for all copies.
void Mesh::drawCopies(Rend::Renderer& renderer, const float* instances, size_t count)
{
    if (count == 0)
        return;
    MeshArrays arrays(*this);
    for (size_t i = 0; i < count; ++i, instances += 4) {
        glPushMatrix();
        glTranslatef(instances[0], instances[1], instances[2]);
        glScalef(instances[3], instances[3], instances[3]);
        drawParts(renderer);
        glPopMatrix();
    }
}

// Saves the client vertex array state before enableArrays changes it. The destructor disables the
// arrays and then restores that state, so a MeshArrays held in a scope brackets drawParts.
MeshArrays::MeshArrays(Mesh& mesh) : mesh_(mesh)
{
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    mesh_.enableArrays();
}

MeshArrays::~MeshArrays()
{
    mesh_.disableArrays();
    glPopClientAttrib();
}

} // namespace SG
