#pragma once
#include "core/Countable.h"
#include "rend/Program.h"
#include "rend/Texture.h"
#include <cstdint>
#include <string>

namespace Rend { class Renderer; }

// The machinery shared by the effects that process what has been drawn:
// the frame-buffer scratch area of multi-pass filters, the full-screen quad
// frame, texture inputs and the GPU program of a post-processing effect.
namespace EFX {

// The lower-left W x H corner of the current viewport as a drawing area,
// for the lifetime of the object: pushes the enable attributes, turns off
// lighting, depth test, face culling and depth writes, sets viewport and
// scissor to the area (scissor test on) and pushes an orthographic
// projection of the area, y up or y down, with an identity modelview.
// Each pass drawn there is copied back into a texture from (x(), y()).
// The destructor restores the viewport, scissor, matrices,
// depth writes and enables.
class ScratchArea {
public:
    enum class YAxis { Up, Down };
    ScratchArea(int width, int height, YAxis axis);
    ~ScratchArea();
    ScratchArea(const ScratchArea&) = delete;
    ScratchArea& operator=(const ScratchArea&) = delete;

    int x() const { return viewport_[0]; }
    int y() const { return viewport_[1]; }

private:
    int viewport_[4] = {0, 0, 0, 0};
};

// A full-screen drawing frame for quad effects: pushes the enable
// attributes; lighting, depth test and face culling off; depth writes off;
// white colour; projection glOrtho(left, right, bottom, top, -1, 1) and an
// identity modelview, both pushed. The destructor restores them.
class QuadFrame {
public:
    QuadFrame(float left, float right, float bottom, float top);
    ~QuadFrame();
    QuadFrame(const QuadFrame&) = delete;
    QuadFrame& operator=(const QuadFrame&) = delete;
};

// float -> int truncating toward zero like a cast, but defined for every
// input: values beyond +-2^30 are held there and NaN gives 0, so animated
// positions from a package cannot overflow the conversion.
int truncateToInt(float value);

// One GL_QUADS quad in white over (0, 0)..(width, height) with texture
// coordinates (0, 0)..(1, 1) on the current unit's coordinate set.
void drawTexturedQuad(float width, float height);

// Settings every processed input gets on the active unit after its bind:
// wrap mode on the bound 2D texture (wrap 0 leaves it), GL_MODULATE and no
// texture-coordinate generation.
void prepareInput(uint32_t wrap);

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
