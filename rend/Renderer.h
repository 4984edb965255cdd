#pragma once
#include "core/Countable.h"
#include "rend/GLErrorLatch.h"
#include "rend/PBuffer.h"
#include "rend/Program.h"
#include "rend/SceneInterfaces.h"
#include "rend/States.h"
#include "rend/Texture.h"
#include "rend/TextureEnv.h"
#include <cstdint>
#include <string>
#include <vector>

namespace Rend {

class Shader;

// Window and pixel-format request; the application fills it in its
// constructor, before init() creates the window.
struct DisplaySettings {
    std::string title = "Zorvo";
    int32_t width = 640;  // client size, pixels
    int32_t height = 480;
    int32_t colorBits = 32;
    int32_t depthBits = 24;
    int32_t stencilBits = 8;
    int32_t accumBits = 0;
    bool fullscreen = false;      // falls back to a window when the mode is refused
    bool waitForMessages = false; // block on events and never advance time
    int32_t refreshRate = -1;     // fullscreen frequency; -1 keeps the current one
    bool hidden = false;          // never show the window (tests)
    int32_t display = 0;          // the monitor, 0 the first
    bool vsync = true;            // swaps wait for the display's refresh
};

constexpr int kMaxTextureUnits = 8;
constexpr int kMaxLights = 32;

// The bits of Renderer::clearBuffers' mask.
enum ClearBuffer : int {
    kClearColor = 1,
    kClearDepth = 2,
    kClearStencil = 4,
    kClearAccum = 8,
    // Colour, depth and stencil: the buffers a frame draws into.
    kClearFrame = kClearColor | kClearDepth | kClearStencil,
};

// Renderer::stateMask allowing every state kind: all of its 14 bits, the
// StateKind bits and the spare ones above them (a program state answers to
// bit 12 as well as to its own).
constexpr uint32_t kAllStates = 0x3fff;

// The rendering context and the application object in one. The virtual
// interface has a platform half (window, GL context, events, swap, timer,
// supplied by the platform class) and an application half (load, update,
// draw, input hooks); run() drives both. The non-virtual services below
// are the only way the rest of the system talks to the GL.
class Renderer {
public:
    Renderer();
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Platform half.
    virtual void init() = 0;
    virtual void shutdown() = 0;
    // False once the window has closed.
    virtual bool pumpMessages() = 0;
    virtual void swapBuffers() = 0;
    // Closes the window at once: shutdown() runs before quit() returns.
    virtual void quit() = 0;
    virtual void refresh() = 0;
    virtual void setTitle(const std::string& title) = 0;

    // Application half.
    virtual void load() = 0;
    virtual void unload() = 0;
    virtual void update(float seconds) = 0;
    virtual void draw() = 0;
    virtual void mouseMoved(int x, int y) = 0;
    virtual void mousePressed(int x, int y, int button) = 0;
    virtual void mouseReleased(int x, int y, int button) = 0;
    virtual void keyPressed(int key) = 0;
    virtual void keyReleased(int key) = 0;
    virtual void activated() = 0;
    virtual void deactivated() = 0;
    virtual void resized(int width, int height) = 0;

    // Frame timer (platform half).
    virtual double elapsedTime() = 0; // seconds since resetTimer
    virtual double frameTime() = 0;   // seconds between the last two ticks
    virtual void resetTimer() = 0;
    virtual void tickTimer() = 0;

    // The main loop: init, then one event, update, draw and swap per
    // iteration until the window has closed.
    void run();
    // Starts a frame: ticks the timer and counts the frame. The loop calls
    // it before every update.
    void nextFrame();
    // Frames started so far; what runs once per frame compares it.
    uint64_t frameNumber() const { return frameNumber_; }

    // Clear values (cached so effects can read and restore them).
    void setClearColor(float r, float g, float b, float a);
    void setClearDepth(float depth);
    void setClearStencil(int stencil);
    void setClearAccum(float r, float g, float b, float a);
    // Clears the buffers of `mask`, ClearBuffer bits; higher bits are ignored.
    void clearBuffers(int mask);
    const float* clearColor() const { return clearColor_; }
    const float* clearAccum() const { return clearAccum_; }
    float clearDepth() const { return clearDepth_; }
    int clearStencil() const { return clearStencil_; }

    // Viewport and camera.
    void setWindowSize(int width, int height);
    // Sets the viewport to the picture area (below), scissor test off.
    void resetViewport();
    // The show's picture: the largest centred area of the window with the
    // width:height ratio given; 0:0 (the default) is the whole window.
    // Outside it the application keeps the window black.
    void setPictureAspect(int width, int height);
    // x, y, width, height of the picture in the window, from the bottom left.
    void pictureArea(int area[4]) const;
    void setCamera(const SceneCamera* camera);
    const SceneCamera* camera() const { return camera_; }
    // Plane i (a, b, c, d) of the current camera's view frustum, i in 0..5.
    const float* frustumPlane(int i) const { return frustum_[i]; }
    // Rebuilds the frustum from the matrices loaded now, for drawing
    // without a camera of the renderer's.
    void updateFrustum() { rebuildFrustum(); }
    int windowWidth() const { return windowWidth_; }
    // x, y, width, height as resetViewport set them.
    const int* viewport() const { return viewport_; }
    int windowHeight() const { return windowHeight_; }

    // Fixed-function lights, lowest free GL light first.
    void addLight(const SceneLight* light);
    void applyLight(int slot, const SceneLight* light);
    void removeLight(const SceneLight* light);
    void removeAllLights();
    uint32_t lightMask() const { return lightMask_; }

    // Scene drawing, called by the scene graph's nodes.
    // glPushMatrix, then glMultMatrixf of a transform in GL column order;
    // popTransform undoes it.
    void pushTransform(const float* columnOrder);
    void popTransform();
    void drawMesh(SceneMesh& mesh);
    // drawMesh with GL lighting off for an unlit model while lights are on.
    void drawModel(SceneMesh& mesh, bool lit);
    void drawBillboard(const BillboardQuad& billboard);
    // Draws nothing without a sprite shader.
    void drawLightSprite(const LightSprite& sprite);
    // The living particles of a system, each style into one vertex array
    // drawn with one call (or each particle as the instance mesh).
    void drawParticles(const SceneParticles& particles);

    // Applies the default of every kind but texture and program, unbinds
    // all textures, lights and programs.
    void resetStates();

    // Texture units 0..7. Binding null disables the unit's texture but
    // keeps it stored; unbinding never clears what is stored.
    void bindTexture(int unit, Texture* texture);
    void unbindTexture(int unit, Texture* texture);
    void unbindAllTextures();
    void bindTextureToSampler(const std::string& sampler, Texture* texture);
    void unbindTextureFromSampler(const std::string& sampler, Texture* texture);
    void setTextureFilter(uint32_t target, int filter);
    Texture* boundTexture(int unit) const { return unit >= 0 && unit < kMaxTextureUnits ? textureUnit_[unit].get() : nullptr; }

    // GPU programs.
    void bindVertexProgram(Program* program);
    void unbindVertexProgram(Program* program);
    void bindFragmentProgram(Program* program);
    void unbindFragmentProgram(Program* program);
    void bindGLSLProgram(Program* program);
    void unbindGLSLProgram(Program* program);
    void addVertexProgram(const Ref<Program>& program) { vertexPrograms_.push_back(program); }
    void addFragmentProgram(const Ref<Program>& program) { fragmentPrograms_.push_back(program); }
    void addGLSLProgram(const Ref<Program>& program) { glslPrograms_.push_back(program); }
    Ref<Program> findVertexProgram(const std::string& name) const;
    Ref<Program> findFragmentProgram(const std::string& name) const;
    Ref<Program> findGLSLProgram(const std::string& name) const;
    Program* currentGLSLProgram() const { return currentGLSLProgram_.get(); }
    // Bit 0 ARB vertex program bound, bit 1 ARB fragment program, bit 2 GLSL.
    uint32_t programFlags = 0;

    // Render targets. "screen" ends the current target, so drawing goes to
    // the window, but leaves it current; any other name ends it and begins
    // the target of that name, or the current one again when none has it.
    Ref<PBuffer> createRenderTarget(const std::string& name, int width, int height, int flags);
    void setRenderTarget(const std::string& name);
    PBuffer* currentRenderTarget() const { return currentRenderTarget_.get(); }
    // The GL framebuffer drawing goes into now: the current target's while
    // it draws, else 0, the window's.
    uint32_t drawingFramebuffer() const
    {
        return currentRenderTarget_ ? currentRenderTarget_->drawingFramebuffer() : 0;
    }

    // Per-kind state application; each is skipped when its stateMask bit
    // is clear. A null state does nothing (culling resets instead).
    void applyState(State* state);
    void applyAlphaState(AlphaState* state);
    void applyBlendState(BlendState* state);
    void applyCullState(CullState* state);
    void applyDitherState(DitherState* state);
    void applyFogState(FogState* state);
    void applyLogicOpState(LogicOpState* state);
    void applyMaterialState(MaterialState* state);
    void applyPolygonState(PolygonState* state);
    void applyStencilState(StencilState* state);
    void applyZBufferState(ZBufferState* state);
    void applyTextureState(TextureState* state);
    void restoreTextureState(TextureState* state);
    void applyProgramState(ProgramState* state);
    // On the active texture unit, for the texture bound to `target`.
    void applyTextureEnv(uint32_t target, const TextureEnv* env);
    void disableTexGen(const TextureEnv* env);
    // The default instance of a kind; null after releaseAll and for programs.
    State* defaultState(int32_t kind) const;
    // Applies the default of a kind (what restoring a state means).
    void applyDefaultState(int32_t kind);

    // The first GL error of the frame, for the error line; code that tests
    // its own GL call goes through it (GLCallCheck).
    GLErrorLatch& glErrors() { return glErrors_; }

    // Releases the default states and all that releaseShowObjects does.
    // Called by the window teardown while the GL context still exists.
    void releaseAll();
    // Releases what a show gave the renderer: the camera, lights, texture
    // units, programs and render targets, so that a show read again in the
    // same window finds only its own.
    void releaseShowObjects();

    // One bit per state kind (StateKind); a clear bit is never applied.
    uint32_t stateMask = kAllStates;
    // Usable texture units, 1 to 8; set by run().
    int32_t textureUnits = 1;
    DisplaySettings displaySettings;

protected:
    // Timer state kept by the platform half.
    int64_t timerLast_ = 0;
    int64_t timerFrequency_ = 1;
    double timerTotal_ = 0.0;
    double timerFrame_ = 0.0;
    // Set by the platform once shutdown() has run: the loop draws no more.
    bool closed_ = false;

private:
    void rebuildFrustum();

    int lightSlotCount_ = 0;
    const SceneCamera* camera_ = nullptr;
    float frustum_[6][4] = {};
    std::vector<const SceneLight*> lights_;
    uint32_t lightMask_ = 0;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
    int viewport_[4] = {0, 0, 0, 0};
    int aspectWidth_ = 0;
    int aspectHeight_ = 0;
    float clearColor_[4] = {0, 0, 0, 1};
    float clearAccum_[4] = {0, 0, 0, 1};
    float clearDepth_ = 0.0f;
    int clearStencil_ = 0;
    Ref<Texture> textureUnit_[kMaxTextureUnits];
    std::vector<Ref<Program>> vertexPrograms_;
    std::vector<Ref<Program>> fragmentPrograms_;
    std::vector<Ref<Program>> glslPrograms_;
    Ref<Program> currentVertexProgram_;
    Ref<Program> currentFragmentProgram_;
    Ref<Program> currentGLSLProgram_;
    std::vector<Ref<PBuffer>> renderTargets_;
    Ref<PBuffer> currentRenderTarget_;
    Ref<State> defaultStates_[kStateKindCount];
    uint64_t frameNumber_ = 0;
    GLErrorLatch glErrors_;
    // Scratch arrays of the particle drawing, kept so a warm frame allocates nothing.
    std::vector<float> particleVertices_;
    std::vector<float> particleInstances_;
};

// The one renderer of the process; its constructor sets it.
extern Renderer* currentRenderer;

} // namespace Rend
