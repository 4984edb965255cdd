#pragma once
#include "core/CreatorRegistry.h"
#include "core/Streamable.h"
#include <cstdint>

namespace Rend {

// How a bound texture combines with the incoming colour: environment mode,
// combiner settings, texture-coordinate generation and wrap modes. Applied
// by Renderer::applyTextureEnv.
class TextureEnv : public Core::Streamable {
public:
    static constexpr const char* kTypeName = "Rend::TextureEnv";

    // Wrap-flag bit of wrap kind k on axis a (0 S, 1 T, 2 R): 1 << (3k + a).
    // Kinds: 0 clamp, 1 repeat, 2 clamp to border, 3 clamp to edge,
    // 4 mirror clamp, 5 mirror clamp to edge (S only: 0x8000).
    static constexpr uint16_t wrapBit(int kind, int axis) { return uint16_t(1u << (3 * kind + axis)); }

    void fields(Core::FieldVisitor& v) override;

    int32_t mode = 2;       // 0 replace, 1 decal, 2 modulate, 3 blend, 4 add, 5 combine
    uint16_t wrap = 0x18;   // repeat S and T
    int32_t texGen = 0;     // 0 off, 1 untouched, 2 sphere, 3 object, 4 eye, 5 reflection, 6 normal
    float planeS[4] = {1, 0, 0, 0};
    float planeT[4] = {0, 1, 0, 0};
    float planeR[4] = {0, 0, 1, 0};
    float planeQ[4] = {0, 0, 0, 1};
    float reservedColor[4] = {0, 0, 0, 255}; // stored, never used
    float color[4] = {0, 0, 0, 255};         // environment colour of mode 3
    int32_t combineRGB = 1;
    int32_t combineAlpha = 1;
    int32_t source0RGB = 11;
    int32_t source0Alpha = 11;
    int32_t source1RGB = 0;
    int32_t source1Alpha = 0;
    int32_t source2RGB = 10;
    int32_t source2Alpha = 10;
    int32_t operand0RGB = 0;
    int32_t operand0Alpha = 2;
    int32_t operand1RGB = 0;
    int32_t operand1Alpha = 2;
    int32_t operand2RGB = 0;
    int32_t operand2Alpha = 2;
    int32_t rgbScale = 0;   // 0 -> 1, 1 -> 2, 2 -> 4
    int32_t reserved = 0;   // stored, never used
};

ZORVO_CREATOR(TextureEnv);

} // namespace Rend
