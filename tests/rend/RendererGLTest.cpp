// Renderer services and state application against a real GL context.
#include "GLTestContext.h"
#include "rend/Shader.h"
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <cstring>

namespace {

// Reads one integer piece of GL state. Enum results come back as GLint, so the checks compare them
// against GLenum constants.
GLint getInt(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Reads the texture environment mode of whichever texture unit is active at the time of the call.
GLint envMode()
{
    GLint value = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
    return value;
}

// Reports a capability as a plain bool, so EXPECT_TRUE and EXPECT_FALSE can test glIsEnabled
// directly.
bool isOn(GLenum cap) { return glIsEnabled(cap) == GL_TRUE; }

// A 1x1 2D texture with a real GL object, created on first bind.
struct SolidTexture : Rend::Texture {
    // Counts calls to bind. Nothing in these tests reads it, but it mirrors unbinds.
    int binds = 0;
    // Counts calls to unbind. The texture-state test reads it before and after renderer calls to
    // count exactly which of them reach this texture.
    int unbinds = 0;
    // Answers only to "solid", the same string that name() returns.
    bool hasName(const std::string& name) const override { return name == "solid"; }
    // Creates the GL object lazily on the first bind, when glName is still zero. It then enables
    // 2D texturing and binds on whatever unit is active, so the caller must select the unit first.
    void bind() override
    {
        ++binds;
        if (!glName)
            createGL();
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, glName);
    }
    // Only disables 2D texturing on the active unit. The GL binding and glName stay, so a later
    // bind reuses the same object.
    void unbind() override
    {
        ++unbinds;
        glDisable(GL_TEXTURE_2D);
    }
    // Uploads one opaque white RGBA texel and leaves the new object bound to GL_TEXTURE_2D.
    void createGL() override
    {
        target = GL_TEXTURE_2D;
        glGenTextures(1, &glName);
        glBindTexture(GL_TEXTURE_2D, glName);
        const unsigned char texel[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    }
    // Clearing glName after the delete makes the next bind build a fresh object instead of binding
    // a dead name.
    void deleteGL() override
    {
        glDeleteTextures(1, &glName);
        glName = 0;
    }
    // Releases the GL object with the texture, so each test leaves no texture names behind.
    ~SolidTexture() override { deleteGL(); }
    std::string name() const override { return "solid"; }
};

// A program that records what the renderer asks of it.
struct RecordingProgram : Rend::Program {
    // The kind given here is passed to Program; the programFlags checks later differ by kind
    // (Vertex, Fragment, GLSL).
    explicit RecordingProgram(Kind kind) : Program(kind) {}
    // Goes up on bind and down on unbind, so 1 means bound once and not released, and 0 means
    // released or never bound.
    int bound = 0;
    void bind() override { ++bound; }
    void unbind() override { --bound; }
    void compile() override {}
    void deleteGL() override {}
    // Ignores any program data; only the bind and unbind traffic matters to these tests.
    void load(const uint8_t*, size_t) override {}
    // Maps the sampler "detail" to unit 2 and every other sampler to unit 0. This lets a test see
    // the renderer take the unit from a GLSL program instead of from the state.
    int32_t samplerUnit(const char* sampler) const override { return std::strcmp(sampler, "detail") == 0 ? 2 : 0; }
};

// A scene light that always succeeds and writes a red diffuse colour into whichever GL light slot
// the renderer hands it.
struct Light : Rend::SceneLight {
    bool applyTo(unsigned glLight) const override
    {
        const float diffuse[4] = {1, 0, 0, 1};
        glLightfv(glLight, GL_DIFFUSE, diffuse);
        return true;
    }
};

// Each test runs against the shared GL context and renderer that GLTestContext::Fixture provides.
class RendererGL : public GLTestContext::Fixture {};

} // namespace

TEST_F(RendererGL, ResetStatesLeavesThePerFrameDefaults)
{
    // Dirty every setting the reset covers.
    glEnable(GL_ALPHA_TEST);
    // Each of the calls below moves a setting away from the value resetStates is expected to
    // restore, so a skipped reset shows up as a failed check.
    glAlphaFunc(GL_GREATER, 0.5f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    // GL_MAX as the blend equation must come back as GL_FUNC_ADD.
    glBlendEquationEXT(GL_MAX);
    glFrontFace(GL_CW);
    glCullFace(GL_FRONT);
    glEnable(GL_DITHER);
    glEnable(GL_FOG);
    glEnable(GL_COLOR_LOGIC_OP);
    glDisable(GL_COLOR_MATERIAL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glShadeModel(GL_FLAT);
    glEnable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_FALSE);
    // Two-sided lighting is switched on here and must read back as 0 after the reset.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);

    // The one call under test; every check that follows reads the live GL state.
    renderer().resetStates();

    EXPECT_FALSE(isOn(GL_ALPHA_TEST));
    EXPECT_EQ(getInt(GL_ALPHA_TEST_FUNC), GL_ALWAYS);
    EXPECT_FALSE(isOn(GL_BLEND));
    EXPECT_EQ(getInt(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(getInt(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(getInt(GL_BLEND_EQUATION), GL_FUNC_ADD);
    EXPECT_TRUE(isOn(GL_CULL_FACE));
    EXPECT_EQ(getInt(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_EQ(getInt(GL_FRONT_FACE), GL_CCW);
    EXPECT_EQ(getInt(GL_LIGHT_MODEL_TWO_SIDE), 0);
    EXPECT_FALSE(isOn(GL_DITHER));
    EXPECT_FALSE(isOn(GL_FOG));
    EXPECT_FALSE(isOn(GL_COLOR_LOGIC_OP));
    EXPECT_TRUE(isOn(GL_COLOR_MATERIAL));
    EXPECT_EQ(getInt(GL_COLOR_MATERIAL_FACE), GL_FRONT_AND_BACK);
    EXPECT_EQ(getInt(GL_COLOR_MATERIAL_PARAMETER), GL_AMBIENT_AND_DIFFUSE);
    GLfloat color[4];
    glGetFloatv(GL_CURRENT_COLOR, color);
    // The reset leaves a current colour of 0.8 red with alpha 1; only red and alpha are checked.
    EXPECT_FLOAT_EQ(color[0], 0.8f);
    EXPECT_FLOAT_EQ(color[3], 1.0f);
    GLint polygonMode[2];
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(polygonMode[0], GL_FILL);
    EXPECT_EQ(polygonMode[1], GL_FILL);
    EXPECT_EQ(getInt(GL_SHADE_MODEL), GL_SMOOTH);
    EXPECT_FALSE(isOn(GL_STENCIL_TEST));
    EXPECT_TRUE(isOn(GL_DEPTH_TEST));
    EXPECT_EQ(getInt(GL_DEPTH_FUNC), GL_LESS);
    EXPECT_EQ(getInt(GL_DEPTH_WRITEMASK), GL_TRUE);
    // None of the GL calls made by the reset may raise an error.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RendererGL, ClearBuffersClearsTheMaskedBuffers)
{
    Rend::Renderer& r = renderer();
    r.setClearColor(1, 0, 0, 1);
    r.setClearDepth(0.25f);
    r.setClearStencil(5);
    // Mask 7 sets bits 1, 2 and 4. The reads below show that all three buffers were cleared: red
    // colour, depth 0.25 and stencil 5.
    r.clearBuffers(7);
    GLTestContext::Pixel pixel = GLTestContext::readPixel(10, 10);
    EXPECT_EQ(pixel.r, 255);
    EXPECT_EQ(pixel.g, 0);
    GLfloat depth = 0;
    glReadPixels(10, 10, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_NEAR(depth, 0.25f, 1e-4f);
    GLubyte stencil = 0;
    glReadPixels(10, 10, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
    EXPECT_EQ(stencil, 5);

    // Colour only: depth and stencil keep their values; high bits ignored.
    r.setClearColor(0, 0, 1, 1);
    r.setClearDepth(1);
    r.setClearStencil(0);
    // 1 | 0x30 is 0x31. Of the low three bits only bit 0 (colour) is set, so depth stays 0.25 and
    // stencil stays 5, and the 0x30 bits have no effect.
    r.clearBuffers(1 | 0x30);
    EXPECT_EQ(GLTestContext::readPixel(10, 10).b, 255);
    glReadPixels(10, 10, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_NEAR(depth, 0.25f, 1e-4f);
    glReadPixels(10, 10, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
    EXPECT_EQ(stencil, 5);
    // A zero mask clears nothing and must still leave no GL error.
    r.clearBuffers(0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Clear values are stored even when no clear uses them: the last colour, blue, and the last
    // stencil, 0, read back.
    EXPECT_FLOAT_EQ(r.clearColor()[2], 1.0f);
    EXPECT_EQ(r.clearStencil(), 0);
}

TEST_F(RendererGL, AlphaUsesItsOwnCompareTableAndStencilAndDepthShareAnother)
{
    struct Case {
        int index;
        GLenum alpha;
        GLenum compare;
    };
    // Both tables share the same index, but the columns differ. For example, index 2 gives
    // GL_EQUAL for alpha but GL_LEQUAL for depth and stencil, and index 3 gives GL_LEQUAL for
    // alpha but GL_GREATER for depth and stencil.
    const Case cases[] = {{0, GL_NEVER, GL_NEVER},     {1, GL_LESS, GL_LESS},       {2, GL_EQUAL, GL_LEQUAL},
                          {3, GL_LEQUAL, GL_GREATER},  {4, GL_GREATER, GL_GEQUAL},  {5, GL_NOTEQUAL, GL_EQUAL},
                          {6, GL_GEQUAL, GL_NOTEQUAL}, {7, GL_ALWAYS, GL_ALWAYS}};
    Rend::Renderer& r = renderer();
    for (const Case& c : cases) {
        // Tags any failure with the table index being tried.
        SCOPED_TRACE(c.index);
        Rend::AlphaState alpha;
        alpha.enabled = true;
        alpha.function = c.index;
        alpha.reference = 0.5f;
        // The reference is set to 0.5 on every pass; it is checked once after the loop.
        r.applyAlphaState(&alpha);
        EXPECT_EQ(getInt(GL_ALPHA_TEST_FUNC), GLint(c.alpha));
        Rend::ZBufferState depth;
        depth.function = c.index;
        r.applyZBufferState(&depth);
        EXPECT_EQ(getInt(GL_DEPTH_FUNC), GLint(c.compare));
        Rend::StencilState stencil;
        stencil.enabled = true;
        stencil.function = c.index;
        r.applyStencilState(&stencil);
        EXPECT_EQ(getInt(GL_STENCIL_FUNC), GLint(c.compare));
    }
    GLfloat reference = 0;
    glGetFloatv(GL_ALPHA_TEST_REF, &reference);
    EXPECT_FLOAT_EQ(reference, 0.5f);

    // Indices outside the tables fall back to the defaults instead of
    // reading past them.
    Rend::ZBufferState wild;
    // 1000 is far past the eight-entry table; the renderer must choose GL_LESS rather than index
    // out of range.
    wild.function = 1000;
    r.applyZBufferState(&wild);
    EXPECT_EQ(getInt(GL_DEPTH_FUNC), GL_LESS);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RendererGL, BlendKeepsTheEquationForIndexZeroAndBlendsSeparately)
{
    // GL_MAX and glBlendEquationEXT come from this extension, so without it the test cannot run.
    if (!GLEW_EXT_blend_minmax)
        GTEST_SKIP() << "no GL_EXT_blend_minmax";
    Rend::Renderer& r = renderer();
    // Sets GL_MAX beforehand. The state below never sets equation, and the check expects GL_MAX to
    // survive.
    glBlendEquationEXT(GL_MAX);
    Rend::BlendState blend;
    blend.enabled = true;
    // Blend factor index 1 maps to GL_ONE, as the check on GL_BLEND_SRC shows.
    blend.srcRGB = 1;
    blend.dstRGB = 1;
    r.applyBlendState(&blend);
    EXPECT_TRUE(isOn(GL_BLEND));
    EXPECT_EQ(getInt(GL_BLEND_EQUATION), GL_MAX);
    EXPECT_EQ(getInt(GL_BLEND_SRC), GL_ONE);

    // Equation index 4 maps to GL_FUNC_SUBTRACT. With separateAlpha set, the factors map as 4 to
    // GL_SRC_ALPHA, 5 to GL_ONE_MINUS_SRC_ALPHA, 0 to GL_ZERO and 1 to GL_ONE.
    blend.equation = 4;
    blend.separateAlpha = 1;
    blend.srcRGB = 4;
    blend.dstRGB = 5;
    blend.srcAlpha = 0;
    blend.dstAlpha = 1;
    r.applyBlendState(&blend);
    EXPECT_EQ(getInt(GL_BLEND_EQUATION), GL_FUNC_SUBTRACT);
    // The separate RGB and alpha factors can only be queried when the driver has separate blend
    // functions.
    if (GLEW_EXT_blend_func_separate) {
        EXPECT_EQ(getInt(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
        EXPECT_EQ(getInt(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
        EXPECT_EQ(getInt(GL_BLEND_SRC_ALPHA), GL_ZERO);
        EXPECT_EQ(getInt(GL_BLEND_DST_ALPHA), GL_ONE);
    }

    // Real pixels: GL_ONE/GL_ONE adds green onto the red clear colour.
    Rend::BlendState additive;
    additive.enabled = true;
    // Equation index 1 with ONE and ONE factors: the pixel check proves the source is added to the
    // destination.
    additive.equation = 1;
    additive.srcRGB = 1;
    additive.dstRGB = 1;
    r.applyBlendState(&additive);
    r.setClearColor(1, 0, 0, 1);
    r.clearBuffers(1);
    // Depth testing and culling are switched off so the rectangle is neither rejected by depth nor
    // culled.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_COLOR_MATERIAL);
    glColor4f(0, 1, 0, 1);
    // Covers the whole viewport, given identity matrices. Red 1 plus green 1 gives (255, 255) at
    // any pixel.
    glRectf(-1, -1, 1, 1);
    GLTestContext::Pixel pixel = GLTestContext::readPixel(32, 32);
    EXPECT_EQ(pixel.r, 255);
    EXPECT_EQ(pixel.g, 255);
}

TEST_F(RendererGL, DisabledStatesStillSetWhatTheyCarry)
{
    Rend::Renderer& r = renderer();
    Rend::CullState cull;
    cull.enabled = false;
    // The cull state is disabled, yet its fields still reach the GL: frontFace 0 maps to GL_CW,
    // cullFace 1 to GL_FRONT, and twoSided 1 turns on two-sided lighting.
    cull.twoSided = 1;
    cull.frontFace = 0;
    cull.cullFace = 1;
    r.applyCullState(&cull);
    EXPECT_FALSE(isOn(GL_CULL_FACE));
    EXPECT_EQ(getInt(GL_FRONT_FACE), GL_CW);
    EXPECT_EQ(getInt(GL_CULL_FACE_MODE), GL_FRONT);
    EXPECT_EQ(getInt(GL_LIGHT_MODEL_TWO_SIDE), 1);

    // Colour material is switched off first, so the check after the apply shows that a disabled
    // material state turns it back on.
    glDisable(GL_COLOR_MATERIAL);
    Rend::MaterialState material;
    material.enabled = false;
    material.diffuse[0] = 0.25f;
    material.diffuse[1] = 0.5f;
    // A disabled material turns on colour material and sets the current colour from its diffuse,
    // giving 0.25 red and 0.5 green.
    r.applyMaterialState(&material);
    EXPECT_TRUE(isOn(GL_COLOR_MATERIAL));
    GLfloat color[4];
    glGetFloatv(GL_CURRENT_COLOR, color);
    EXPECT_FLOAT_EQ(color[0], 0.25f);
    EXPECT_FLOAT_EQ(color[1], 0.5f);

    // Enabled without colour material: the material colours go to the GL.
    material.enabled = true;
    material.colorMaterial = 0;
    // Face index 0 selects GL_FRONT, which is why the material queries below read GL_FRONT.
    material.face = 0;
    material.shininess = 20;
    r.applyMaterialState(&material);
    EXPECT_FALSE(isOn(GL_COLOR_MATERIAL));
    GLfloat diffuse[4];
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[1], 0.5f);
    GLfloat shininess = 0;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_FLOAT_EQ(shininess, 20);

    Rend::ZBufferState depth;
    depth.enabled = false;
    depth.depthWrite = 0;
    // The depth state is disabled, but function 2 still lands as GL_LEQUAL and depthWrite 0 as a
    // GL_FALSE write mask.
    depth.function = 2;
    r.applyZBufferState(&depth);
    EXPECT_FALSE(isOn(GL_DEPTH_TEST));
    EXPECT_EQ(getInt(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_EQ(getInt(GL_DEPTH_WRITEMASK), GL_FALSE);
}

TEST_F(RendererGL, StateMaskSkipsKindsAndCullResetsInstead)
{
    Rend::Renderer& r = renderer();
    // 0x3fff keeps the low fourteen kind bits; then the blend and cull bits are cleared, so those
    // two kinds are masked out.
    r.stateMask = 0x3fff & ~(1u << Rend::kBlendState) & ~(1u << Rend::kCullState);
    Rend::BlendState blend;
    blend.enabled = true;
    // The blend kind is masked, so the enabled state is skipped and blending stays off.
    r.applyBlendState(&blend);
    EXPECT_FALSE(isOn(GL_BLEND));

    glFrontFace(GL_CW);
    Rend::CullState cull;
    cull.enabled = true;
    cull.frontFace = 0;
    // The cull kind is masked, so the renderer resets instead: culling goes off and the front face
    // returns to GL_CCW, not the GL_CW that frontFace 0 would give.
    r.applyCullState(&cull);
    EXPECT_FALSE(isOn(GL_CULL_FACE));
    EXPECT_EQ(getInt(GL_FRONT_FACE), GL_CCW);

    // Same reset for a null state with the bit set.
    r.stateMask = 0x3fff;
    glEnable(GL_CULL_FACE);
    // A null cull state with its bit set takes the same reset path as a masked one.
    r.applyCullState(nullptr);
    EXPECT_FALSE(isOn(GL_CULL_FACE));
    // A null alpha state does nothing and must not crash.
    r.applyAlphaState(nullptr); // nothing, no crash
}

TEST_F(RendererGL, ShaderRestoreReturnsDefaultsButLeavesProgramsBound)
{
    Rend::Renderer& r = renderer();
    Ref<RecordingProgram> program(new RecordingProgram(Rend::Program::Kind::Fragment));
    Rend::Shader shader("glass");
    auto blend = new Rend::BlendState;
    blend->enabled = true;
    // The shader takes ownership of each state through a Ref; the raw pointers are not deleted
    // here.
    shader.add(Ref<Rend::State>(blend));
    auto fog = new Rend::FogState;
    fog->enabled = true;
    // Fog mode index 2 maps to GL_EXP2.
    fog->mode = 2;
    fog->density = 0.5f;
    shader.add(Ref<Rend::State>(fog));
    auto programState = new Rend::ProgramState;
    programState->enabled = true;
    programState->program = program;
    shader.add(Ref<Rend::State>(programState));

    shader.apply(r);
    EXPECT_TRUE(isOn(GL_BLEND));
    EXPECT_TRUE(isOn(GL_FOG));
    EXPECT_EQ(getInt(GL_FOG_MODE), GL_EXP2);
    EXPECT_EQ(program->bound, 1);
    // A bound fragment program sets programFlags to 2.
    EXPECT_EQ(r.programFlags, 2u);

    // Restore puts blend and fog back to their defaults but leaves the program bound and its flag
    // set.
    shader.restore(r);
    EXPECT_FALSE(isOn(GL_BLEND));
    EXPECT_FALSE(isOn(GL_FOG));
    EXPECT_EQ(program->bound, 1);
    EXPECT_EQ(r.programFlags, 2u);

    // Only the full reset unbinds the program (bound drops to 0) and clears programFlags.
    r.resetStates();
    EXPECT_EQ(program->bound, 0);
    EXPECT_EQ(r.programFlags, 0u);
}

TEST_F(RendererGL, TextureStatesBindByUnitOrBySamplerUnderGLSL)
{
    if (!GLEW_ARB_multitexture)
        GTEST_SKIP() << "no multitexturing";
    Rend::Renderer& r = renderer();
    Ref<SolidTexture> texture(new SolidTexture);
    Rend::TextureState state;
    state.enabled = true;
    state.unit = 1;
    state.sampler = "detail";
    state.texture = texture;
    // Environment mode index 4 maps to GL_ADD, as the envMode check shows.
    state.environment->mode = 4;

    r.applyTextureState(&state);
    EXPECT_EQ(r.boundTexture(1), texture.get());
    EXPECT_EQ(getInt(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE1_ARB);
    EXPECT_TRUE(isOn(GL_TEXTURE_2D));
    EXPECT_EQ(getInt(GL_TEXTURE_BINDING_2D), GLint(texture->glName));
    EXPECT_EQ(envMode(), GL_ADD);
    // Restore disables texturing on the unit but keeps the texture recorded as bound to unit 1.
    r.restoreTextureState(&state);
    EXPECT_FALSE(isOn(GL_TEXTURE_2D));
    EXPECT_EQ(r.boundTexture(1), texture.get()); // stays stored

    if (GLEW_ARB_shader_objects && GLEW_ARB_vertex_shader && GLEW_ARB_fragment_shader) {
        Ref<RecordingProgram> glsl(new RecordingProgram(Rend::Program::Kind::GLSL));
        // A bound GLSL program sets programFlags to 4. From then on, the texture unit comes from
        // the program's samplerUnit, which maps "detail" to 2, not from state.unit.
        r.bindGLSLProgram(glsl.get());
        ASSERT_EQ(r.programFlags, 4u);
        r.applyTextureState(&state);
        EXPECT_EQ(r.boundTexture(2), texture.get());
        EXPECT_EQ(getInt(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE2_ARB);
        // After the unbind, the next apply goes back to using state.unit, which is 1.
        r.unbindGLSLProgram(glsl.get());
    }

    // A null texture disables the unit's texture but keeps it stored (and
    // held): later resets disable it again.
    r.applyTextureState(&state);
    ASSERT_TRUE(isOn(GL_TEXTURE_2D));
    const int unbindsBefore = texture->unbinds;
    // The reference count is taken before the null bind to show that the renderer keeps its hold
    // on the stored texture.
    const int32_t heldBefore = texture->refCount();
    // A null texture calls unbind once on the texture already in unit 1 and leaves unit 1 active,
    // yet the texture stays recorded.
    r.bindTexture(1, nullptr);
    EXPECT_EQ(texture->unbinds, unbindsBefore + 1);
    EXPECT_EQ(getInt(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE1_ARB);
    EXPECT_FALSE(isOn(GL_TEXTURE_2D));
    EXPECT_EQ(r.boundTexture(1), texture.get());
    EXPECT_EQ(texture->refCount(), heldBefore);

    r.unbindAllTextures();
    // Two unbinds are always expected: one from the null bind, one when unbindAllTextures reaches
    // unit 1. A third comes only when the GLSL branch left the texture in unit 2. The call leaves
    // unit 0 active.
    EXPECT_EQ(texture->unbinds, unbindsBefore + 2 + (r.boundTexture(2) ? 1 : 0));
    EXPECT_EQ(getInt(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
}

TEST_F(RendererGL, TextureEnvironmentWrapGenerationAndCombiner)
{
    Rend::Renderer& r = renderer();
    Ref<SolidTexture> texture(new SolidTexture);
    r.bindTexture(0, texture.get());
    // Mirrored repeat is set first, so a wrap value that leaves the parameters alone is visible as
    // GL_MIRRORED_REPEAT.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);

    Rend::TextureEnv env;
    env.wrap = 0; // no wrap bits: no wrap parameter changes
    // texGen 2 switches on generation for S and T only, in sphere-map mode, as the checks show.
    env.texGen = 2;
    r.applyTextureEnv(GL_TEXTURE_2D, &env);
    GLint wrapS = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    EXPECT_EQ(wrapS, GL_MIRRORED_REPEAT);
    EXPECT_TRUE(isOn(GL_TEXTURE_GEN_S));
    EXPECT_TRUE(isOn(GL_TEXTURE_GEN_T));
    EXPECT_FALSE(isOn(GL_TEXTURE_GEN_R));
    GLint genMode = 0;
    glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &genMode);
    EXPECT_EQ(genMode, GL_SPHERE_MAP);
    // disableTexGen turns off the generation that the environment switched on.
    r.disableTexGen(&env);
    EXPECT_FALSE(isOn(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(isOn(GL_TEXTURE_GEN_T));

    // Clamp-to-edge on S; clamp and repeat both on T: clamp is tested first.
    env.wrap = Rend::TextureEnv::wrapBit(3, 0) | Rend::TextureEnv::wrapBit(0, 1) | Rend::TextureEnv::wrapBit(1, 1);
    // texGen 3 switches on Q generation. planeS[3] = 2 reaches the S object plane's fourth
    // coefficient.
    env.texGen = 3;
    env.planeS[3] = 2;
    // Under the combine extension, mode 5 maps to GL_COMBINE, combineRGB 4 to GL_SUBTRACT, source
    // 9 to GL_PREVIOUS, operand 3 to GL_ONE_MINUS_SRC_ALPHA, and rgbScale index 1 to a scale of 2.
    env.mode = 5;
    env.combineRGB = 4;
    env.source1RGB = 9;
    env.operand0Alpha = 3;
    env.rgbScale = 1;
    r.applyTextureEnv(GL_TEXTURE_2D, &env);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    EXPECT_EQ(wrapS, GL_CLAMP_TO_EDGE);
    GLint wrapT = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    EXPECT_EQ(wrapT, GL_CLAMP);
    EXPECT_TRUE(isOn(GL_TEXTURE_GEN_Q));
    GLfloat plane[4];
    glGetTexGenfv(GL_S, GL_OBJECT_PLANE, plane);
    EXPECT_FLOAT_EQ(plane[3], 2);
    if (GLEW_ARB_texture_env_combine) {
        EXPECT_EQ(envMode(), GL_COMBINE);
        GLint value = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_RGB, &value);
        EXPECT_EQ(value, GL_SUBTRACT);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_SOURCE1_RGB, &value);
        EXPECT_EQ(value, GL_PREVIOUS);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, &value);
        EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
        GLfloat scale = 0;
        glGetTexEnvfv(GL_TEXTURE_ENV, GL_RGB_SCALE, &scale);
        EXPECT_FLOAT_EQ(scale, 2);
    }
    r.disableTexGen(&env);
    EXPECT_FALSE(isOn(GL_TEXTURE_GEN_Q));
    r.unbindAllTextures();
    // The combiner is unit 0's own state: later tests texture with the GL's
    // default environment.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // The checks above leave no GL error behind.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RendererGL, TextureFilterValues)
{
    Rend::Renderer& r = renderer();
    Ref<SolidTexture> texture(new SolidTexture);
    r.bindTexture(0, texture.get());
    // Mipmap filters leave magnification as it was, without a GL error.
    const struct {
        int filter;
        GLint min;
        GLint mag;
    } cases[] = {{0, GL_NEAREST, GL_NEAREST}, {1, GL_LINEAR, GL_LINEAR},
                 {2, GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR}, {0, GL_NEAREST, GL_NEAREST},
                 {3, GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST}, {4, GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST},
                 {5, GL_LINEAR_MIPMAP_LINEAR, GL_NEAREST}, {9, GL_LINEAR, GL_LINEAR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        r.setTextureFilter(GL_TEXTURE_2D, c.filter);
        GLint min = 0, mag = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(mag, c.mag);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    r.unbindAllTextures();
}

TEST_F(RendererGL, LightsFillTheFreeSlotsAndTheRestAreIgnored)
{
    Rend::Renderer& r = renderer();
    // Usable slots are the smaller of the GL limit and the renderer's own limit; the two extra
    // lights find no slot and are ignored.
    const int slots = std::min(getInt(GL_MAX_LIGHTS), Rend::kMaxLights);
    std::vector<Light> lights(slots + 2);
    for (Light& light : lights)
        r.addLight(&light);
    EXPECT_TRUE(isOn(GL_LIGHTING));
    EXPECT_TRUE(isOn(GL_LIGHT0));
    EXPECT_TRUE(isOn(GL_LIGHT0 + slots - 1));
    // Each filled slot sets one bit, so 8 slots give 0xff. Exactly 32 slots need 0xffffffff
    // because shifting 1u by 32 is undefined.
    EXPECT_EQ(r.lightMask(), slots == 32 ? 0xffffffffu : (1u << slots) - 1);

    r.removeLight(&lights[1]);
    // Removing one light frees its slot. Lighting stays on while other slots are filled.
    EXPECT_FALSE(isOn(GL_LIGHT1));
    EXPECT_TRUE(isOn(GL_LIGHTING));
    // lights[slots] is the first surplus light; it fills the freed slot 1.
    r.addLight(&lights[slots]); // takes the freed slot
    EXPECT_TRUE(isOn(GL_LIGHT1));

    r.removeAllLights();
    // Once no light remains, lighting as a whole is switched off.
    EXPECT_FALSE(isOn(GL_LIGHTING));
    EXPECT_FALSE(isOn(GL_LIGHT0));
    EXPECT_EQ(r.lightMask(), 0u);
}

TEST_F(RendererGL, NullCameraGivesIdentityAndTheUnitCubeFrustum)
{
    Rend::Renderer& r = renderer();
    glMatrixMode(GL_PROJECTION);
    // The non-identity projection and modelview set here make a failure to reset them visible.
    glOrtho(0, 10, 0, 10, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1, 2, 3);
    r.setCamera(nullptr);
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    GLfloat modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    for (int i = 0; i < 16; ++i) {
        // In a column-major 4x4 matrix, indices 0, 5, 10 and 15 are the diagonal.
        const float identity = (i % 5 == 0) ? 1.0f : 0.0f;
        EXPECT_FLOAT_EQ(projection[i], identity);
        EXPECT_FLOAT_EQ(modelview[i], identity);
    }
    // Planes x >= -1, x <= 1, y <= 1, y >= -1, z >= -1, z <= 1, normalised.
    const float expected[6][4] = {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, -1, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0, 0, -1, 1}};
    // With identity matrices the frustum is the cube from -1 to 1 on each axis. Each plane's
    // normal already has length 1, so normalising leaves it unchanged.
    for (int p = 0; p < 6; ++p)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(r.frustumPlane(p)[c], expected[p][c]) << "plane " << p;
}

TEST_F(RendererGL, ProgramsAreFoundByExactNameAndBindingSwapsTheCurrentOne)
{
    Rend::Renderer& r = renderer();
    Ref<RecordingProgram> a(new RecordingProgram(Rend::Program::Kind::Vertex));
    a->name = "wave.vp";
    Ref<RecordingProgram> b(new RecordingProgram(Rend::Program::Kind::Vertex));
    b->name = "wave.vp";
    r.addVertexProgram(a);
    // Both programs share one name; the lookup must return the first one added.
    r.addVertexProgram(b);
    EXPECT_EQ(r.findVertexProgram("wave.vp").get(), a.get());
    // A prefix of the name does not match, and vertex and fragment programs are looked up in
    // separate lists.
    EXPECT_FALSE(r.findVertexProgram("wave.v"));
    EXPECT_FALSE(r.findFragmentProgram("wave.vp"));

    r.bindVertexProgram(a.get());
    // Binding b while a is current unbinds a, so a ends at 0 and b at 1. A vertex program sets
    // programFlags to 1.
    r.bindVertexProgram(b.get());
    EXPECT_EQ(a->bound, 0);
    EXPECT_EQ(b->bound, 1);
    EXPECT_EQ(r.programFlags, 1u);
    r.unbindVertexProgram(b.get());
    EXPECT_EQ(r.programFlags, 0u);
    // A null program leaves the flags at 0 and must not crash.
    r.bindVertexProgram(nullptr);
    EXPECT_EQ(r.programFlags, 0u);
}
