/*
 * Carries out the renderer's draw calls for scene nodes in immediate-mode GL: meshes, billboards,
 * light sprites and particle systems. The drawing methods read the current modelview matrix to
 * find the view axes. Small RAII scopes switch lighting off for unlit nodes and apply a node's
 * shader, and undo both in reverse order when the method returns. Particles are read field by
 * field from raw records and gathered into a reused interleaved float batch. That batch goes out
 * with one glDrawArrays per enabled draw style, or each particle is drawn as a copy of a mesh. A
 * transform pushed with pushTransform must be matched by popTransform.
 */
#include "rend/GLScopes.h"
#include "rend/Renderer.h"
#include "rend/Shader.h"
#include <GL/glew.h>

// The renderer's services for the scene graph's draw pass.

namespace Rend {

namespace {

// Switches GL lighting off while an unlit node draws, when lights are on.
class UnlitScope {
public:
    // Lighting is switched off only for an unlit node while some light is on. With lightMask 0, or
    // for a lit node, the scope does nothing and leaves the GL state alone.
    UnlitScope(bool lit, uint32_t lightMask) : switched_(!lit && lightMask != 0)
    {
        if (switched_)
            glDisable(GL_LIGHTING);
    }
    // Re-enables lighting only if the constructor disabled it, so a scope that changed nothing
    // also undoes nothing.
    ~UnlitScope()
    {
        if (switched_)
            glEnable(GL_LIGHTING);
    }
    // Not copyable: a copy would re-enable lighting a second time when destroyed.
    UnlitScope(const UnlitScope&) = delete;
    UnlitScope& operator=(const UnlitScope&) = delete;

private:
    bool switched_;
};

// Applies a shader for the lifetime of the scope; a null shader does nothing.
class ShaderScope {
public:
    // The shader must outlive the scope; restore runs at destruction, with the same renderer,
    // after everything drawn inside.
    ShaderScope(Shader* shader, Renderer& renderer) : shader_(shader), renderer_(renderer)
    {
        if (shader_)
            shader_->apply(renderer_);
    }
    ~ShaderScope()
    {
        if (shader_)
            shader_->restore(renderer_);
    }
    ShaderScope(const ShaderScope&) = delete;
    ShaderScope& operator=(const ShaderScope&) = delete;

private:
    Shader* shader_;
    Renderer& renderer_;
};

struct Axis {
    float x, y, z;
};

// Multiplies one view axis by a half extent; e.g. s = 2 and axis (1, 0, 0) give (2, 0, 0).
Axis scaled(float s, float x, float y, float z) { return {s * x, s * y, s * z}; }

// Emits the point sa·a + sb·b; passing ±1 for sa and sb picks which quad corner.
void vertex(const Axis& a, float sa, const Axis& b, float sb)
{
    glVertex3f(sa * a.x + sb * b.x, sa * a.y + sb * b.y, sa * a.z + sb * b.z);
}

// The quad (a + b), (b - a), (-a - b), (a - b) with its texture corners.
void quad(const Axis& a, const Axis& b)
{
    // Texture s is 1 on the +a side and t is 0 on the +b side. With a along x and b along y, the
    // corners run counter-clockwise seen from +z.
    glTexCoord2f(1, 0);
    vertex(a, 1, b, 1);
    glTexCoord2f(0, 0);
    vertex(a, -1, b, 1);
    glTexCoord2f(0, 1);
    vertex(a, -1, b, -1);
    glTexCoord2f(1, 1);
    vertex(a, 1, b, -1);
}

// Reads the fields of one particle record out of a SceneParticles pool.
class ParticleRecord {
public:
    // The record starts index · stride bytes after records; e.g. stride 40 and index 3 start at
    // byte 120. The index must be below pool.count.
    ParticleRecord(const SceneParticles& pool, size_t index) : pool_(pool), record_(pool.records + index * pool.stride) {}
    const float* position() const { return field(pool_.positionOffset); }
    const float* previousPosition() const { return field(pool_.previousPositionOffset); }
    float size() const { return *field(pool_.sizeOffset); }
    // A particle counts as alive only while its life value is strictly positive; a life of exactly
    // 0 is dead.
    bool alive() const { return *field(pool_.lifeOffset) > 0.0f; }
    const float* colour() const { return field(pool_.colourOffset); }

private:
    const float* field(size_t offset) const { return reinterpret_cast<const float*>(record_ + offset); }
    const SceneParticles& pool_;
    const unsigned char* record_;
};

// Batched particle vertices: x, y, z, r, g, b, a, s, t.
constexpr size_t kParticleVertexFloats = 9;

// Appends one interleaved vertex of nine floats; colour must point at four floats.
void addVertex(std::vector<float>& batch, float x, float y, float z, const float* colour, float s, float t)
{
    const float vertex[kParticleVertexFloats] = {x, y, z, colour[0], colour[1], colour[2], colour[3], s, t};
    batch.insert(batch.end(), vertex, vertex + kParticleVertexFloats);
}

// Used for points and lines: texture coordinates (0.5, 0.5) sample the texture's centre.
void addVertex(std::vector<float>& batch, const float* position, const float* colour)
{
    addVertex(batch, position[0], position[1], position[2], colour, 0.5f, 0.5f);
}

// One particle's camera-facing quad: corners centre + (R + U), (U - R),
// (-R - U), (R - U), scaled by its size, with the light sprite's texture corners.
void addQuad(std::vector<float>& batch, const ParticleRecord& particle, const Axis& right, const Axis& up)
{
    // Each corner row holds the signs for right and up, then s and t. With size 0.5, centre (0, 0,
    // 0), right (1, 0, 0) and up (0, 1, 0), the first corner lands at (0.5, 0.5, 0) with texture
    // (1, 0), the same corner order as quad.
    const float* c = particle.position();
    const float s = particle.size();
    const float* colour = particle.colour();
    const float corners[4][4] = {{1, 1, 1, 0}, {-1, 1, 0, 0}, {-1, -1, 0, 1}, {1, -1, 1, 1}};
    for (const auto& corner : corners) {
        const float a = s * corner[0], b = s * corner[1];
        addVertex(batch, c[0] + a * right.x + b * up.x, c[1] + a * right.y + b * up.y, c[2] + a * right.z + b * up.z,
                  colour, corner[2], corner[3]);
    }
}

// Draws the batch with one call from client arrays (the caller keeps the
// client array state).
void drawBatch(GLenum mode, const std::vector<float>& batch)
{
    // An empty batch returns before any pointer is set or array enabled.
    if (batch.empty())
        return;
    // A stride of 36 bytes; colour starts 3 floats in and texture coordinates 7 floats in,
    // matching addVertex's layout.
    const GLsizei stride = GLsizei(kParticleVertexFloats * sizeof(float));
    glVertexPointer(3, GL_FLOAT, stride, batch.data());
    glColorPointer(4, GL_FLOAT, stride, batch.data() + 3);
    glTexCoordPointer(2, GL_FLOAT, stride, batch.data() + 7);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // The vertex count is floats / 9; e.g. a 36-float batch holding one quad draws 4 vertices.
    glDrawArrays(mode, 0, GLsizei(batch.size() / kParticleVertexFloats));
}

} // namespace

void SceneMesh::drawCopies(Renderer& renderer, const float* instances, size_t count)
{
    // instances advances four floats per copy; e.g. {1, 2, 3, 0.5} draws a copy at (1, 2, 3) at
    // half size. Each copy sits inside its own push/pop, so the copies do not accumulate
    // transforms.
    for (size_t i = 0; i < count; ++i, instances += 4) {
        glPushMatrix();
        glTranslatef(instances[0], instances[1], instances[2]);
        glScalef(instances[3], instances[3], instances[3]);
        draw(renderer);
        glPopMatrix();
    }
}

// Saves the current matrix, then multiplies a 16-float column-major matrix onto it; every call
// needs a matching popTransform.
void Renderer::pushTransform(const float* columnOrder)
{
    glPushMatrix();
    glMultMatrixf(columnOrder);
}

void Renderer::popTransform() { glPopMatrix(); }

void Renderer::drawMesh(SceneMesh& mesh) { mesh.draw(*this); }

// The lighting switch covers only this mesh's draw and is undone when drawMesh returns.
void Renderer::drawModel(SceneMesh& mesh, bool lit)
{
    UnlitScope unlit(lit, lightMask_);
    drawMesh(mesh);
}

void Renderer::drawBillboard(const BillboardQuad& billboard)
{
    UnlitScope unlit(billboard.lit, lightMask_);
    ShaderScope shader(billboard.shader, *this);
    float m[16];
    // For a modelview without scaling, the rows of the column-major matrix give the view axes in
    // object space: m[0], m[4], m[8] is view x, m[1], m[5], m[9] is view y, and m[2], m[6], m[10]
    // is view z.
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const float w = billboard.width;
    const float h = billboard.height;
    Axis a{0, 0, 0};
    Axis b{0, 0, 0};
    Axis normal{0, 0, 0};
    // E.g. mode 2 with width 2, height 1 and an identity modelview gives a = (2, 0, 0) and b = (0,
    // 1, 0), so the corners are (2, 1, 0), (-2, 1, 0), (-2, -1, 0) and (2, -1, 0).
    switch (billboard.mode) {
    case 0:
        a = scaled(w, m[2], m[6], m[10]);
        b = scaled(h, m[1], m[5], m[9]);
        normal = {1, 0, 0};
        break;
    case 1:
        a = scaled(w, m[0], m[4], m[8]);
        b = scaled(h, m[2], m[6], m[10]);
        normal = {0, 1, 0};
        break;
    case 2:
        a = scaled(w, m[0], m[4], m[8]);
        b = scaled(h, m[1], m[5], m[9]);
        normal = {0, 0, 1};
        break;
    default:
        break; // an unknown mode draws a quad of zero size
    }
    glBegin(GL_QUADS);
    // One normal serves the whole quad; it is fixed per mode in object space and is not turned
    // with the view.
    glNormal3f(normal.x, normal.y, normal.z);
    quad(a, b);
    glEnd();
}

void Renderer::drawLightSprite(const LightSprite& sprite)
{
    // Without a shader, nothing is drawn and no GL state is touched.
    if (!sprite.shader)
        return;
    UnlitScope unlit(sprite.lit, lightMask_);
    ShaderScope shader(sprite.shader, *this);
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // range scales both axes, so the sprite is square and 2·range across.
    const float s = sprite.range;
    const Axis right = scaled(s, m[0], m[4], m[8]);
    const Axis up = scaled(s, m[1], m[5], m[9]);
    glBegin(GL_QUADS);
    glColor4fv(sprite.color);
    // Corners U + R, U - R, -R - U, R - U.
    quad(right, up);
    glEnd();
}

void Renderer::drawParticles(const SceneParticles& particles)
{
    UnlitScope unlit(particles.lit, lightMask_);
    // The mesh path does not use particles.shader or drawStyle; only the lighting switch applies
    // to it.
    if (particles.instanceMesh) {
        // Dead records are not drawn here either: a pool that only grows
        // would otherwise show every particle that ever died.
        particleInstances_.clear();
        for (size_t i = 0; i < particles.count; ++i) {
            const ParticleRecord particle(particles, i);
            if (!particle.alive())
                continue;
            const float* p = particle.position();
            const float instance[4] = {p[0], p[1], p[2], particle.size()};
            // Each live particle adds x, y, z and its size as the uniform scale, which is the
            // layout drawCopies reads.
            particleInstances_.insert(particleInstances_.end(), instance, instance + 4);
        }
        // particleInstances_ is a member buffer reused between calls; the copy count is floats /
        // 4.
        particles.instanceMesh->drawCopies(*this, particleInstances_.data(), particleInstances_.size() / 4);
        return;
    }

    ShaderScope shader(particles.shader, *this);
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // Unscaled view axes; each quad scales them by its own particle size.
    const Axis right{m[0], m[4], m[8]};
    const Axis up{m[1], m[5], m[9]};
    // A colour array leaves the current colour undefined after drawing.
    ColorScope colour;
    ClientArrayScope arrays;
    // The style bits are independent and are drawn in the order points, lines, quads, loop. E.g.
    // drawStyle 5 draws points and then quads, each pass refilling the shared batch; drawStyle 0
    // draws nothing.
    const uint16_t style = particles.drawStyle;
    std::vector<float>& batch = particleVertices_;

    if (style & 1) {
        batch.clear();
        for (size_t i = 0; i < particles.count; ++i) {
            const ParticleRecord particle(particles, i);
            if (particle.alive())
                addVertex(batch, particle.position(), particle.colour());
        }
        // The point scope lasts only until the end of this block, so the point setting does not
        // reach the later passes.
        PointScope points(2.0f, true);
        drawBatch(GL_POINTS, batch);
    }
    if (style & 2) {
        batch.clear();
        for (size_t i = 0; i < particles.count; ++i) {
            const ParticleRecord particle(particles, i);
            if (!particle.alive())
                continue;
            // Adds two vertices per live particle, from the previous to the current position, so
            // each particle becomes a separate segment.
            addVertex(batch, particle.previousPosition(), particle.colour());
            addVertex(batch, particle.position(), particle.colour());
        }
        LineScope lines(2.0f, true);
        drawBatch(GL_LINES, batch);
    }
    if (style & 4) {
        batch.clear();
        for (size_t i = 0; i < particles.count; ++i) {
            const ParticleRecord particle(particles, i);
            if (particle.alive())
                addQuad(batch, particle, right, up);
        }
        // The texture corners come from addQuad, so the shader's texture covers each particle
        // whole.
        drawBatch(GL_QUADS, batch);
    }
    if (style & 8) {
        batch.clear();
        for (size_t i = 0; i < particles.count; ++i) {
            const ParticleRecord particle(particles, i);
            if (particle.alive())
                addVertex(batch, particle.position(), particle.colour());
        }
        LineScope lines(2.0f, true);
        // Draws a single loop through the live particles in record order, closing from the last
        // back to the first; dead ones are skipped rather than breaking the loop.
        drawBatch(GL_LINE_LOOP, batch);
    }
}

} // namespace Rend
