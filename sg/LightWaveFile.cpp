#include "sg/LightWaveFile.h"
#include "rend/Registries.h"
#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace SG {
namespace LightWaveFile {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;
// Polygons without a surface tag use LightWave's default surface.
const char* const kDefaultSurface = "Default";

// The engine's projection numbers; the file stores LightWave's own.
enum Projection { kNoProjection = 0, kPlanar = 1, kCubic = 2, kCylindrical = 3, kSpherical = 4 };

int projectionOf(const LwoTextureBlock& block)
{
    switch (block.projection) {
    case 0: return kPlanar;
    case 1: return kCylindrical;
    case 2: return kSpherical;
    case 3: return kCubic;
    default: return kNoProjection; // front projection and UV maps place nothing themselves
    }
}

// The offset d seen from a frame whose Y axis is the projection axis
// (engine axis 1 X, 2 Y, anything else Z): the X- and Z-axis frames are
// the Y-axis frame turned by a quarter about Z and X.
struct AxisFrame {
    float across1;
    float axial;
    float across2;
};

AxisFrame frameOf(int axis, const Math::Vector3& d)
{
    switch (axis) {
    case 1: return {-d.y, d.x, d.z};
    case 2: return {d.x, d.y, d.z};
    default: return {d.x, d.z, -d.y};
    }
}

float sizeAlong(int axis, const Math::Vector3& size)
{
    return axis == 1 ? size.x : axis == 2 ? size.y : size.z;
}

// The angle of (a, b) measured from +b, in [0, 2 pi). On the b = 0 line
// the angle is -pi/2 for a > 0, which turns into 3 pi/2 like every other
// negative angle, so the map has no jump there.
float heading(float a, float b)
{
    float h = 0.0f;
    if (b == 0.0f)
        h = a > 0.0f ? -kPi / 2.0f : a < 0.0f ? kPi / 2.0f : 0.0f;
    else
        h = -std::atan2(a, b);
    return h < 0.0f ? h + kTwoPi : h;
}

float frameHeading(const AxisFrame& f)
{
    return heading(-f.across1, f.across2);
}

// The dominant axis of a polygon's normal (1 X, 2 Y, 3 Z), for cubic maps.
int cubicAxis(const Math::Plane& plane)
{
    const float x = std::fabs(plane.a), y = std::fabs(plane.b), z = std::fabs(plane.c);
    if (z > x && z > y)
        return 3;
    return y > x ? 2 : 1;
}

// A projection needs a usable size along every axis it divides by.
bool usableSize(const Math::Vector3& size)
{
    for (float s : {size.x, size.y, size.z})
        if (s == 0.0f || !std::isfinite(s))
            return false;
    return true;
}

Math::Plane polygonPlane(const LwoLayer& layer, const LwoPolygon& polygon)
{
    if (polygon.corners.size() < 3)
        return Math::Plane();
    const Math::Vector3& p0 = layer.points[polygon.corners.front()];
    const Math::Vector3& p1 = layer.points[polygon.corners[1]];
    const Math::Vector3& pLast = layer.points[polygon.corners.back()];
    const Math::Vector3 n = (p1 - p0).cross(pLast - p0).normalised();
    return {n.x, n.y, n.z, -n.dot(p0)};
}

// Makes the coordinates of one projected map and names the block after it.
void projectBlock(LwoLayer& layer, const std::vector<Math::Plane>& planes, LwoTextureBlock& block, int projection)
{
    static const char* const prefixes[] = {"", "planar_uv_", "cubic_uv_", "cylinder_uv_", "sphere_uv_"};
    LwoVertexMap map;
    map.type = "TXUV";
    map.dimension = 2;
    map.name = prefixes[projection] + std::to_string(layer.maps.size() + 1);
    // Every point has an entry; points no polygon reaches keep (0, 0).
    map.points.resize(layer.points.size());
    for (size_t i = 0; i < map.points.size(); ++i)
        map.points[i] = static_cast<uint32_t>(i);
    map.values.assign(2 * layer.points.size(), 0.0f);

    const int axis = block.axis + 1;
    auto place = [&](uint32_t point, int pointAxis) {
        const Math::Vector3 d = layer.points[point] - block.centre;
        float* uv = &map.values[2 * point];
        if (projection == kCylindrical)
            cylindricalUV(pointAxis, d, block.size, uv[0], uv[1]);
        else if (projection == kSpherical)
            sphericalUV(pointAxis, d, uv[0], uv[1]);
        else
            planarUV(pointAxis, d, block.size, uv[0], uv[1]);
    };
    if (projection == kPlanar) {
        for (uint32_t point = 0; point < layer.points.size(); ++point)
            place(point, axis);
    } else {
        // Every corner, so that quads get all four of theirs.
        for (size_t i = 0; i < layer.polygons.size(); ++i) {
            const int polygonAxis = projection == kCubic ? cubicAxis(planes[i]) : axis;
            for (uint32_t point : layer.polygons[i].corners)
                place(point, polygonAxis);
        }
    }
    block.vertexMap = map.name;
    layer.maps.push_back(std::move(map));
}

void projectSurfaces(LwoObject& object, const std::vector<Math::Plane>& planes)
{
    for (LwoSurface& surface : object.surfaces)
        for (LwoTextureBlock& block : surface.blocks) {
            const int projection = projectionOf(block);
            if (!block.imageMap || projection == kNoProjection)
                continue;
            // Spheres ignore the size; the others divide by it.
            if (projection == kSpherical || usableSize(block.size))
                projectBlock(object.layer, planes, block, projection);
            break;
        }
}

struct Corner {
    uint32_t vertex = 0;
    int32_t uvEntry = -1;   // entry of the polygon's texture map
    int32_t seamEntry = -1; // entry of its discontinuous map
};

// A surface the polygons use, with what its image blocks select.
struct SurfaceUse {
    std::string name;
    const LwoSurface* surface = nullptr; // null when no SURF chunk has the name
    const LwoVertexMap* uvMap = nullptr;
    const LwoVertexMap* seamMap = nullptr;
};

struct WorkPolygon {
    std::vector<Corner> corners;
    Math::Plane plane;
    int surface = 0; // index into the surface uses
    const LwoVertexMap* uvMap = nullptr;
    const LwoVertexMap* seamMap = nullptr;
    int32_t partTag = -1;
    int32_t smoothingGroup = 0;
    int groupKey = 0; // drawing order of its surface
};

// Finds the maps a surface's image blocks name, and the entries of points
// and polygon corners in them.
class MapBinder {
public:
    explicit MapBinder(const LwoLayer& layer) : layer_(layer) {}

    // The first map named by an image block of the surface that exists
    // with at least two values per entry (u and v).
    const LwoVertexMap* mapFor(const LwoSurface* surface, bool discontinuous) const
    {
        if (!surface)
            return nullptr;
        for (const LwoTextureBlock& block : surface->blocks) {
            if (!block.imageMap)
                continue;
            for (const LwoVertexMap& map : layer_.maps)
                if (map.discontinuous == discontinuous && map.dimension >= 2 && map.name == block.vertexMap)
                    return &map;
        }
        return nullptr;
    }

    // A point's first entry, or entry 0 when it is not listed.
    int32_t pointEntry(const LwoVertexMap& map, uint32_t point)
    {
        std::vector<int32_t>& entries = pointEntries_[&map];
        if (entries.empty()) {
            entries.assign(layer_.points.size(), -1);
            for (size_t i = map.entryCount(); i-- > 0;)
                entries[map.points[i]] = static_cast<int32_t>(i);
        }
        const int32_t entry = entries[point];
        return entry >= 0 ? entry : (map.entryCount() > 0 ? 0 : -1);
    }

    // The entry for one corner of one polygon, or -1.
    int32_t cornerEntry(const LwoVertexMap& map, uint32_t polygon, uint32_t point)
    {
        std::unordered_map<uint64_t, int32_t>& entries = cornerEntries_[&map];
        if (entries.empty())
            for (size_t i = 0; i < map.entryCount(); ++i)
                entries.emplace(key(map.polygons[i], map.points[i]), static_cast<int32_t>(i));
        auto found = entries.find(key(polygon, point));
        return found == entries.end() ? -1 : found->second;
    }

private:
    static uint64_t key(uint32_t polygon, uint32_t point) { return uint64_t(polygon) << 32 | point; }

    const LwoLayer& layer_;
    std::map<const LwoVertexMap*, std::vector<int32_t>> pointEntries_;
    std::map<const LwoVertexMap*, std::unordered_map<uint64_t, int32_t>> cornerEntries_;
};

// The surface uses of the polygons, one per distinct name, and the index
// of each polygon's use. Tags out of range name the default surface.
std::vector<int> surfaceUses(const LwoObject& object, const MapBinder& binder, std::vector<SurfaceUse>& uses)
{
    std::vector<int> useOfTag(object.tags.size() + 1, -1); // the last entry: the default surface
    std::map<std::string, int> useOfName;
    std::vector<int> useOfPolygon;
    useOfPolygon.reserve(object.layer.polygons.size());
    for (const LwoPolygon& polygon : object.layer.polygons) {
        const bool tagged = polygon.surfaceTag >= 0 && size_t(polygon.surfaceTag) < object.tags.size();
        int& use = useOfTag[tagged ? size_t(polygon.surfaceTag) : object.tags.size()];
        if (use < 0) {
            const std::string name = tagged ? object.tags[size_t(polygon.surfaceTag)] : kDefaultSurface;
            auto known = useOfName.emplace(name, static_cast<int>(uses.size()));
            if (known.second) {
                SurfaceUse surface;
                surface.name = name;
                surface.surface = object.findSurface(name);
                surface.uvMap = binder.mapFor(surface.surface, false);
                surface.seamMap = binder.mapFor(surface.surface, true);
                uses.push_back(surface);
            }
            use = known.first->second;
        }
        useOfPolygon.push_back(use);
    }
    return useOfPolygon;
}

std::vector<WorkPolygon> bindPolygons(const LwoObject& object, const std::vector<Math::Plane>& planes,
                                      std::vector<SurfaceUse>& uses)
{
    const LwoLayer& layer = object.layer;
    MapBinder binder(layer);
    const std::vector<int> useOfPolygon = surfaceUses(object, binder, uses);
    std::vector<WorkPolygon> polygons(layer.polygons.size());
    for (size_t i = 0; i < layer.polygons.size(); ++i) {
        const LwoPolygon& source = layer.polygons[i];
        WorkPolygon& polygon = polygons[i];
        const SurfaceUse& use = uses[size_t(useOfPolygon[i])];
        polygon.plane = planes[i];
        polygon.surface = useOfPolygon[i];
        polygon.partTag = source.partTag;
        polygon.smoothingGroup = source.smoothingGroup;
        polygon.uvMap = use.uvMap;
        polygon.seamMap = use.seamMap;
        polygon.corners.reserve(source.corners.size());
        for (uint32_t point : source.corners) {
            Corner corner;
            corner.vertex = point;
            if (polygon.uvMap)
                corner.uvEntry = binder.pointEntry(*polygon.uvMap, point);
            if (polygon.seamMap)
                corner.seamEntry = binder.cornerEntry(*polygon.seamMap, static_cast<uint32_t>(i), point);
            polygon.corners.push_back(corner);
        }
    }
    return polygons;
}

// Fans polygons of four or more corners into (c0, ci, ci+1) and drops
// those with fewer than three.
std::vector<WorkPolygon> triangulate(std::vector<WorkPolygon>& polygons)
{
    std::vector<WorkPolygon> triangles;
    triangles.reserve(polygons.size());
    for (WorkPolygon& polygon : polygons) {
        const size_t n = polygon.corners.size();
        if (n == 3) {
            triangles.push_back(std::move(polygon));
            continue;
        }
        for (size_t i = 1; n >= 4 && i + 1 < n; ++i) {
            WorkPolygon triangle;
            triangle.corners = {polygon.corners[0], polygon.corners[i], polygon.corners[i + 1]};
            triangle.plane = polygon.plane;
            triangle.surface = polygon.surface;
            triangle.uvMap = polygon.uvMap;
            triangle.seamMap = polygon.seamMap;
            triangle.partTag = polygon.partTag;
            triangle.smoothingGroup = polygon.smoothingGroup;
            triangles.push_back(std::move(triangle));
        }
    }
    return triangles;
}

bool isTransparent(const LwoSurface* surface)
{
    // A NaN strength counts as set, like any value other than 0.
    return surface && (surface->transparency != 0.0f || surface->additive != 0.0f);
}

// Surfaces contiguous, in order of first use; transparent ones after all
// others, so they blend over what is behind them.
void groupBySurface(const std::vector<SurfaceUse>& uses, std::vector<WorkPolygon>& polygons)
{
    std::vector<int> order(uses.size(), -1);
    int next = 0;
    for (const WorkPolygon& polygon : polygons)
        if (order[size_t(polygon.surface)] < 0)
            order[size_t(polygon.surface)] = next++;
    for (size_t i = 0; i < uses.size(); ++i)
        if (isTransparent(uses[i].surface))
            order[i] += static_cast<int>(uses.size());
    for (WorkPolygon& polygon : polygons)
        polygon.groupKey = order[size_t(polygon.surface)];
    std::stable_sort(polygons.begin(), polygons.end(),
                     [](const WorkPolygon& a, const WorkPolygon& b) { return a.groupKey < b.groupKey; });
}

Ref<Mesh> makeMesh(const LwoLayer& layer, const std::vector<Math::Vector3>& normals,
                   const std::vector<SurfaceUse>& uses, std::vector<WorkPolygon>& triangles, const std::string& name)
{
    Ref<Mesh> mesh(new Mesh(layer.points.size(), triangles.size()));
    mesh->setName(name);
    std::vector<MeshVertex>& vertices = mesh->vertices();
    for (size_t i = 0; i < layer.points.size(); ++i) {
        MeshVertex vertex;
        vertex.position = layer.points[i];
        vertex.normal = normals[i];
        vertices.push_back(vertex);
    }
    std::map<std::pair<const LwoVertexMap*, int32_t>, uint32_t> seamCopies;
    std::vector<Ref<Rend::Shader>> shaders(uses.size());
    bool textured = false;
    for (WorkPolygon& triangle : triangles) {
        if (triangle.uvMap) {
            textured = true;
            for (const Corner& corner : triangle.corners)
                if (corner.uvEntry >= 0) {
                    const float* uv = triangle.uvMap->entry(static_cast<size_t>(corner.uvEntry));
                    vertices[corner.vertex].u = uv[0];
                    vertices[corner.vertex].v = 1.0f - uv[1];
                }
        }
        for (Corner& corner : triangle.corners) {
            if (corner.seamEntry < 0)
                continue;
            // One copy per discontinuous entry, shared by every corner using it.
            auto copy = seamCopies.emplace(std::make_pair(triangle.seamMap, corner.seamEntry),
                                           static_cast<uint32_t>(vertices.size()));
            if (copy.second) {
                MeshVertex vertex = vertices[corner.vertex];
                const float* uv = triangle.seamMap->entry(static_cast<size_t>(corner.seamEntry));
                vertex.u = uv[0];
                vertex.v = 1.0f - uv[1];
                vertices.push_back(vertex);
            }
            corner.vertex = copy.first->second;
        }
        const std::string& surfaceName = uses[size_t(triangle.surface)].name;
        Ref<Rend::Shader>& shader = shaders[size_t(triangle.surface)];
        if (!shader)
            shader = Rend::ShaderRegistry::instance().find(surfaceName);
        if (!shader) {
            shader = Ref<Rend::Shader>(new Rend::Shader(surfaceName));
            Rend::ShaderRegistry::instance().add(shader);
        }
        MeshFace face;
        face.shader = shader;
        for (int i = 0; i < 3; ++i)
            face.indices[i] = triangle.corners[static_cast<size_t>(i)].vertex;
        face.plane = triangle.plane;
        mesh->faces().push_back(face);
    }
    mesh->setFlags(static_cast<uint16_t>(Mesh::kNormals | Mesh::kStatic | (textured ? Mesh::kTexCoords : 0)));
    mesh->buildParts();
    mesh->computeBounds();
    return mesh;
}

} // namespace

void planarUV(int axis, const Math::Vector3& d, const Math::Vector3& size, float& u, float& v)
{
    switch (axis) {
    case 1: u = d.z / size.z + 0.5f; v = d.y / size.y + 0.5f; break;
    case 2: u = d.x / size.x + 0.5f; v = d.z / size.z + 0.5f; break;
    case 3: u = d.x / size.x + 0.5f; v = d.y / size.y + 0.5f; break;
    default: u = 0.0f; v = 0.0f; break;
    }
}

void cylindricalUV(int axis, const Math::Vector3& d, const Math::Vector3& size, float& u, float& v)
{
    const AxisFrame f = frameOf(axis, d);
    u = 1.0f - frameHeading(f) / kTwoPi;
    v = f.axial / sizeAlong(axis, size) + 0.5f;
    // Raised by whole turns while negative.
    if (v < 0.0f)
        v -= std::floor(v);
}

void sphericalUV(int axis, const Math::Vector3& d, float& u, float& v)
{
    const AxisFrame f = frameOf(axis, d);
    const float pitch = std::atan2(f.axial, std::sqrt(f.across1 * f.across1 + f.across2 * f.across2));
    u = 1.0f - frameHeading(f) / kTwoPi;
    v = 0.5f - pitch / kPi;
}

Ref<Mesh> build(LwoObject& object, const std::string& name)
{
    LwoLayer& layer = object.layer;
    std::vector<Math::Plane> planes;
    planes.reserve(layer.polygons.size());
    for (const LwoPolygon& polygon : layer.polygons)
        planes.push_back(polygonPlane(layer, polygon));

    std::vector<Math::Vector3> normals(layer.points.size());
    for (size_t i = 0; i < layer.polygons.size(); ++i)
        for (uint32_t point : layer.polygons[i].corners)
            normals[point] += planes[i].normal();
    for (Math::Vector3& normal : normals)
        normal.normalise();

    projectSurfaces(object, planes);
    std::vector<SurfaceUse> uses;
    std::vector<WorkPolygon> polygons = bindPolygons(object, planes, uses);
    std::vector<WorkPolygon> triangles = triangulate(polygons);
    groupBySurface(uses, triangles);
    return makeMesh(layer, normals, uses, triangles, name);
}

Ref<Mesh> read(const uint8_t* data, size_t size, const std::string& name, std::string& error)
{
    LwoObject object;
    if (!readLightWaveObject(data, size, object, error))
        return Ref<Mesh>();
    return build(object, name);
}

} // namespace LightWaveFile
} // namespace SG
