#include "rend/Renderer.h"
#include "rend/Shader.h"
#include <GL/glew.h>

// The renderer's services for the scene graph's draw pass.

namespace Rend {

namespace {

// Switches GL lighting off while an unlit node draws, when lights are on.
class UnlitScope {
public:
    UnlitScope(bool lit, uint32_t lightMask) : switched_(!lit && lightMask != 0)
    {
        if (switched_)
            glDisable(GL_LIGHTING);
    }
    ~UnlitScope()
    {
        if (switched_)
            glEnable(GL_LIGHTING);
    }
    UnlitScope(const UnlitScope&) = delete;
    UnlitScope& operator=(const UnlitScope&) = delete;

private:
    bool switched_;
};

// Applies a shader for the lifetime of the scope; a null shader does nothing.
class ShaderScope {
public:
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

Axis scaled(float s, float x, float y, float z) { return {s * x, s * y, s * z}; }

void vertex(const Axis& a, float sa, const Axis& b, float sb)
{
    glVertex3f(sa * a.x + sb * b.x, sa * a.y + sb * b.y, sa * a.z + sb * b.z);
}

// The quad (a + b), (b - a), (-a - b), (a - b) with its texture corners.
void quad(const Axis& a, const Axis& b)
{
    glTexCoord2f(1, 0);
    vertex(a, 1, b, 1);
    glTexCoord2f(0, 0);
    vertex(a, -1, b, 1);
    glTexCoord2f(0, 1);
    vertex(a, -1, b, -1);
    glTexCoord2f(1, 1);
    vertex(a, 1, b, -1);
}

} // namespace

void Renderer::pushTransform(const float* columnOrder)
{
    glPushMatrix();
    glMultMatrixf(columnOrder);
}

void Renderer::popTransform() { glPopMatrix(); }

void Renderer::drawMesh(SceneMesh& mesh) { mesh.draw(*this); }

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
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const float w = billboard.width;
    const float h = billboard.height;
    Axis a{0, 0, 0};
    Axis b{0, 0, 0};
    Axis normal{0, 0, 0};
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
    glNormal3f(normal.x, normal.y, normal.z);
    quad(a, b);
    glEnd();
}

void Renderer::drawLightSprite(const LightSprite& sprite)
{
    if (!sprite.shader)
        return;
    UnlitScope unlit(sprite.lit, lightMask_);
    ShaderScope shader(sprite.shader, *this);
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const float s = sprite.range;
    const Axis right = scaled(s, m[0], m[4], m[8]);
    const Axis up = scaled(s, m[1], m[5], m[9]);
    glBegin(GL_QUADS);
    glColor4fv(sprite.color);
    // Corners U + R, U - R, -R - U, R - U.
    quad(right, up);
    glEnd();
}

} // namespace Rend
