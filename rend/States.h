#pragma once
#include "core/CreatorRegistry.h"
#include "core/Streamable.h"
#include "rend/Program.h"
#include "rend/Texture.h"
#include "rend/TextureEnv.h"
#include <cstdint>
#include <string>

namespace Rend {

// State kinds; also the bit of each kind in Renderer::stateMask.
enum StateKind : int32_t {
    kAlphaState = 0,
    kBlendState = 1,
    kCullState = 2,
    kDitherState = 3,
    kFogState = 4,
    kLogicOpState = 5,
    kMaterialState = 6,
    kPolygonState = 7,
    kStencilState = 8,
    kTextureState = 9,
    kZBufferState = 10,
    kProgramState = 11,
    kStateKindCount = 12
};

// One group of fixed-function GL settings. States hold data only; the
// renderer applies them (Renderer::applyState). Enumerated settings are
// stored as small indices into the renderer's tables of GL constants.
class State : public Core::Streamable {
public:
    static constexpr const char* kTypeName = "Rend::State";

    void fields(Core::FieldVisitor& v) override { v.boolean("enabled", enabled); }
    int32_t kind() const { return kind_; }

    bool enabled;

protected:
    State(int32_t kind, bool enabledByDefault) : enabled(enabledByDefault), kind_(kind) {}

private:
    int32_t kind_;
};

class AlphaState : public State {
public:
    AlphaState() : State(kAlphaState, false) {}
    void fields(Core::FieldVisitor& v) override;
    int32_t function = 7; // alpha-function table: GL_ALWAYS
    float reference = 0.0f;
};

class BlendState : public State {
public:
    BlendState() : State(kBlendState, false) {}
    void fields(Core::FieldVisitor& v) override;
    uint8_t reserved = 1;      // stored, never used
    uint8_t separateAlpha = 0; // blend alpha with its own factors
    int32_t srcRGB = 4;        // GL_SRC_ALPHA
    int32_t dstRGB = 1;        // GL_ONE
    int32_t srcAlpha = 0;
    int32_t dstAlpha = 0;
    int32_t equation = 0;      // 0 keeps the current equation
    float constantColor[4] = {0, 0, 0, 0}; // stored, never passed to the GL
};

class CullState : public State {
public:
    CullState() : State(kCullState, true) {}
    void fields(Core::FieldVisitor& v) override;
    uint8_t twoSided = 0;  // two-sided lighting
    int32_t cullFace = 0;  // GL_BACK
    int32_t frontFace = 1; // GL_CCW
};

class DitherState : public State {
public:
    DitherState() : State(kDitherState, false) {}
};

class FogState : public State {
public:
    FogState() : State(kFogState, false) {}
    void fields(Core::FieldVisitor& v) override;
    float start = 0.0f;
    float end = 1.0f;
    float density = 1.0f;
    float color[4] = {0, 0, 0, 1};
    int32_t mode = 0; // GL_LINEAR
    int32_t hint = 1; // GL_NICEST
};

class LogicOpState : public State {
public:
    LogicOpState() : State(kLogicOpState, false) {}
    void fields(Core::FieldVisitor& v) override;
    int32_t operation = 1; // GL_SET
};

class MaterialState : public State {
public:
    MaterialState() : State(kMaterialState, true) {}
    void fields(Core::FieldVisitor& v) override;
    int32_t face = 2;          // GL_FRONT_AND_BACK
    int32_t colorMaterial = 4; // GL_AMBIENT_AND_DIFFUSE; 0 = no colour material
    float ambient[4] = {0, 0, 0, 1};
    float diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
    float specular[4] = {0, 0, 0, 1};
    float emission[4] = {0, 0, 0, 1};
    float shininess = 0.0f;
};

class PolygonState : public State {
public:
    PolygonState() : State(kPolygonState, false) {}
    void fields(Core::FieldVisitor& v) override;
    int32_t polygonMode = 2; // GL_FILL
    int32_t face = 2;        // GL_FRONT_AND_BACK
    int32_t shadeModel = 1;  // GL_SMOOTH
};

class StencilState : public State {
public:
    StencilState() : State(kStencilState, false) {}
    void fields(Core::FieldVisitor& v) override;
    int32_t function = 0; // compare table: GL_NEVER
    int32_t reference = 0;
    int32_t valueMask = 0;
    int32_t reserved = 0; // stored, never used
    int32_t fail = 0;
    int32_t depthFail = 0;
    int32_t depthPass = 0;
};

// Binds a texture (by unit, or by sampler name under a GLSL program) with
// its environment. Reading looks the texture up in the TextureRegistry.
class TextureState : public State {
public:
    TextureState();
    void fields(Core::FieldVisitor& v) override;
    void read(std::istream& in) override;

    std::string sampler;
    int32_t unit = 0;
    Ref<Texture> texture;
    Ref<TextureEnv> environment;
    // The texture name as stored; resolved into `texture` by read().
    std::string textureName;
};

class ZBufferState : public State {
public:
    ZBufferState() : State(kZBufferState, true) {}
    void fields(Core::FieldVisitor& v) override;
    uint8_t depthWrite = 1;
    int32_t function = 1; // compare table: GL_LESS
};

// Binds a GPU program. Reading looks the name up among the renderer's
// fragment, vertex and GLSL programs, in that order.
class ProgramState : public State {
public:
    ProgramState() : State(kProgramState, false) {}
    void fields(Core::FieldVisitor& v) override;
    void read(std::istream& in) override;

    Ref<Program> program;
    // The program name as stored; resolved into `program` by read().
    std::string programName;
};

ZORVO_CREATOR(AlphaState);
ZORVO_CREATOR(BlendState);
ZORVO_CREATOR(CullState);
ZORVO_CREATOR(DitherState);
ZORVO_CREATOR(FogState);
ZORVO_CREATOR(LogicOpState);
ZORVO_CREATOR(MaterialState);
ZORVO_CREATOR(PolygonState);
ZORVO_CREATOR(ProgramState);
ZORVO_CREATOR(StencilState);
ZORVO_CREATOR(TextureState);
ZORVO_CREATOR(ZBufferState);

} // namespace Rend
