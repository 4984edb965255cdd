#pragma once
#include "math/Vector3.h"
#include <cstdint>
#include <string>
#include <vector>

namespace SG {

// What the mesh needs of a LightWave LWO2 object, as read from the file:
// the first layer's points, polygons and vertex maps, the tag strings and
// the surfaces. Indices are checked while reading: polygon corners, map
// and tag entries that name a point or polygon that does not exist are
// left out, so everything kept here is safe to index.

// A VMAP (values per point) or VMAD (values per point of one polygon).
struct LwoVertexMap {
    std::string type; // "TXUV", "WGHT", ...
    uint32_t dimension = 0;
    std::string name;
    bool discontinuous = false;
    std::vector<uint32_t> points;   // per entry
    std::vector<uint32_t> polygons; // per entry, VMAD only
    std::vector<float> values;      // `dimension` per entry

    size_t entryCount() const { return points.size(); }
    const float* entry(size_t i) const { return values.data() + i * dimension; }
};

struct LwoPolygon {
    std::vector<uint32_t> corners; // point indices, empty when one was out of range
    int32_t surfaceTag = -1;       // index into the tags, from PTAG SURF
    int32_t partTag = -1;          // PTAG PART
    int32_t smoothingGroup = 0;    // PTAG SMGP
};

struct LwoLayer {
    std::vector<Math::Vector3> points;
    std::vector<LwoPolygon> polygons;
    std::vector<LwoVertexMap> maps; // VMAP and VMAD, in file order
};

// One texture block of a surface; only image maps place textures.
struct LwoTextureBlock {
    bool imageMap = false;
    uint16_t projection = 0; // as stored: 0 planar, 1 cylindrical, 2 spherical, 3 cubic, 4 front, 5 UV
    uint16_t axis = 0;       // as stored: 0 X, 1 Y, 2 Z
    Math::Vector3 centre;
    Math::Vector3 size{1.0f, 1.0f, 1.0f};
    std::string vertexMap; // name of the VMAP/VMAD holding the coordinates
};

struct LwoSurface {
    std::string name;
    float transparency = 0.0f; // TRAN
    float additive = 0.0f;     // ADTR
    std::vector<LwoTextureBlock> blocks;
};

struct LwoObject {
    std::vector<std::string> tags;
    LwoLayer layer; // the first layer in file order
    bool hasLayer = false;
    std::vector<LwoSurface> surfaces;

    // The first surface of that name, or null.
    const LwoSurface* findSurface(const std::string& name) const;
};

// Reads an LWO2 file ("FORM", size, "LWO2", chunks). False, with the
// reason in `error`, when the bytes are not an LWO2 object, a chunk runs
// past its parent or the file, or a chunk's data is cut short.
bool readLightWaveObject(const uint8_t* data, size_t size, LwoObject& object, std::string& error);

} // namespace SG
