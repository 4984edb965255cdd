/*
 * Holds the shared quad, the float-to-int conversion and EffectProgram. EffectProgram picks a GLSL
 * program or an ARB fragment program by name through the current renderer, then routes bind,
 * unbind, parameters and sampler units to whichever it holds, GLSL first.
 */
#include "efx/PostProcess.h"
#include "rend/ARBPrograms.h"
#include "rend/GLSLProgram.h"
#include "rend/Renderer.h"
#include <GL/glew.h>

namespace EFX {

int truncateToInt(float value)
{
    constexpr float kLimit = 1073741824.0f; // 2^30
    // Only NaN fails self-equality. 2^30 is exact in a float, so the clamp converts without loss:
    // 3e9 gives 1073741824, and -2.7 gives -2.
    if (!(value == value))
        return 0;
    if (value > kLimit)
        return static_cast<int>(kLimit);
    if (value < -kLimit)
        return -static_cast<int>(kLimit);
    return static_cast<int>(value);
}

void drawTexturedQuad(float width, float height)
{
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0); glVertex2f(0, 0);
    glTexCoord2f(0, 1); glVertex2f(0, height);
    glTexCoord2f(1, 1); glVertex2f(width, height);
    glTexCoord2f(1, 0); glVertex2f(width, 0);
    glEnd();
}

void EffectProgram::find(const std::string& glslName, const std::string& fragmentName)
{
    Rend::Renderer* renderer = Rend::currentRenderer;
    // With no current renderer nothing is looked up, and earlier finds stay.
    if (!renderer)
        return;
    // The casts in set() rely on the kinds checked here.
    Ref<Rend::Program> glsl = renderer->findGLSLProgram(glslName);
    if (glsl && glsl->kind() == Rend::Program::Kind::GLSL) {
        glsl_ = glsl;
        return;
    }
    // A GLSL program found earlier also wins over the ARB fallback.
    if (glsl_ || fragmentName.empty())
        return;
    Ref<Rend::Program> fragment = renderer->findFragmentProgram(fragmentName);
    if (fragment && fragment->kind() == Rend::Program::Kind::Fragment)
        fragment_ = fragment;
}

void EffectProgram::bind(Rend::Renderer& renderer)
{
    if (glsl_)
        renderer.bindGLSLProgram(glsl_.get());
    else
        renderer.bindFragmentProgram(fragment_.get());
}

void EffectProgram::unbind(Rend::Renderer& renderer)
{
    if (glsl_)
        renderer.unbindGLSLProgram(glsl_.get());
    else
        renderer.unbindFragmentProgram(fragment_.get());
}

void EffectProgram::set(const char* uniform, uint32_t local, int count, const float* values)
{
    // Unused components stay 0 for the ARB call, which always takes four; a count of 0 or above 4
    // sets a four-component uniform.
    float v[4] = {0, 0, 0, 0};
    for (int i = 0; i < count && i < 4; ++i)
        v[i] = values[i];
    if (glsl_) {
        auto* program = static_cast<Rend::GLSLProgram*>(glsl_.get());
        switch (count) {
        case 1: program->setUniform(uniform, v[0]); break;
        case 2: program->setUniform(uniform, v[0], v[1]); break;
        case 3: program->setUniform(uniform, v[0], v[1], v[2]); break;
        default: program->setUniform(uniform, v[0], v[1], v[2], v[3]); break;
        }
    } else if (fragment_) {
        static_cast<Rend::FragmentProgram*>(fragment_.get())->setLocalParameter(local, v[0], v[1], v[2], v[3]);
    }
}

int EffectProgram::unit(const char* sampler, int fragmentUnit) const
{
    return glsl_ ? glsl_->samplerUnit(sampler) : fragmentUnit;
}

} // namespace EFX
