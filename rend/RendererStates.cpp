// The renderer's per-kind state application: the GL calls of each render
// state, gated by stateMask, and the texture environment.
#include "rend/GLScopes.h"
#include "rend/Renderer.h"
#include <GL/glew.h>

namespace Rend {

namespace {

// Index -> GL constant. A stored index outside the table (malformed data)
// falls back to the entry the state's default uses, so no table is ever
// read out of bounds.
struct EnumTable {
    const GLenum* values;
    int count;
    int fallback;
    // For example, kAlphaFunction[9] and kAlphaFunction[-1] both read index 7, GL_ALWAYS.
    GLenum operator[](int32_t index) const { return values[(index >= 0 && index < count) ? index : fallback]; }
};

// N is deduced from the array, so count always matches the table's length.
template <int N>
constexpr EnumTable table(const GLenum (&values)[N], int fallback) { return EnumTable{values, N, fallback}; }

const GLenum kAlphaFunctionValues[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// Stencil and depth use their own order: index 2 is GL_LEQUAL here.
const GLenum kCompareFunctionValues[] = {GL_NEVER, GL_LESS, GL_LEQUAL, GL_GREATER, GL_GEQUAL, GL_EQUAL, GL_NOTEQUAL, GL_ALWAYS};
const GLenum kBlendSourceValues[] = {GL_ZERO, GL_ONE, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA,
                                     GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE,
                                     GL_CONSTANT_COLOR, GL_ONE_MINUS_CONSTANT_COLOR, GL_CONSTANT_ALPHA,
                                     GL_ONE_MINUS_CONSTANT_ALPHA};
const GLenum kBlendDestinationValues[] = {GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
                                          GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                                          GL_CONSTANT_COLOR, GL_ONE_MINUS_CONSTANT_COLOR, GL_CONSTANT_ALPHA,
                                          GL_ONE_MINUS_CONSTANT_ALPHA};
// Entry 0 means "keep the current equation" and is never sent.
const GLenum kBlendEquationValues[] = {0, GL_FUNC_ADD, GL_MIN, GL_MAX, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT};
const GLenum kCullFaceValues[] = {GL_BACK, GL_FRONT, GL_FRONT_AND_BACK};
const GLenum kFrontFaceValues[] = {GL_CW, GL_CCW};
const GLenum kFogModeValues[] = {GL_LINEAR, GL_EXP, GL_EXP2};
const GLenum kFogHintValues[] = {GL_FASTEST, GL_NICEST};
const GLenum kLogicOpValues[] = {GL_CLEAR, GL_SET, GL_COPY, GL_COPY_INVERTED, GL_NOOP, GL_INVERT, GL_AND, GL_NAND,
                                 GL_OR, GL_NOR, GL_XOR, GL_EQUIV, GL_AND_REVERSE, GL_AND_INVERTED, GL_OR_REVERSE,
                                 GL_OR_INVERTED};
const GLenum kFaceValues[] = {GL_FRONT, GL_BACK, GL_FRONT_AND_BACK};
// Entry 0 means "no colour material".
const GLenum kColorMaterialValues[] = {0, GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_AMBIENT_AND_DIFFUSE};
const GLenum kPolygonModeValues[] = {GL_POINT, GL_LINE, GL_FILL};
const GLenum kShadeModelValues[] = {GL_FLAT, GL_SMOOTH};
const GLenum kStencilOpValues[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
const GLenum kEnvModeValues[] = {GL_REPLACE, GL_DECAL, GL_MODULATE, GL_BLEND, GL_ADD, GL_COMBINE};
const GLenum kCombineValues[] = {GL_REPLACE, GL_MODULATE, GL_ADD, GL_ADD_SIGNED, GL_SUBTRACT, GL_INTERPOLATE,
                                 GL_DOT3_RGB, GL_DOT3_RGBA};
const GLenum kSourceValues[] = {GL_TEXTURE, GL_TEXTURE0_ARB, GL_TEXTURE1_ARB, GL_TEXTURE2_ARB, GL_TEXTURE3_ARB,
                                GL_TEXTURE4_ARB, GL_TEXTURE5_ARB, GL_TEXTURE6_ARB, GL_TEXTURE7_ARB, GL_PREVIOUS,
                                GL_CONSTANT, GL_PRIMARY_COLOR};
const GLenum kOperandValues[] = {GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
// These are plain scale factors for GL_RGB_SCALE, not enums.
const GLenum kRgbScaleValues[] = {1, 2, 4};

const EnumTable kAlphaFunction = table(kAlphaFunctionValues, 7);
const EnumTable kCompareFunction = table(kCompareFunctionValues, 1);
const EnumTable kBlendSource = table(kBlendSourceValues, 4);
const EnumTable kBlendDestination = table(kBlendDestinationValues, 5);
// With fallback 0, an out-of-range equation index also keeps the current equation.
const EnumTable kBlendEquation = table(kBlendEquationValues, 0);
const EnumTable kCullFace = table(kCullFaceValues, 0);
const EnumTable kFrontFace = table(kFrontFaceValues, 1);
const EnumTable kFogMode = table(kFogModeValues, 0);
const EnumTable kFogHint = table(kFogHintValues, 1);
const EnumTable kLogicOp = table(kLogicOpValues, 1);
const EnumTable kFace = table(kFaceValues, 2);
const EnumTable kColorMaterial = table(kColorMaterialValues, 4);
const EnumTable kPolygonMode = table(kPolygonModeValues, 2);
const EnumTable kShadeModel = table(kShadeModelValues, 1);
const EnumTable kStencilOp = table(kStencilOpValues, 0);
const EnumTable kEnvMode = table(kEnvModeValues, 2);
const EnumTable kCombine = table(kCombineValues, 1);
// Fallback 11 is GL_PRIMARY_COLOR.
const EnumTable kSource = table(kSourceValues, 11);
const EnumTable kOperand = table(kOperandValues, 0);
const EnumTable kRgbScale = table(kRgbScaleValues, 0);

// Tests bit `kind` of the mask, so kind must be below 32.
bool maskAllows(uint32_t mask, int32_t kind) { return (mask >> kind) & 1u; }

} // namespace

// Dispatch follows state->kind(), and each cast relies on that kind matching the object's class.
// Unknown kinds do nothing.
void Renderer::applyState(State* state)
{
    if (!state)
        return;
    switch (state->kind()) {
    case kAlphaState: applyAlphaState(static_cast<AlphaState*>(state)); break;
    case kBlendState: applyBlendState(static_cast<BlendState*>(state)); break;
    case kCullState: applyCullState(static_cast<CullState*>(state)); break;
    case kDitherState: applyDitherState(static_cast<DitherState*>(state)); break;
    case kFogState: applyFogState(static_cast<FogState*>(state)); break;
    case kLogicOpState: applyLogicOpState(static_cast<LogicOpState*>(state)); break;
    case kMaterialState: applyMaterialState(static_cast<MaterialState*>(state)); break;
    case kPolygonState: applyPolygonState(static_cast<PolygonState*>(state)); break;
    case kStencilState: applyStencilState(static_cast<StencilState*>(state)); break;
    case kTextureState: applyTextureState(static_cast<TextureState*>(state)); break;
    case kZBufferState: applyZBufferState(static_cast<ZBufferState*>(state)); break;
    case kProgramState: applyProgramState(static_cast<ProgramState*>(state)); break;
    default: break;
    }
}

// Dispatch follows the kind asked for, so a null default still reaches its apply method; for
// culling that resets the GL.
void Renderer::applyDefaultState(int32_t kind)
{
    State* state = defaultState(kind);
    switch (kind) {
    case kAlphaState: applyAlphaState(static_cast<AlphaState*>(state)); break;
    case kBlendState: applyBlendState(static_cast<BlendState*>(state)); break;
    case kCullState: applyCullState(static_cast<CullState*>(state)); break;
    case kDitherState: applyDitherState(static_cast<DitherState*>(state)); break;
    case kFogState: applyFogState(static_cast<FogState*>(state)); break;
    case kLogicOpState: applyLogicOpState(static_cast<LogicOpState*>(state)); break;
    case kMaterialState: applyMaterialState(static_cast<MaterialState*>(state)); break;
    case kPolygonState: applyPolygonState(static_cast<PolygonState*>(state)); break;
    case kStencilState: applyStencilState(static_cast<StencilState*>(state)); break;
    case kTextureState: applyTextureState(static_cast<TextureState*>(state)); break;
    case kZBufferState: applyZBufferState(static_cast<ZBufferState*>(state)); break;
    default: break; // the default program state is empty
    }
}

void Renderer::applyAlphaState(AlphaState* state)
{
    if (!maskAllows(stateMask, kAlphaState) || !state)
        return;
    if (state->enabled) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(kAlphaFunction[state->function], state->reference);
    } else {
        glDisable(GL_ALPHA_TEST);
        // A disabled alpha state also sets GL_ALWAYS with reference 0, so a later enable of the
        // test alone passes every fragment.
        glAlphaFunc(GL_ALWAYS, 0.0f);
    }
}

void Renderer::applyBlendState(BlendState* state)
{
    if (!maskAllows(stateMask, kBlendState) || !state)
        return;
    // This runs for every applied blend state, enabled or not, before any GL call.
    InheritedBlend::forget();
    if (!state->enabled) {
        // The equation and function are reset before blending is switched off. A later enabled
        // state that keeps the equation (index 0) then starts from additive source-alpha blending.
        if (GLEW_EXT_blend_minmax)
            glBlendEquationEXT(GL_FUNC_ADD);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    const GLenum equation = kBlendEquation[state->equation];
    // Index 0 leaves the equation as it is. Without EXT_blend_minmax no equation is ever sent.
    if (GLEW_EXT_blend_minmax && equation != 0)
        glBlendEquationEXT(equation);
    // Without the separate-function extension the alpha factors are ignored, and the RGB pair is
    // used for both.
    if (state->separateAlpha && GLEW_EXT_blend_func_separate)
        glBlendFuncSeparateEXT(kBlendSource[state->srcRGB], kBlendDestination[state->dstRGB],
                               kBlendSource[state->srcAlpha], kBlendDestination[state->dstAlpha]);
    else
        glBlendFunc(kBlendSource[state->srcRGB], kBlendDestination[state->dstRGB]);
}

void Renderer::applyCullState(CullState* state)
{
    // Culling is the one kind that resets even without a state or a mask bit.
    if (!maskAllows(stateMask, kCullState) || !state) {
        // These are the GL's initial values for the four settings.
        glFrontFace(GL_CCW);
        glCullFace(GL_BACK);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
        glDisable(GL_CULL_FACE);
        return;
    }
    if (state->enabled)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    // Two-sided lighting follows the cull state, even while culling itself is off.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, state->twoSided ? 1 : 0);
    glFrontFace(kFrontFace[state->frontFace]);
    glCullFace(kCullFace[state->cullFace]);
}

void Renderer::applyDitherState(DitherState* state)
{
    if (!maskAllows(stateMask, kDitherState) || !state)
        return;
    if (state->enabled)
        glEnable(GL_DITHER);
    else
        glDisable(GL_DITHER);
}

void Renderer::applyFogState(FogState* state)
{
    if (!maskAllows(stateMask, kFogState) || !state)
        return;
    if (!state->enabled) {
        glDisable(GL_FOG);
        return;
    }
    glEnable(GL_FOG);
    // All parameters are sent whatever the mode. The GL uses density only in the exponential modes
    // and start/end only in linear mode.
    glFogi(GL_FOG_MODE, kFogMode[state->mode]);
    glFogf(GL_FOG_DENSITY, state->density);
    glFogf(GL_FOG_START, state->start);
    glFogf(GL_FOG_END, state->end);
    glFogfv(GL_FOG_COLOR, state->color);
    glHint(GL_FOG_HINT, kFogHint[state->hint]);
}

void Renderer::applyLogicOpState(LogicOpState* state)
{
    if (!maskAllows(stateMask, kLogicOpState) || !state)
        return;
    if (state->enabled) {
        glEnable(GL_COLOR_LOGIC_OP);
        glLogicOp(kLogicOp[state->operation]);
    } else {
        glDisable(GL_COLOR_LOGIC_OP);
    }
}

void Renderer::applyMaterialState(MaterialState* state)
{
    if (!maskAllows(stateMask, kMaterialState) || !state)
        return;
    if (!state->enabled) {
        // A disabled material still enables colour material on both faces, ambient and diffuse.
        // The current colour becomes the state's diffuse, so vertex colours drive lighting.
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
        glColor4fv(state->diffuse);
        return;
    }
    const GLenum face = kFace[state->face];
    const GLenum mode = kColorMaterial[state->colorMaterial];
    // Index 0 gives 0, meaning explicit material values below. For example, index 2 makes the
    // diffuse colour track glColor on the chosen face.
    if (mode != 0) {
        glEnable(GL_COLOR_MATERIAL);
        glColorMaterial(face, mode);
        glColor4fv(state->diffuse);
        return;
    }
    glDisable(GL_COLOR_MATERIAL);
    glMaterialfv(face, GL_AMBIENT, state->ambient);
    glMaterialfv(face, GL_DIFFUSE, state->diffuse);
    glMaterialfv(face, GL_SPECULAR, state->specular);
    glMaterialfv(face, GL_EMISSION, state->emission);
    glMaterialf(face, GL_SHININESS, state->shininess);
}

void Renderer::applyPolygonState(PolygonState* state)
{
    if (!maskAllows(stateMask, kPolygonState) || !state)
        return;
    const GLenum face = kFace[state->face];
    if (state->enabled) {
        glPolygonMode(face, kPolygonMode[state->polygonMode]);
        glShadeModel(kShadeModel[state->shadeModel]);
    } else {
        // Disabled means filled, smoothly shaded polygons on the state's face.
        glPolygonMode(face, GL_FILL);
        glShadeModel(GL_SMOOTH);
    }
}

void Renderer::applyStencilState(StencilState* state)
{
    if (!maskAllows(stateMask, kStencilState) || !state)
        return;
    if (!state->enabled) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    // The three operations are for stencil fail, depth fail and depth pass. The function uses the
    // compare table, so index 2 is GL_LEQUAL.
    glStencilOp(kStencilOp[state->fail], kStencilOp[state->depthFail], kStencilOp[state->depthPass]);
    glStencilFunc(kCompareFunction[state->function], state->reference, GLuint(state->valueMask));
}

void Renderer::applyZBufferState(ZBufferState* state)
{
    if (!maskAllows(stateMask, kZBufferState) || !state)
        return;
    if (state->enabled)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    // The depth function and write mask are sent even with the depth test off, so depth writes
    // follow depthWrite either way.
    glDepthFunc(kCompareFunction[state->function]);
    glDepthMask(state->depthWrite ? GL_TRUE : GL_FALSE);
}

void Renderer::applyTextureState(TextureState* state)
{
    // A disabled texture state binds nothing and leaves the units as they are.
    if (!maskAllows(stateMask, kTextureState) || !state || !state->enabled)
        return;
    // While a GLSL program is the only one bound, the texture goes to its named sampler's unit;
    // otherwise it goes to the fixed unit.
    if (programFlags == 4)
        bindTextureToSampler(state->sampler, state->texture.get());
    else
        bindTexture(state->unit, state->texture.get());
    // The environment is applied after the bind because bindTexture leaves that unit active. The
    // env calls and the wrap parameters therefore reach this unit and texture.
    if (state->texture)
        applyTextureEnv(state->texture->target, state->environment.get());
}

void Renderer::restoreTextureState(TextureState* state)
{
    if (!maskAllows(stateMask, kTextureState) || !state || !state->enabled)
        return;
    if (programFlags == 4)
        unbindTextureFromSampler(state->sampler, state->texture.get());
    else
        unbindTexture(state->unit, state->texture.get());
    // Only texture coordinate generation is undone; the env mode and the wrap modes are left as
    // applied.
    if (state->texture)
        disableTexGen(state->environment.get());
}

void Renderer::applyProgramState(ProgramState* state)
{
    // Either bit 11 or bit 12 of stateMask allows program states.
    const bool allowed = maskAllows(stateMask, 11) || maskAllows(stateMask, 12);
    if (!allowed || !state || !state->enabled || !state->program)
        return;
    Program* program = state->program.get();
    // The program's kind decides which slot and flag bit it takes.
    switch (program->kind()) {
    case Program::Kind::Vertex: bindVertexProgram(program); break;
    case Program::Kind::Fragment: bindFragmentProgram(program); break;
    case Program::Kind::GLSL: bindGLSLProgram(program); break;
    }
}

// Texture environment --------------------------------------------------------------

namespace {

void setTexGen(const GLenum* coords, int count, GLint mode)
{
    // Sets the first `count` coordinates, in S, T, R, Q order.
    for (int i = 0; i < count; ++i)
        glTexGeni(coords[i], GL_TEXTURE_GEN_MODE, mode);
}

void enableTexGen(const GLenum* caps, int count, bool on)
{
    for (int i = 0; i < count; ++i) {
        if (on)
            glEnable(caps[i]);
        else
            glDisable(caps[i]);
    }
}

const GLenum kGenCoords[] = {GL_S, GL_T, GL_R, GL_Q};
const GLenum kGenCaps[] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};

// The wrap mode of one axis: the first set kind in testing order, falling
// back to GL_CLAMP when that kind's extension is missing; 0 for none.
GLint wrapMode(uint16_t flags, int axis)
{
    const int kinds = axis == 0 ? 6 : 5; // mirror-clamp-to-edge fits only for S
    // The first set kind wins. With clamp and repeat both set on S, the result is GL_CLAMP. With
    // no bit set for the axis, the result is 0.
    for (int kind = 0; kind < kinds; ++kind) {
        if (!(flags & TextureEnv::wrapBit(kind, axis)))
            continue;
        switch (kind) {
        case 0: return GL_CLAMP;
        case 1: return GL_REPEAT;
        case 2: return GLEW_ARB_texture_border_clamp ? GL_CLAMP_TO_BORDER : GL_CLAMP;
        case 3:
            return (GLEW_EXT_texture_edge_clamp || GLEW_SGIS_texture_edge_clamp) ? GL_CLAMP_TO_EDGE : GL_CLAMP;
        case 4: return GLEW_ATI_texture_mirror_once ? GL_MIRROR_CLAMP_ATI : GL_CLAMP;
        default: return GLEW_ATI_texture_mirror_once ? GL_MIRROR_CLAMP_TO_EDGE_ATI : GL_CLAMP;
        }
    }
    return 0;
}

} // namespace

void Renderer::applyTextureEnv(uint32_t target, const TextureEnv* env)
{
    if (!env)
        return;
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, kEnvMode[env->mode]);
    // Mode 3 is GL_BLEND in the table, which uses the env colour. Mode 5 is GL_COMBINE, whose
    // parameters are sent only with the combine extension.
    if (env->mode == 3) {
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, env->color);
    } else if (env->mode == 5 && GLEW_ARB_texture_env_combine) {
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, kCombine[env->combineRGB]);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, kCombine[env->combineAlpha]);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, kSource[env->source0RGB]);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, kSource[env->source1RGB]);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, kSource[env->source2RGB]);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, kSource[env->source0Alpha]);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, kSource[env->source1Alpha]);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_ALPHA, kSource[env->source2Alpha]);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, kOperand[env->operand0RGB]);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, kOperand[env->operand1RGB]);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, kOperand[env->operand2RGB]);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, kOperand[env->operand0Alpha]);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, kOperand[env->operand1Alpha]);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_ALPHA, kOperand[env->operand2Alpha]);
        // rgbScale index 1 sends a scale of 2.
        glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE, kRgbScale[env->rgbScale]);
    }

    // 0 turns off all four; 2 is sphere mapping on S and T; 3 and 4 are object-linear and
    // eye-linear on all four; 5 and 6 are reflection and normal maps on S, T and R, only with the
    // cube map extension.
    switch (env->texGen) {
    case 0:
        glDisable(GL_TEXTURE_GEN_Q);
        glDisable(GL_TEXTURE_GEN_R);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        break;
    case 2:
        setTexGen(kGenCoords, 2, GL_SPHERE_MAP);
        enableTexGen(kGenCaps, 2, true);
        break;
    case 3:
    case 4: {
        setTexGen(kGenCoords, 4, env->texGen == 3 ? GL_OBJECT_LINEAR : GL_EYE_LINEAR);
        enableTexGen(kGenCaps, 4, true);
        // Object planes in both modes; the eye planes keep their GL values.
        const float* planes[4] = {env->planeS, env->planeT, env->planeR, env->planeQ};
        for (int i = 0; i < 4; ++i)
            glTexGenfv(kGenCoords[i], GL_OBJECT_PLANE, planes[i]);
        break;
    }
    case 5:
    case 6:
        if (GLEW_ARB_texture_cube_map) {
            setTexGen(kGenCoords, 3, env->texGen == 5 ? GL_REFLECTION_MAP_ARB : GL_NORMAL_MAP_ARB);
            enableTexGen(kGenCaps, 3, true);
        }
        break;
    default: break; // 1 leaves generation untouched
    }

    // A mode of 0 skips the call, so an axis without wrap bits keeps the texture's current wrap. R
    // is set only where 3D textures exist.
    if (GLint s = wrapMode(env->wrap, 0))
        glTexParameteri(target, GL_TEXTURE_WRAP_S, s);
    if (GLint t = wrapMode(env->wrap, 1))
        glTexParameteri(target, GL_TEXTURE_WRAP_T, t);
    if (GLEW_EXT_texture3D)
        if (GLint r = wrapMode(env->wrap, 2))
            glTexParameteri(target, GL_TEXTURE_WRAP_R, r);
}

void Renderer::disableTexGen(const TextureEnv* env)
{
    if (!env)
        return;
    // Each case turns off the same coordinates applyTextureEnv turned on. Mode 0 already disabled
    // everything, and mode 1 enabled nothing, so both do nothing here.
    switch (env->texGen) {
    case 2: enableTexGen(kGenCaps, 2, false); break;
    case 5:
    case 6:
        if (GLEW_ARB_texture_cube_map)
            enableTexGen(kGenCaps, 3, false);
        break;
    case 3:
    case 4: enableTexGen(kGenCaps, 4, false); break;
    default: break;
    }
}

} // namespace Rend
