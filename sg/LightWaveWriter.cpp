/*
 * Builds LWO2 object bytes. LwoBuilder appends big-endian values, strings and sized chunks to a
 * byte vector. Each chunk body is assembled in its own builder first, so its size is known before
 * chunk or subChunk nests it. writeLightWave fills one builder per chunk in the order TAGS, LAYR,
 * PNTS, optional VMAP, POLS, PTAG, SURF, and form wraps the result in the FORM header. Surface
 * indices tie these together: tag i, SURF chunk i and every polygon whose surface number is i all
 * refer to geometry.surfaces[i].
 */
#include "sg/LightWaveWriter.h"
#include <cstring>

namespace SG {

void LwoBuilder::id(const char* fourCharacters)
{
    bytes_.insert(bytes_.end(), fourCharacters, fourCharacters + 4);
}

void LwoBuilder::u16(uint16_t value)
{
    bytes_.push_back(static_cast<uint8_t>(value >> 8));
    bytes_.push_back(static_cast<uint8_t>(value));
}

void LwoBuilder::u32(uint32_t value)
{
    // Most significant byte first, so 0x12345678 goes out as 12 34 56 78.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes_.push_back(static_cast<uint8_t>(value >> shift));
}

void LwoBuilder::f32(float value)
{
    uint32_t bits;
    // The float's bit pattern is copied rather than its value converted, then written like any
    // 32-bit word.
    std::memcpy(&bits, &value, 4);
    u32(bits);
}

void LwoBuilder::vector(const Math::Vector3& v)
{
    f32(v.x);
    f32(v.y);
    f32(v.z);
}

void LwoBuilder::index(uint32_t value)
{
    // 300 goes out as the two bytes 01 2C, while 70000 (0x11170) goes out as the four bytes FF 01
    // 11 70.
    if (value < 0xFF00)
        u16(static_cast<uint16_t>(value));
    else
        u32(0xFF000000u | value);
}

void LwoBuilder::evenString(const std::string& text)
{
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
    // The terminator counts toward the length: "UV" takes 3 bytes and gets a pad to 4, and the
    // empty string takes 1 byte and gets a pad to 2.
    if ((text.size() + 1) % 2 != 0)
        bytes_.push_back(0);
}

void LwoBuilder::raw(const std::vector<uint8_t>& bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void LwoBuilder::chunk(const char* chunkId, const LwoBuilder& body)
{
    id(chunkId);
    u32(static_cast<uint32_t>(body.bytes_.size()));
    raw(body.bytes_);
    // The pad byte is not counted in the stored size, so a reader must skip it after an odd-sized
    // body.
    if (body.bytes_.size() % 2 != 0)
        bytes_.push_back(0);
}

void LwoBuilder::subChunk(const char* chunkId, const LwoBuilder& body)
{
    id(chunkId);
    u16(static_cast<uint16_t>(body.bytes_.size()));
    raw(body.bytes_);
    if (body.bytes_.size() % 2 != 0)
        bytes_.push_back(0);
}

std::vector<uint8_t> LwoBuilder::form() const
{
    LwoBuilder file;
    file.id("FORM");
    // The size covers the "LWO2" identifier as well as the chunks, hence the extra 4.
    file.u32(static_cast<uint32_t>(4 + bytes_.size()));
    file.id("LWO2");
    file.raw(bytes_);
    return file.bytes_;
}

namespace {

const char* const kUVMapName = "UV";

LwoBuilder surfaceChunk(const MeshGeometry::Surface& surface, const MeshGeometry& geometry,
                        const LwoTexturePlacement& placement)
{
    LwoBuilder body;
    body.evenString(surface.name);
    body.evenString("");
    if (surface.transparency != 0.0f) {
        LwoBuilder tran;
        tran.f32(surface.transparency);
        // The value is followed by a zero index in the envelope field.
        tran.index(0);
        body.subChunk("TRAN", tran);
    }
    const bool uvPlacement = placement.projection == 5;
    // With nothing to name as a UV map, the surface gets no texture block and keeps only its name
    // and any transparency.
    if (uvPlacement && !geometry.hasUVs())
        return body;

    LwoBuilder header;
    header.evenString("\x80");
    LwoBuilder channel;
    channel.id("COLR");
    header.subChunk("CHAN", channel);
    LwoBuilder centre, size, textureMap;
    centre.vector(placement.centre);
    centre.index(0);
    size.vector(placement.size);
    size.index(0);
    textureMap.subChunk("CNTR", centre);
    textureMap.subChunk("SIZE", size);
    LwoBuilder projection, axis;
    projection.u16(placement.projection);
    axis.u16(placement.axis);

    LwoBuilder block;
    block.subChunk("IMAP", header);
    block.subChunk("TMAP", textureMap);
    block.subChunk("PROJ", projection);
    block.subChunk("AXIS", axis);
    // Only a UV placement names a vertex map, and it uses the same name as the TXUV map that
    // writeLightWave writes.
    if (uvPlacement) {
        LwoBuilder mapName;
        mapName.evenString(kUVMapName);
        block.subChunk("VMAP", mapName);
    }
    body.subChunk("BLOK", block);
    return body;
}

} // namespace

std::vector<uint8_t> writeLightWave(const MeshGeometry& geometry, const LwoTexturePlacement& placement)
{
    LwoBuilder chunks;
    LwoBuilder tags;
    for (const MeshGeometry::Surface& surface : geometry.surfaces)
        tags.evenString(surface.name);
    chunks.chunk("TAGS", tags);

    LwoBuilder layer;
    layer.u16(0); // layer number
    layer.u16(0); // flags
    layer.vector({0, 0, 0});
    layer.evenString("");
    chunks.chunk("LAYR", layer);

    LwoBuilder points;
    for (const Math::Vector3& p : geometry.positions)
        points.vector(p);
    chunks.chunk("PNTS", points);

    if (geometry.hasUVs()) {
        LwoBuilder map;
        map.id("TXUV");
        map.u16(2);
        map.evenString(kUVMapName);
        // Reads two floats per position, so geometry.uvs must hold at least twice as many values
        // as there are positions.
        for (uint32_t i = 0; i < geometry.positions.size(); ++i) {
            map.index(i);
            map.f32(geometry.uvs[2 * i]);
            map.f32(geometry.uvs[2 * i + 1]);
        }
        chunks.chunk("VMAP", map);
    }

    LwoBuilder polygons, surfaceTags;
    polygons.id("FACE");
    surfaceTags.id("SURF");
    for (uint32_t i = 0; i < geometry.polygons.size(); ++i) {
        const MeshGeometry::Polygon& polygon = geometry.polygons[i];
        // Only the low ten bits of the corner count are written, and the bits above them stay
        // zero.
        polygons.u16(static_cast<uint16_t>(polygon.corners.size() & 0x03FF));
        for (uint32_t corner : polygon.corners)
            polygons.index(corner);
        // The polygon's index is followed by its surface number. That number is also its tag's
        // position, because TAGS is written in geometry.surfaces order.
        surfaceTags.index(i);
        surfaceTags.u16(static_cast<uint16_t>(polygon.surface));
    }
    chunks.chunk("POLS", polygons);
    chunks.chunk("PTAG", surfaceTags);

    for (const MeshGeometry::Surface& surface : geometry.surfaces)
        chunks.chunk("SURF", surfaceChunk(surface, geometry, placement));
    return chunks.form();
}

} // namespace SG
