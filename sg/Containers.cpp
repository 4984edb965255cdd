#include "sg/Containers.h"
#include "rend/Registries.h"
#include "rend/Renderer.h"
#include "sg/MeshRegistry.h"
#include <algorithm>
#include <cmath>

namespace SG {

void Switch::draw(Rend::Renderer& renderer)
{
    if (activeChild_)
        activeChild_->draw(renderer);
}

// Array ---------------------------------------------------------------------

Array::Array() { drawable_ = true; }

void Array::fields(Core::FieldVisitor& v)
{
    Node::fields(v);
    v.string("mesh", meshName_);
    // Tools walk the body as data and look nothing up.
    if (v.reading() && v.live())
        mesh_ = MeshRegistry::instance().find(meshName_);
    v.floats("spacing", spacing.data(), 3);
    v.i32("countX", counts[0]);
    v.i32("countY", counts[1]);
    v.i32("countZ", counts[2]);
}

void Array::setMesh(const Ref<Mesh>& mesh)
{
    mesh_.reset();
    mesh_ = mesh;
    meshName_ = mesh ? mesh->name() : std::string();
}

int64_t Array::copyCount() const
{
    // Each count is below 2^31, so the product of two fits; a third factor
    // is only taken when the product stays in range.
    const int64_t xy = int64_t(count(0)) * count(1);
    if (xy == 0 || count(2) > kMaxCopies / xy)
        return xy == 0 ? 0 : kMaxCopies;
    return std::min(xy * count(2), kMaxCopies);
}

Math::Vector3 Array::copyOffset(int x, int y, int z) const
{
    // Integer halves truncate: 4 copies sit at -2..1 spacings, 3 at -1..1.
    return {float(x - count(0) / 2) * spacing.x, float(y - count(1) / 2) * spacing.y,
            float(z - count(2) / 2) * spacing.z};
}

void Array::onUpdate(float)
{
    // A negative spacing mirrors the grid without shrinking it.
    const float extent = std::max({float(count(0)) * std::fabs(spacing.x), float(count(1)) * std::fabs(spacing.y),
                                   float(count(2)) * std::fabs(spacing.z)});
    localBounds_ = Vis::BoundingSphere(0.5f * extent, pivot());
}

void Array::draw(Rend::Renderer& renderer)
{
    const int64_t copies = copyCount();
    if (!mesh_ || copies == 0)
        return;
    // Each copy's transform is complete (world matrix moved along world
    // axes), so the node transform pushed by the draw pass comes off first
    // and goes back on afterwards.
    renderer.popTransform();
    int64_t drawn = 0;
    for (int z = 0; z < count(2) && drawn < copies; ++z)
        for (int y = 0; y < count(1) && drawn < copies; ++y)
            for (int x = 0; x < count(0) && drawn < copies; ++x, ++drawn) {
                Math::Matrix4 copy = worldMatrix();
                const Math::Vector3 offset = copyOffset(x, y, z);
                copy.m[3] += offset.x;
                copy.m[7] += offset.y;
                copy.m[11] += offset.z;
                float columns[16];
                copy.toGL(columns);
                renderer.pushTransform(columns);
                renderer.drawMesh(*mesh_);
                renderer.popTransform();
            }
    float world[16];
    worldMatrix().toGL(world);
    renderer.pushTransform(world);
}

// Billboard -------------------------------------------------------------------

Billboard::Billboard() { drawable_ = true; }

void Billboard::fields(Core::FieldVisitor& v)
{
    Node::fields(v);
    v.i32("mode", mode);
    v.f32("width", width);
    v.f32("height", height);
    v.string("shader", shaderName_);
    if (v.reading() && v.live())
        shader_ = Rend::ShaderRegistry::instance().find(shaderName_);
}

void Billboard::setShader(const Ref<Rend::Shader>& shader)
{
    shader_.reset();
    shader_ = shader;
    shaderName_ = shader ? shader->name : std::string();
}

void Billboard::draw(Rend::Renderer& renderer)
{
    Rend::BillboardQuad quad;
    quad.mode = mode;
    quad.width = width;
    quad.height = height;
    quad.shader = shader_.get();
    quad.lit = lit;
    renderer.drawBillboard(quad);
}

} // namespace SG
