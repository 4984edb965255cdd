/*
 * Implements the renderer's non-virtual services: the main loop that drives the platform and
 * application halves, cached clear values, the picture-area viewport and camera frustum,
 * fixed-function light slots, texture units, GPU program binding, named render targets and the
 * release of what a show gave the renderer. run() calls init() before it queries the texture unit
 * count, so the GL context must exist by then. The light slots, texture units, current programs
 * and render targets are all held here. releaseShowObjects empties each of them. releaseAll also
 * drops the default states the constructor created, after which applyDefaultState passes null
 * states on.
 */
#include "rend/Renderer.h"
#include <GL/glew.h>
#include <algorithm>
#include <cmath>

namespace Rend {

// Each constructor sets this, so the renderer built last is the one it names.
Renderer* currentRenderer = nullptr;

Renderer::Renderer()
{
    // No GL context exists yet, so nothing is sent to the GL here; the
    // application sets every clear value at the start of each frame.
    defaultStates_[kAlphaState] = Ref<State>(new AlphaState);
    defaultStates_[kBlendState] = Ref<State>(new BlendState);
    defaultStates_[kCullState] = Ref<State>(new CullState);
    defaultStates_[kDitherState] = Ref<State>(new DitherState);
    defaultStates_[kFogState] = Ref<State>(new FogState);
    defaultStates_[kLogicOpState] = Ref<State>(new LogicOpState);
    defaultStates_[kMaterialState] = Ref<State>(new MaterialState);
    defaultStates_[kPolygonState] = Ref<State>(new PolygonState);
    defaultStates_[kStencilState] = Ref<State>(new StencilState);
    defaultStates_[kTextureState] = Ref<State>(new TextureState);
    defaultStates_[kZBufferState] = Ref<State>(new ZBufferState);
    // The default program state stays empty.
    stateMask = kAllStates;
    currentRenderer = this;
}

Renderer::~Renderer()
{
    // A renderer that a later one has replaced leaves the pointer naming its successor.
    if (currentRenderer == this)
        currentRenderer = nullptr;
}

void Renderer::run()
{
    init();
    // The unit count is read only after init() has made the context. Without multitexture only
    // unit 0 is used. A driver reporting 16 units gives 8; one reporting 0 gives 1.
    if (GLEW_ARB_multitexture) {
        GLint units = 1;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
        textureUnits = std::clamp<GLint>(units, 1, kMaxTextureUnits);
    } else {
        textureUnits = 1;
    }
    resetTimer();
    // With waitForMessages set, neither the timer nor update runs, so each pumped event only draws
    // and swaps the same frame again.
    while (pumpMessages()) {
        if (!displaySettings.waitForMessages) {
            nextFrame();
            update(static_cast<float>(elapsedTime()));
        }
        // A quit() from update has already shut the application down.
        if (closed_)
            continue;
        draw();
        swapBuffers();
    }
}

void Renderer::nextFrame()
{
    tickTimer();
    ++frameNumber_;
}

// Clear values -------------------------------------------------------------

void Renderer::setClearColor(float r, float g, float b, float a)
{
    clearColor_[0] = r;
    clearColor_[1] = g;
    clearColor_[2] = b;
    clearColor_[3] = a;
    // Each clear setter keeps its copy in step with the GL value, so effects can read the clear
    // values back without querying the GL.
    glClearColor(r, g, b, a);
}

void Renderer::setClearDepth(float depth)
{
    clearDepth_ = depth;
    glClearDepth(depth);
}

void Renderer::setClearStencil(int stencil)
{
    clearStencil_ = stencil;
    glClearStencil(stencil);
}

void Renderer::setClearAccum(float r, float g, float b, float a)
{
    clearAccum_[0] = r;
    clearAccum_[1] = g;
    clearAccum_[2] = b;
    clearAccum_[3] = a;
    glClearAccum(r, g, b, a);
}

void Renderer::clearBuffers(int mask)
{
    // kClearFrame (7) becomes the colour, depth and stencil bits. A mask of 0 still calls glClear
    // with no bits, which clears nothing.
    GLbitfield bits = 0;
    if (mask & kClearColor) bits |= GL_COLOR_BUFFER_BIT;
    if (mask & kClearDepth) bits |= GL_DEPTH_BUFFER_BIT;
    if (mask & kClearStencil) bits |= GL_STENCIL_BUFFER_BIT;
    if (mask & kClearAccum) bits |= GL_ACCUM_BUFFER_BIT;
    glClear(bits);
}

// Viewport and camera --------------------------------------------------------

void Renderer::setWindowSize(int width, int height)
{
    windowWidth_ = width;
    windowHeight_ = height;
    // The whole window becomes the viewport here, not the picture area. viewport_ keeps what
    // resetViewport last set, and the camera reload below takes its aspect from that.
    glViewport(0, 0, width, height);
    if (camera_)
        setCamera(camera_);
}

void Renderer::setPictureAspect(int width, int height)
{
    // Either side zero or negative means no aspect: both are stored as 0, so aspectHeight_ is
    // positive whenever aspectWidth_ is, and the division in pictureArea never divides by zero.
    const bool given = width > 0 && height > 0;
    aspectWidth_ = given ? width : 0;
    aspectHeight_ = given ? height : 0;
}

void Renderer::pictureArea(int area[4]) const
{
    int width = windowWidth_;
    int height = windowHeight_;
    // Example: an 800x600 window at 16:9 gives ratio 1.778 and height lround(800/1.778) = 450,
    // which fits, so the area is (0, 75, 800, 450). An 800x400 window at 4:3 would need height 600
    // > 400, so height is 400 and width lround(533.3) = 533, giving (133, 0, 533, 400).
    if (aspectWidth_ > 0 && windowWidth_ > 0 && windowHeight_ > 0) {
        // Full width when that fits the height, else full height.
        const double ratio = double(aspectWidth_) / double(aspectHeight_);
        height = int(std::lround(windowWidth_ / ratio));
        if (height > windowHeight_) {
            height = windowHeight_;
            width = std::min(windowWidth_, int(std::lround(windowHeight_ * ratio)));
        }
    }
    area[0] = (windowWidth_ - width) / 2;
    area[1] = (windowHeight_ - height) / 2;
    area[2] = width;
    area[3] = height;
}

void Renderer::resetViewport()
{
    // The scissor test is switched off because any scissor box set for the old viewport no longer
    // matches. The camera is then reloaded so its aspect follows the new picture area.
    pictureArea(viewport_);
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    glDisable(GL_SCISSOR_TEST);
    if (camera_)
        setCamera(camera_);
}

void Renderer::setCamera(const SceneCamera* camera)
{
    camera_ = camera;
    if (camera) {
        // A zero-height viewport (before the first resetViewport) would
        // give an infinite aspect ratio.
        const float aspect = viewport_[3] != 0 ? float(viewport_[2]) / float(viewport_[3]) : 1.0f;
        // A camera that fails to load its matrices stays stored, but the frustum keeps its
        // previous planes.
        if (!camera->loadMatrices(aspect))
            return;
    } else {
        // Without a camera both matrices become identity, so the rebuilt frustum is the unit clip
        // cube.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    rebuildFrustum();
}

namespace {
void normalisePlane(float* plane)
{
    const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
    // Dividing all four coefficients by the normal's length turns d into a signed distance. A
    // zero-length normal zeroes the whole plane instead of dividing by zero.
    const float scale = length > 0.0f ? 1.0f / length : 0.0f;
    for (int i = 0; i < 4; ++i)
        plane[i] *= scale;
}
} // namespace

void Renderer::rebuildFrustum()
{
    GLfloat projection[16];
    GLfloat modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    // Clip matrix K = P * V, column order.
    float clip[16];
    // Element (row, column) lives at column * 4 + row, so each entry is the sum over k of P(row,
    // k) * V(k, column).
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += projection[k * 4 + row] * modelview[column * 4 + k];
            clip[column * 4 + row] = sum;
        }
    // row(k, c) is element c of clip row k.
    auto row = [&](int k, int c) { return clip[c * 4 + k]; };
    // Left, right, top, bottom, near, far: row3 +- row0/1/2.
    const int rows[6] = {0, 0, 1, 1, 2, 2};
    const float signs[6] = {1, -1, -1, 1, 1, -1};
    // Plane 0 (left) is row 3 + row 0, and plane 1 (right) is row 3 - row 0. The signs array flips
    // per plane in the same way for top/bottom and near/far.
    for (int p = 0; p < 6; ++p) {
        for (int c = 0; c < 4; ++c)
            frustum_[p][c] = row(3, c) + signs[p] * row(rows[p], c);
        normalisePlane(frustum_[p]);
    }
    for (auto& plane : frustum_)
        normalisePlane(plane);
}

// Lights -------------------------------------------------------------------

void Renderer::addLight(const SceneLight* light)
{
    // The slot table is built on the first call, even with a null light. It is capped at
    // kMaxLights because each slot is one bit of the 32-bit lightMask_.
    if (lightSlotCount_ == 0) {
        GLint maxLights = 0;
        glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
        lightSlotCount_ = std::min<int>(maxLights, kMaxLights);
        lights_.assign(lightSlotCount_, nullptr);
    }
    if (!light)
        return;
    // The lowest clear bit wins. When every slot is taken, the light is not stored. The bit is set
    // before applyLight, so a light whose applyTo fails still holds its slot with its GL light
    // left off.
    for (int slot = 0; slot < lightSlotCount_; ++slot) {
        if (lightMask_ & (1u << slot))
            continue;
        lightMask_ |= 1u << slot;
        lights_[slot] = light;
        applyLight(slot, light);
        break;
    }
    if (lightMask_ == 1)
        glEnable(GL_LIGHTING);
}

void Renderer::applyLight(int slot, const SceneLight* light)
{
    // GL_LIGHT0 + slot relies on the GL light enums being consecutive.
    const GLenum glLight = GL_LIGHT0 + slot;
    if (light && light->applyTo(glLight))
        glEnable(glLight);
}

void Renderer::removeLight(const SceneLight* light)
{
    if (!light)
        return;
    // Only the first slot holding this pointer is freed. A light added twice holds two slots and
    // needs two removals. An unknown light leaves the mask as it was.
    for (int slot = 0; slot < int(lights_.size()); ++slot) {
        if (lights_[slot] != light)
            continue;
        lights_[slot] = nullptr;
        lightMask_ &= ~(1u << slot);
        glDisable(GL_LIGHT0 + slot);
        break;
    }
    if (lightMask_ == 0)
        glDisable(GL_LIGHTING);
}

void Renderer::removeAllLights()
{
    // removeLight only nulls entries and never resizes lights_, so this range-for stays on the
    // same vector. Each removal disables its GL light and clears its bit.
    for (const SceneLight* light : lights_)
        if (light)
            removeLight(light);
    lightMask_ = 0;
}

// State reset ----------------------------------------------------------------

void Renderer::resetStates()
{
    // The texture kind is left out because textures are unbound below instead. The program kind
    // has no default.
    const int32_t kinds[] = {kAlphaState, kBlendState, kCullState, kDitherState, kFogState,
                             kLogicOpState, kMaterialState, kPolygonState, kStencilState, kZBufferState};
    for (int32_t kind : kinds)
        applyDefaultState(kind);
    unbindAllTextures();
    removeAllLights();
    // Unbinding clears only the flag bit, and the current Ref stays. Each resetStates therefore
    // unbinds that same program again.
    if (currentVertexProgram_)
        unbindVertexProgram(currentVertexProgram_.get());
    if (currentFragmentProgram_)
        unbindFragmentProgram(currentFragmentProgram_.get());
    if (currentGLSLProgram_)
        unbindGLSLProgram(currentGLSLProgram_.get());
}

State* Renderer::defaultState(int32_t kind) const
{
    // Out-of-range kinds give null, which applyDefaultState passes on. After releaseAll every kind
    // gives null.
    if (kind < 0 || kind >= kStateKindCount)
        return nullptr;
    return defaultStates_[kind].get();
}

// Texture units ----------------------------------------------------------------

namespace {
void activateUnit(int unit)
{
    // Without multitexture, unit selection is skipped and every bind lands on unit 0.
    if (GLEW_ARB_multitexture)
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
}
// This checks kMaxTextureUnits, not textureUnits, so a unit above the driver's count still passes.
bool validUnit(int unit) { return unit >= 0 && unit < kMaxTextureUnits; }
} // namespace

void Renderer::bindTexture(int unit, Texture* texture)
{
    if (!validUnit(unit))
        return;
    // The unit's stored texture is unbound before anything new is bound, even when it is the same
    // texture again.
    if (textureUnit_[unit])
        unbindTexture(unit, textureUnit_[unit].get());
    activateUnit(unit);
    // Null only disables what the unit had: the texture stays stored, so
    // unbindAllTextures disables it again and it lives until another
    // texture takes the unit (or the show is released).
    if (!texture)
        return;
    texture->bind();
    textureUnit_[unit] = Ref<Texture>(texture);
}

void Renderer::unbindTexture(int unit, Texture* texture)
{
    if (!validUnit(unit))
        return;
    activateUnit(unit);
    // Only the GL side changes here; textureUnit_ keeps its Ref.
    if (texture)
        texture->unbind();
}

void Renderer::unbindAllTextures()
{
    for (int unit = 0; unit < kMaxTextureUnits; ++unit) {
        if (!textureUnit_[unit])
            continue;
        activateUnit(unit);
        textureUnit_[unit]->unbind();
    }
    // The loop ends with unit 0 active, so later texture calls without a unit go there.
    activateUnit(0);
}

namespace {
bool glslSamplersAvailable()
{
    return GLEW_ARB_multitexture && GLEW_ARB_shader_objects && GLEW_ARB_vertex_shader && GLEW_ARB_fragment_shader;
}
} // namespace

void Renderer::bindTextureToSampler(const std::string& sampler, Texture* texture)
{
    // This acts only when the GLSL program is the sole bound program (programFlags exactly 4);
    // with an ARB program also bound, nothing happens. The unit samplerUnit returns is checked by
    // bindTexture's validUnit.
    if (!glslSamplersAvailable() || !currentGLSLProgram_ || programFlags != 4)
        return;
    bindTexture(currentGLSLProgram_->samplerUnit(sampler.c_str()), texture);
}

void Renderer::unbindTextureFromSampler(const std::string& sampler, Texture* texture)
{
    if (!glslSamplersAvailable() || !currentGLSLProgram_ || programFlags != 4)
        return;
    unbindTexture(currentGLSLProgram_->samplerUnit(sampler.c_str()), texture);
}

void Renderer::setTextureFilter(uint32_t target, int filter)
{
    GLint value = GL_LINEAR;
    // 0 is nearest, 2 nearest-mipmap-nearest, 3 and 4 nearest-mipmap-linear, 5
    // linear-mipmap-linear, and 1 or any other value linear. Filter 5, for example, sets only the
    // minification filter.
    switch (filter) {
    case 0: value = GL_NEAREST; break;
    case 2: value = GL_NEAREST_MIPMAP_NEAREST; break;
    case 3:
    case 4: value = GL_NEAREST_MIPMAP_LINEAR; break;
    case 5: value = GL_LINEAR_MIPMAP_LINEAR; break;
    default: break;
    }
    // Mipmap values are for minification only: the magnification filter
    // keeps its old value. Asking for it anyway would leave GL_INVALID_ENUM
    // pending, which the player would then print every frame.
    const bool mipmapped = value != GL_NEAREST && value != GL_LINEAR;
    if (!mipmapped)
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, value);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, value);
}

// GPU programs -------------------------------------------------------------------

void Renderer::bindVertexProgram(Program* program)
{
    if (!program)
        return;
    // Binding a new program unbinds the current one of the same kind first, so one program per
    // kind is bound.
    if (currentVertexProgram_)
        currentVertexProgram_->unbind();
    programFlags |= 1;
    currentVertexProgram_ = Ref<Program>(program);
    program->bind();
}

void Renderer::unbindVertexProgram(Program* program)
{
    if (!program)
        return;
    // The given program is unbound even when it is not the current one.
    program->unbind();
    programFlags &= ~1u;
}

void Renderer::bindFragmentProgram(Program* program)
{
    if (!program)
        return;
    if (currentFragmentProgram_)
        currentFragmentProgram_->unbind();
    currentFragmentProgram_ = Ref<Program>(program);
    program->bind();
    programFlags |= 2;
}

void Renderer::unbindFragmentProgram(Program* program)
{
    if (!program)
        return;
    program->unbind();
    programFlags &= ~2u;
}

void Renderer::bindGLSLProgram(Program* program)
{
    if (!program)
        return;
    if (currentGLSLProgram_)
        currentGLSLProgram_->unbind();
    programFlags |= 4;
    currentGLSLProgram_ = Ref<Program>(program);
    program->bind();
}

void Renderer::unbindGLSLProgram(Program* program)
{
    if (!program)
        return;
    program->unbind();
    programFlags &= ~4u;
}

namespace {
Ref<Program> findProgram(const std::vector<Ref<Program>>& programs, const std::string& name)
{
    // The first program with that name wins; no match gives an empty Ref.
    for (const Ref<Program>& program : programs)
        if (program->name == name)
            return program;
    return Ref<Program>();
}
} // namespace

Ref<Program> Renderer::findVertexProgram(const std::string& name) const { return findProgram(vertexPrograms_, name); }
Ref<Program> Renderer::findFragmentProgram(const std::string& name) const { return findProgram(fragmentPrograms_, name); }
Ref<Program> Renderer::findGLSLProgram(const std::string& name) const { return findProgram(glslPrograms_, name); }

// Render targets ---------------------------------------------------------------------

Ref<PBuffer> Renderer::createRenderTarget(const std::string& name, int width, int height, int flags)
{
    // A platform without pbuffers returns null, which goes back unrecorded. Otherwise the target
    // is recorded, so releaseShowObjects destroys it.
    Ref<PBuffer> target = createPlatformPBuffer();
    if (!target)
        return target;
    target->create(width, height, flags);
    target->name = name;
    renderTargets_.push_back(target);
    return target;
}

void Renderer::setRenderTarget(const std::string& name)
{
    // end() runs first, so the old target stops before another begins. The name lookup is linear,
    // and the first of duplicate names wins.
    if (currentRenderTarget_)
        currentRenderTarget_->end();
    // The window takes the drawing, but the target stays current: a later
    // name that matches no target ends it and draws into it again.
    if (name == "screen")
        return;
    for (const Ref<PBuffer>& target : renderTargets_) {
        if (target->name != name)
            continue;
        currentRenderTarget_ = target;
        break;
    }
    if (currentRenderTarget_)
        currentRenderTarget_->begin();
}

// Shutdown -------------------------------------------------------------------------

void Renderer::releaseAll()
{
    // After this, defaultState answers null for every kind.
    for (Ref<State>& state : defaultStates_)
        state.reset();
    releaseShowObjects();
}

void Renderer::releaseShowObjects()
{
    camera_ = nullptr;
    // The slot count is queried again by the next addLight, which then
    // starts from an empty slot vector.
    lights_.clear();
    lightSlotCount_ = 0;
    lightMask_ = 0;
    // The GL objects of textures, programs and buffers held here go now,
    // while the context still exists.
    for (Ref<Texture>& texture : textureUnit_)
        texture.reset();
    currentVertexProgram_.reset();
    currentFragmentProgram_.reset();
    currentGLSLProgram_.reset();
    programFlags = 0;
    vertexPrograms_.clear();
    fragmentPrograms_.clear();
    glslPrograms_.clear();
    // The current target is ended before every target is destroyed.
    if (currentRenderTarget_)
        currentRenderTarget_->end();
    currentRenderTarget_.reset();
    for (const Ref<PBuffer>& target : renderTargets_)
        target->destroy();
    renderTargets_.clear();
}

} // namespace Rend
