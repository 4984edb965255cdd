#pragma once
#include "math/Vector3.h"
#include "sg/MeshGeometry.h"
#include <cstdint>
#include <string>
#include <vector>

namespace SG {

// Big-endian IFF bytes as LWO2 files hold them: for writing objects, and
// for tests that need a file put together chunk by chunk.
class LwoBuilder {
public:
    void id(const char* fourCharacters);
    void u16(uint16_t value);
    void u32(uint32_t value);
    void f32(float value);
    void vector(const Math::Vector3& v);
    // A point or polygon index: two bytes below 0xFF00, else four with 0xFF first.
    void index(uint32_t value);
    // Zero-terminated, padded to an even length.
    void evenString(const std::string& text);
    void raw(const std::vector<uint8_t>& bytes);
    // id, 32-bit size, the body, a pad byte after an odd size.
    void chunk(const char* id, const LwoBuilder& body);
    // id, 16-bit size, the body, a pad byte (the sub-chunks of surfaces).
    void subChunk(const char* id, const LwoBuilder& body);

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    // "FORM", the size, "LWO2", then these bytes as the chunks.
    std::vector<uint8_t> form() const;

private:
    std::vector<uint8_t> bytes_;
};

// How a surface's texture is placed when the object is written: by the
// geometry's UV map, or by a projection LightWave computes.
struct LwoTexturePlacement {
    uint16_t projection = 5; // as stored: 0 planar, 1 cylindrical, 2 spherical, 3 cubic, 5 UV
    uint16_t axis = 2;       // 0 X, 1 Y, 2 Z
    Math::Vector3 centre;
    Math::Vector3 size{1.0f, 1.0f, 1.0f};
};

// An LWO2 object of one layer: TAGS, LAYR, PNTS, the UV map "UV" when the
// geometry has one, POLS FACE, PTAG SURF and one SURF per surface (with its
// transparency, and an image block placed by `placement`; a UV placement
// is written only when the geometry has UVs).
std::vector<uint8_t> writeLightWave(const MeshGeometry& geometry,
                                    const LwoTexturePlacement& placement = LwoTexturePlacement());

} // namespace SG
