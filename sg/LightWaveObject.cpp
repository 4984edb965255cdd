/*
 * Parses an IFF "FORM LWO2" block into an LwoObject. readLightWaveObject checks the header and
 * splits the form into chunks: a four-character id, a 32-bit big-endian size, and a pad byte after
 * odd sizes. It hands the chunks to Parser::chunk in file order. The Parser keeps the current
 * layer and the point and polygon base offsets, so the order of chunks matters: POLS indices count
 * from the latest PNTS, and PTAG and VMAD polygon indices from the latest POLS. Only the first
 * layer is kept; later ones are parsed into a scratch layer. Out-of-range indices are dropped,
 * while data cut short fails with a message in `error`.
 */
#include "sg/LightWaveObject.h"
#include "sg/ByteReader.h"

namespace SG {

const LwoSurface* LwoObject::findSurface(const std::string& name) const
{
    // The first surface with the name wins, so later surfaces of the same name are never found.
    for (const LwoSurface& surface : surfaces)
        if (surface.name == name)
            return &surface;
    return nullptr;
}

namespace {

// A variable-length index: two bytes, or four whose low 24 bits count
// when the first byte is 0xFF.
uint32_t readIndex(ByteReader& in)
{
    if (in.remaining() >= 1) {
        uint8_t first = 0;
        // The first byte is read from a copy, so `in` still stands at the index's start and the
        // full two or four bytes are read from there. Bytes 01 02 give 258, and bytes FF 00 01 02
        // also give 258.
        ByteReader peek = in;
        peek.bytes(&first, 1);
        if (first == 0xFF)
            return in.u32be() & 0x00FFFFFFu;
    }
    return in.u16be();
}

Math::Vector3 readVector(ByteReader& in)
{
    const float x = in.f32be();
    const float y = in.f32be();
    return {x, y, in.f32be()};
}

// Walks the sub-chunks of a surface or block (4-character id, 16-bit
// size, data, pad byte after an odd size). False when one overruns.
template <class Visit>
bool forEachSubChunk(ByteReader& in, Visit visit)
{
    while (!in.atEnd()) {
        const std::string id = in.id4();
        const uint16_t size = in.u16be();
        // A sub-chunk whose size runs past its parent leaves the parent reader failed, which ends
        // the walk with false.
        ByteReader body = in.sub(size);
        if (in.failed())
            return false;
        // The pad byte is skipped only when more data follows, so an odd last sub-chunk without
        // padding is still accepted.
        if (size % 2 != 0 && !in.atEnd())
            in.skip(1);
        // The walk stops when the visitor returns false or when reading the body ran short.
        if (!visit(id, body) || body.failed())
            return false;
    }
    return true;
}

class Parser {
public:
    Parser(LwoObject& object, std::string& error) : object_(object), error_(error) {}

    bool chunk(const std::string& id, ByteReader& body)
    {
        if (id == "LAYR")
            return startLayer();
        if (id == "TAGS")
            return tags(body);
        if (id == "PNTS")
            return points(body);
        if (id == "POLS")
            return polygons(body);
        if (id == "PTAG")
            return polygonTags(body);
        if (id == "VMAP" || id == "VMAD")
            return vertexMap(body, id == "VMAD");
        if (id == "SURF")
            return surface(body);
        // Unknown chunk ids are passed over without error.
        return true; // BBOX, CLIP, ENVL, VMPA and the rest are not needed
    }

private:
    bool fail(const std::string& why)
    {
        error_ = why;
        return false;
    }

    bool startLayer()
    {
        // TAGS may come before the first LAYR and open the first layer;
        // that LAYR then names this same layer.
        const bool openedEmpty = openedImplicitly_ && current_->points.empty() && current_->polygons.empty() &&
                                 current_->maps.empty();
        // The flag is cleared so that any further LAYR always opens a new layer.
        openedImplicitly_ = false;
        if (openedEmpty)
            return true;
        return layer();
    }

    bool layer()
    {
        ++layersSeen_;
        object_.hasLayer = true;
        // Later layers are read like the first, into a scratch layer that
        // is dropped: only the first becomes the mesh.
        scratch_ = LwoLayer();
        // The scratch layer is reset for each later layer, so its data never builds up.
        current_ = layersSeen_ == 1 ? &object_.layer : &scratch_;
        // Indices are per layer, so the bases start again at zero.
        pointBase_ = 0;
        polygonBase_ = 0;
        polygonsSkipped_ = false;
        return true;
    }

    // Data before any LAYR belongs to the first layer.
    LwoLayer& currentLayer()
    {
        if (!current_) {
            layer();
            openedImplicitly_ = true;
        }
        return *current_;
    }

    bool tags(ByteReader& in)
    {
        // The tag list belongs to the whole object; this call only makes sure the first layer is
        // open.
        currentLayer();
        while (!in.atEnd()) {
            object_.tags.push_back(in.evenString());
            if (in.failed())
                return fail("TAGS string cut short");
        }
        return true;
    }

    bool points(ByteReader& in)
    {
        LwoLayer& layer = currentLayer();
        // The base is the point count before this chunk. With 8 points already read, index 2 in a
        // following POLS means point 10.
        pointBase_ = layer.points.size();
        // Trailing bytes fewer than 12 are ignored.
        const size_t count = in.remaining() / 12;
        layer.points.reserve(layer.points.size() + count);
        for (size_t i = 0; i < count; ++i)
            layer.points.push_back(readVector(in));
        return true;
    }

    bool polygons(ByteReader& in)
    {
        LwoLayer& layer = currentLayer();
        const std::string type = in.id4();
        if (in.failed())
            return fail("POLS chunk cut short");
        // Patches, curves and the other kinds are not faces; their PTAG
        // and VMAD chunks that follow are passed over with them.
        polygonsSkipped_ = type != "FACE";
        if (polygonsSkipped_)
            return true;
        polygonBase_ = layer.polygons.size();
        while (!in.atEnd()) {
            const uint16_t countField = in.u16be();
            LwoPolygon polygon;
            // Only the low 10 bits count corners, and the upper 6 bits are ignored. A field of
            // 0x0403 gives 3 corners.
            polygon.corners.resize(countField & 0x03FF);
            bool inRange = true;
            for (uint32_t& corner : polygon.corners) {
                corner = static_cast<uint32_t>(pointBase_ + readIndex(in));
                inRange = inRange && corner < layer.points.size();
            }
            if (in.failed())
                return fail("POLS polygon cut short");
            // Kept without corners, so that later PTAG indices still match.
            if (!inRange)
                polygon.corners.clear();
            layer.polygons.push_back(std::move(polygon));
        }
        return true;
    }

    bool polygonTags(ByteReader& in)
    {
        LwoLayer& layer = currentLayer();
        const std::string type = in.id4();
        while (!in.atEnd()) {
            const size_t polygon = polygonBase_ + readIndex(in);
            const int32_t tag = in.u16be();
            if (in.failed())
                return fail("PTAG entry cut short");
            // Entries for polygons that were skipped or that lie out of range are passed over
            // without failing.
            if (polygonsSkipped_ || polygon >= layer.polygons.size())
                continue;
            // Unknown tag types are ignored, and a later PTAG overwrites an earlier value for the
            // same polygon.
            if (type == "SURF")
                layer.polygons[polygon].surfaceTag = tag;
            else if (type == "PART")
                layer.polygons[polygon].partTag = tag;
            else if (type == "SMGP")
                layer.polygons[polygon].smoothingGroup = tag;
        }
        return true;
    }

    bool vertexMap(ByteReader& in, bool discontinuous)
    {
        LwoLayer& layer = currentLayer();
        LwoVertexMap map;
        map.discontinuous = discontinuous;
        map.type = in.id4();
        map.dimension = in.u16be();
        map.name = in.evenString();
        if (in.failed())
            return fail("vertex map header cut short");
        while (!in.atEnd()) {
            const size_t point = pointBase_ + readIndex(in);
            // A VMAP entry has no polygon index, so 0 is used here and never stored.
            const size_t polygon = discontinuous ? polygonBase_ + readIndex(in) : 0;
            const size_t first = map.values.size();
            for (uint32_t i = 0; i < map.dimension; ++i)
                map.values.push_back(in.f32be());
            if (in.failed())
                return fail("vertex map entry cut short");
            const bool inRange = point < layer.points.size() &&
                                 (!discontinuous || (!polygonsSkipped_ && polygon < layer.polygons.size()));
            if (!inRange) {
                // The floats of a dropped entry are removed, so that values stays `dimension`
                // floats per kept point.
                map.values.resize(first);
                continue;
            }
            map.points.push_back(static_cast<uint32_t>(point));
            if (discontinuous)
                map.polygons.push_back(static_cast<uint32_t>(polygon));
        }
        // The map is kept even when every entry was dropped.
        layer.maps.push_back(std::move(map));
        return true;
    }

    bool textureMap(ByteReader& in, LwoTextureBlock& block)
    {
        return forEachSubChunk(in, [&](const std::string& id, ByteReader& body) {
            if (id == "CNTR")
                block.centre = readVector(body);
            else if (id == "SIZE")
                block.size = readVector(body);
            return true;
        });
    }

    bool textureBlock(ByteReader& in, LwoSurface& surface)
    {
        LwoTextureBlock block;
        bool header = true;
        const bool ok = forEachSubChunk(in, [&](const std::string& id, ByteReader& body) {
            if (header) {
                // IMAP, PROC, GRAD or SHDR, holding its own settings.
                block.imageMap = id == "IMAP";
                header = false;
            } else if (id == "TMAP") {
                // The TMAP result is returned, so an overrun inside it fails the whole block.
                return textureMap(body, block);
            } else if (id == "PROJ") {
                block.projection = body.u16be();
            } else if (id == "AXIS") {
                block.axis = body.u16be();
            } else if (id == "VMAP") {
                block.vertexMap = body.string();
            }
            return true;
        });
        // The block is appended even when the walk failed; the caller then fails the surface,
        // which is never stored.
        surface.blocks.push_back(block);
        return ok;
    }

    bool surface(ByteReader& in)
    {
        LwoSurface surface;
        surface.name = in.evenString();
        in.evenString(); // the surface it derives from
        if (in.failed())
            return fail("SURF names cut short");
        const bool ok = forEachSubChunk(in, [&](const std::string& id, ByteReader& body) {
            if (id == "TRAN")
                surface.transparency = body.f32be();
            else if (id == "ADTR")
                surface.additive = body.f32be();
            else if (id == "BLOK")
                return textureBlock(body, surface);
            return true;
        });
        if (!ok)
            return fail("SURF \"" + surface.name + "\" has a sub-chunk that overruns it");
        // Surfaces are stored in file order, duplicates included.
        object_.surfaces.push_back(std::move(surface));
        return true;
    }

    LwoObject& object_;
    std::string& error_;
    LwoLayer scratch_;
    // current_ stays null until the first LAYR or layer data arrives, and currentLayer relies on
    // that.
    LwoLayer* current_ = nullptr;
    int layersSeen_ = 0;
    bool openedImplicitly_ = false;
    // Indices in POLS, VMAP and PTAG count from the latest PNTS and POLS.
    size_t pointBase_ = 0;
    size_t polygonBase_ = 0;
    bool polygonsSkipped_ = false;
};

} // namespace

bool readLightWaveObject(const uint8_t* data, size_t size, LwoObject& object, std::string& error)
{
    ByteReader file(data, size);
    const std::string form = file.id4();
    const uint32_t formSize = file.u32be();
    const std::string kind = file.id4();
    // The header is 12 bytes: "FORM", the size, and the kind "LWO2".
    if (file.failed() || form != "FORM" || kind != "LWO2") {
        error = "not an LWO2 object";
        return false;
    }
    // The form size includes the 4-byte kind. Testing for < 4 first keeps formSize - 4 from
    // wrapping.
    if (formSize < 4 || formSize - 4 > file.remaining()) {
        error = "FORM size larger than the file";
        return false;
    }
    // Chunks are read only inside the form, so any bytes after it are ignored.
    ByteReader chunks = file.sub(formSize - 4);
    Parser parser(object, error);
    while (!chunks.atEnd()) {
        const std::string id = chunks.id4();
        const uint32_t chunkSize = chunks.u32be();
        if (chunks.failed()) {
            error = "chunk header cut short";
            return false;
        }
        if (chunkSize > chunks.remaining()) {
            error = "chunk " + id + " runs past the end of the object";
            return false;
        }
        ByteReader body = chunks.sub(chunkSize);
        // As with sub-chunks, a missing pad byte is accepted at the end of the form.
        if (chunkSize % 2 != 0 && !chunks.atEnd())
            chunks.skip(1);
        if (!parser.chunk(id, body))
            return false;
    }
    // hasLayer is set only by layer(), so a form with only TAGS-free chunks such as SURF is
    // refused.
    if (!object.hasLayer) {
        error = "object has no layer";
        return false;
    }
    return true;
}

} // namespace SG
