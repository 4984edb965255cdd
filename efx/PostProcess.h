#pragma once
#include "core/Countable.h"
#include "rend/Program.h"
#include "rend/Texture.h"
#include <cstdint>
#include <string>

namespace Rend { class Renderer; }

// The machinery shared by the effects that process what has been drawn:
// their quad and the GPU program of a post-processing effect. Their drawing
// spaces (scratch area, quad frame) and texture inputs are in rend/.
namespace EFX {

// float -> int truncating toward zero like a cast, but defined for every
// input: values beyond +-2^30 are held there and NaN gives 0, so animated
// positions from a package cannot overflow the conversion.
int truncateToInt(float value);

// One GL_QUADS quad in white over (0, 0)..(width, height) with texture
// coordinates (0, 0)..(1, 1) on the current unit's coordinate set.
void drawTexturedQuad(float width, float height);

// The GPU program of a post-processing effect: the GLSL program registered
// under one name or, when there is none, the ARB fragment program under
// another. Parameters are set by GLSL uniform name or ARB local index,
// whichever applies; textures go to the GLSL sampler's unit or to a fixed
// ARB unit.
class EffectProgram {
public:
    // An empty fragmentName means no ARB fallback. A name that is not found
    // leaves what was found before.
    void find(const std::string& glslName, const std::string& fragmentName);
    bool found() const { return glsl_ || fragment_; }
    bool isGLSL() const { return static_cast<bool>(glsl_); }

    void bind(Rend::Renderer& renderer);
    void unbind(Rend::Renderer& renderer);
    // `count` components (1 to 4) of `values`; the program must be bound.
    void set(const char* uniform, uint32_t local, int count, const float* values);
    void set(const char* uniform, uint32_t local, float value) { set(uniform, local, 1, &value); }
    int unit(const char* sampler, int fragmentUnit) const;

private:
    Ref<Rend::Program> glsl_;
    Ref<Rend::Program> fragment_;
};

} // namespace EFX
