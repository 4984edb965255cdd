/*
 * Draws a texture in the unit square through four effects that share GridEffect's drawing path.
 * Diffusion warps the texture coordinates of a square mesh with one of ten formulas on each draw.
 * Distort jitters a mesh's texture coordinates at a set frequency. Deformer sums precomputed
 * offset stamps onto a regular grid as time passes. Blocks cuts the picture into tiles that fly
 * away from a point and turn. Each createResources reads its constant variables at time 0, caps
 * its counts and builds the mesh or random layout; each draw reads the variables that change over
 * time and emits immediate-mode quads through drawInUnitSquare.
 */
#include "efx/GridEffects.h"
#include "anim/DeclareVariable.h"
#include "core/Random.h"
#include "rend/DrawingSpaces.h"
#include "rend/Renderer.h"
#include "rend/TextureScopes.h"
#include <GL/glew.h>
#include <algorithm>
#include <cmath>

namespace EFX {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831855f;

float cube(float x) { return x * x * x; }

// A float position on a mesh of `lines` lines, truncated toward zero and
// kept on the mesh; checked as a float, so that no huge or NaN value is
// converted to an integer.
int gridLineAt(float position, int lines)
{
    if (!(position > 0))
        return 0;
    if (position >= float(lines))
        return lines;
    return int(position);
}

// (c / cols, r / rows) for every point of a rows x cols mesh.
void regularGrid(std::vector<TexCoord>& points, int rows, int cols)
{
    // Rows and columns must both be above zero, since they are divisors below; every caller checks
    // this first. A 2 x 4 mesh has 3 x 5 = 15 points, and the point at r = 1, c = 2 is (0.5, 0.5).
    points.resize(size_t(rows + 1) * size_t(cols + 1));
    TexCoord* point = points.data();
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= cols; ++c, ++point)
            *point = {float(c) / float(cols), float(r) / float(rows)};
}

} // namespace

// Negative counts become 0 and large ones become `limit`, so a mesh size read from a variable can
// be used as an index bound without further checks.
int cappedCount(int32_t value, int limit) { return std::clamp(value, 0, limit); }

// GridEffect ----------------------------------------------------------------------------

GridEffect::GridEffect() { exposeDrawMode(); }

void GridEffect::findTextureAndMode()
{
    // The mode is read before the texture is looked up, so both are current when createResources
    // goes on to size the mesh.
    readDrawMode();
    texture = textureNamedBy(textureVar_);
}

template <class Geometry>
void GridEffect::drawInUnitSquare(Rend::Renderer& renderer, float time, bool cullingOff, Geometry geometry)
{
    // The colour is read at the draw's time and set before the geometry runs. The geometry also
    // receives it, so callers that change the GL colour, such as the Blocks outline, can restore
    // it per primitive.
    Core::Vector4Value color(0, 0, 0, 1);
    colorVar_.evaluate(time, &color);
    Rend::UnitSquareOverlay overlay(cullingOff ? Rend::UnitSquareOverlay::FaceCulling::Off
                                               : Rend::UnitSquareOverlay::FaceCulling::Keep);
    // Texture unit 0 modulates the set colour, and GL_REPEAT wraps coordinates outside 0 to 1.
    // Several warps below produce such coordinates, for example type 8, which subtracts 0.5.
    Rend::TextureInput input(renderer, 0, texture.get());
    input.modulate(GL_REPEAT);
    Rend::ColorScope currentColor;
    drawWithMode(drawMode, [&] {
        glColor4f(color.x, color.y, color.z, color.w);
        geometry(color);
    });
}

// DiffusionEffect ---------------------------------------------------------------------

TexCoord diffusionTexCoord(int type, int n, int i, int j, float sx, float sy)
{
    // The divisor is at least 1, so a resolution of 1 does not divide by zero. `c` is the middle
    // grid index under integer division: for n = 16 the divisor is 15 and c is 8.
    const float fi = float(i), fj = float(j), fn = float(n);
    const float c = float(n / 2);
    const float divisor = float(std::max(n - 1, 1));
    float u = fi / divisor;
    float v = fj / divisor;
    // Warps that turn about the middle of the texture work on these.
    float uc = u - 0.5f, vc = v - 0.5f;
    switch (type) {
    case 1:
        // Types 1 and 2 only shift the coordinates. Type 1 moves every point by the same 0.01 x
        // scale. Type 2 moves each point in proportion to its index distance from the middle: at n
        // = 16 and i = 0, the shift in u is -0.008 x sx.
        return {u + 0.01f * sx, v + 0.01f * sy};
    case 2:
        return {u + sx * (fi - 0.5f * fn) * 0.001f, v + sy * (fj - 0.5f * fn) * 0.001f};
    case 3:
        return {u * sx * std::cos(kPi * float(i + j - n) / (fn / 0.32f)),
                v * sy * std::cos(kPi * float(i - j) / (fn / 0.16f))};
    case 4: {
        // `k` is 0 only when c is 0, that is for a resolution below 2. That case returns the plain
        // coordinates, so the divisions by `k` below never meet zero.
        const float k = c * kPi / 0.7853982f;
        if (k == 0)
            return {u, v};
        // This type shifts the coordinates outward from the middle first, recentres them, and then
        // applies a 2D turn-and-scale about (0.5, 0.5). The amount varies with i through `a` and
        // with j through `b`.
        u += 0.003f * (fi - 0.5f * fn);
        v += 0.003f * (fj - 0.5f * fn);
        uc = u - 0.5f;
        vc = v - 0.5f;
        const float a = std::cos(kPi * (fi - c) / k + 0.09817477f);
        const float b = std::sin(kPi * (fj - c) / k + 0.09817477f);
        return {(a * uc - b * vc) * sx + 0.5f, (a * vc + b * uc) * sy + 0.5f};
    }
    case 5: {
        // The angle grows with each point's index distance from the middle point, so points
        // further out are turned further about (0.5, 0.5). At the middle point d is 0, which
        // leaves the point unchanged.
        const float d = std::sqrt((fi - c) * (fi - c) + (fj - c) * (fj - c));
        const float alpha = sx * d * kPi / 64, beta = sy * d * kPi / 64;
        return {std::cos(alpha) * uc - std::sin(beta) * vc + 0.5f, std::sin(beta) * uc + std::cos(alpha) * vc + 0.5f};
    }
    case 6: {
        const float k = 1.1170107f / fn;
        return {std::cos(k * float(i + j - n)) * sx * uc + 0.5f, cube(std::cos(k * (fj - c))) * sy * vc + 0.5f};
    }
    case 7: {
        const float k = 1.1170107f / fn;
        return {std::cos(sx * k * (fi - c)) * uc + 0.5f, std::cos(k * (fj - c) * sy) * vc + 0.5f};
    }
    case 8: {
        const float w = (16 / fn) * 0.03225f;
        const float d = std::sqrt((fi - c) * (fi - c) + (fj - c) * (fj - c));
        const float o = d * kPi / (2 * fn * fn);
        u = std::sin(o) * vc + std::cos(o) * uc + std::cos(fj - c) * w * sx;
        v = std::cos(o) * vc + std::sin(o) * uc + std::cos(fi - c) * w * sy;
        return {u - 0.5f, v - 0.5f};
    }
    case 9:
        return {uc + (std::sin(fi - c) * vc + std::cos(fj - c) * uc) * sx + 0.5f,
                vc + (std::cos(fj - c) * vc + std::sin(fi - c) * uc) * sy + 0.5f};
    case 10:
        return {uc + (std::sin(fj - c) * vc + std::cos(fi - c) * uc) * sx + 0.5f,
                vc + (std::sin(fj - c) * uc + std::cos(fi - c) * vc) * sy + 0.5f};
    // Type 0 and every unknown type give the unwarped mesh.
    default:
        return {u, v};
    }
}

DiffusionEffect::DiffusionEffect()
{
    using namespace Core;
    // Resolution and Type are constant and marked for rebuild. Only Color and Scale are meant to
    // change from frame to frame.
    resolutionVar_ = declareVariable<IntegerVariable>(*this, "Resolution", "mesh resolution", 16, kConstant | kRebuild);
    typeVar_ = declareVariable<IntegerVariable>(*this, "Type", "diffusion type", 0, kConstant | kRebuild);
    colorVar_ = declareVariable<Vector4Variable>(*this, "Color", "rgba color", Vector4Value(1, 1, 1, 1));
    scaleVar_ = declareVariable<Vector2Variable>(*this, "Scale", "scaling factors", Vector2Value(1, 1));
    textureVar_ = declareVariable<StringVariable>(*this, "Texture", "texture", std::string(), kConstant | kRebuild);
}

void DiffusionEffect::createResources()
{
    findTextureAndMode();
    Core::IntegerValue n(0);
    resolutionVar_.evaluate(0.0f, &n);
    // The grid is sized (resolution + 1)^2 and is left empty for a resolution of 0. An empty grid
    // makes both warp and draw return early.
    resolution = cappedCount(n.value, kMaxDiffusionResolution);
    texCoordGrid.assign(resolution > 0 ? size_t(resolution + 1) * size_t(resolution + 1) : 0, TexCoord());
}

void DiffusionEffect::destroyResources()
{
    // Swapping with an empty vector releases the storage, which clear would keep.
    std::vector<TexCoord>().swap(texCoordGrid);
}

void DiffusionEffect::warp(float time)
{
    // Type and scale are read at the draw's time, so the warp follows their animation. The grid is
    // rewritten whole on every draw and keeps nothing from the previous one.
    if (texCoordGrid.empty())
        return;
    Core::IntegerValue type(0);
    Core::Vector2Value scale(0, 0);
    typeVar_.evaluate(time, &type);
    scaleVar_.evaluate(time, &scale);
    TexCoord* point = texCoordGrid.data();
    // The fill runs i-major, which puts point (i, j) at i x (n + 1) + j. That is the index the
    // draw's `corner` reads.
    for (int i = 0; i <= resolution; ++i)
        for (int j = 0; j <= resolution; ++j, ++point)
            *point = diffusionTexCoord(type.value, resolution, i, j, scale.x, scale.y);
}

void DiffusionEffect::draw(Rend::Renderer* renderer, float time)
{
    // A resolution above zero is needed for `step`. The grid test also covers a draw that comes
    // after destroyResources.
    if (!texture || resolution <= 0 || texCoordGrid.empty())
        return;
    warp(time);
    const int n = resolution;
    const float step = 1.0f / float(n);
    drawInUnitSquare(*renderer, time, true, [&](const Core::Vector4Value&) {
        auto corner = [&](int i, int j) {
            const TexCoord& t = texCoordGrid[size_t(i) * size_t(n + 1) + size_t(j)];
            glTexCoord2f(t.u, t.v);
            // Here i runs along x and j along y, matching the warp's u and v.
            glVertex2f(float(i) * step, float(j) * step);
        };
        glBegin(GL_QUADS);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                corner(i, j);
                corner(i + 1, j);
                corner(i + 1, j + 1);
                corner(i, j + 1);
            }
        glEnd();
    });
}

// DistortEffect -----------------------------------------------------------------------

DistortEffect::DistortEffect()
{
    using namespace Core;
    rowsVar_ = declareVariable<IntegerVariable>(*this, "Rows", "mesh resolution", 32, kConstant | kRebuild);
    colsVar_ = declareVariable<IntegerVariable>(*this, "Cols", "mesh resolution", 24, kConstant | kRebuild);
    colorVar_ = declareVariable<Vector4Variable>(*this, "Color", "RGBA Color", Vector4Value(1, 1, 1, 1));
    textureVar_ = declareVariable<StringVariable>(*this, "Texture", "texture", std::string(), kConstant | kRebuild);
    // Distort and Frequency are not constant, so the jitter's strength and rate can change while
    // the effect runs.
    distortVar_ = declareVariable<FloatVariable>(*this, "Distort", "distortion", 0.0f, kRebuild);
    frequencyVar_ = declareVariable<FloatVariable>(*this, "Frequency", "frequency", 10.0f, kRebuild);
}

void DistortEffect::createResources()
{
    findTextureAndMode();
    Core::IntegerValue rowCount(0), columnCount(0);
    rowsVar_.evaluate(0.0f, &rowCount);
    colsVar_.evaluate(0.0f, &columnCount);
    rows = cappedCount(rowCount.value, kMaxGridLines);
    cols = cappedCount(columnCount.value, kMaxGridLines);
    positions.clear();
    texCoords.clear();
    if (rows == 0 || cols == 0)
        return;
    regularGrid(positions, rows, cols);
    // The texture coordinates start equal to the positions. Until the first jitter, or with
    // Distort at 0, the picture is drawn undistorted.
    texCoords = positions;
}

void DistortEffect::update(float time)
{
    if (!texture || texCoords.empty())
        return;
    Core::FloatValue frequency(0), distort(0);
    frequencyVar_.evaluate(time, &frequency);
    distortVar_.evaluate(time, &distort);
    // A frequency of 10 re-jitters once the time has moved more than 0.1 s from the last jitter. A
    // frequency of 0 waits 9999 s. A negative frequency gives a negative threshold, which any
    // finite time passes, so the mesh then jitters on every call.
    const float threshold = frequency.value == 0 ? 9999.0f : 1.0f / frequency.value;
    // The absolute value also lets a jump backwards in time trigger a jitter. The negated test
    // makes a NaN time return without jittering.
    if (!(std::fabs(time - lastJitterTime) > threshold))
        return;
    // One random number sets the amplitude for this jitter. Each point is then moved from its
    // regular place by up to `a` in u and in v.
    const float a = Core::rand01() * distort.value * 0.5f;
    lastJitterTime = time;
    TexCoord* point = texCoords.data();
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= cols; ++c, ++point) {
            // u draws first, then v: a seed replays the same jitter.
            point->u = Core::rand01() * 2 * a - a + float(c) / float(cols);
            point->v = Core::rand01() * 2 * a - a + float(r) / float(rows);
        }
}

void DistortEffect::draw(Rend::Renderer* renderer, float time)
{
    if (!texture || positions.empty())
        return;
    // The positions stay regular and only the texture coordinates move, so the jitter shifts the
    // picture within fixed quads.
    const size_t stride = size_t(cols + 1);
    drawInUnitSquare(*renderer, time, false, [&](const Core::Vector4Value&) {
        auto corner = [&](int r, int c) {
            const size_t index = size_t(r) * stride + size_t(c);
            glTexCoord2f(texCoords[index].u, texCoords[index].v);
            glVertex2f(positions[index].u, positions[index].v);
        };
        glBegin(GL_QUADS);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                corner(r, c);
                corner(r + 1, c);
                corner(r + 1, c + 1);
                corner(r, c + 1);
            }
        glEnd();
    });
}

// DeformerEffect ----------------------------------------------------------------------

DeformerEffect::DeformerEffect()
{
    using namespace Core;
    textureVar_ = declareVariable<StringVariable>(*this, "Texture", "texture", std::string(), kConstant | kRebuild);
    colorVar_ = declareVariable<Vector4Variable>(*this, "Color", "RGBA Color", Vector4Value(1, 1, 1, 1));
    positionVar_ = declareVariable<Vector2Variable>(*this, "Position", "position", Vector2Value(0.5f, 0.5f), kRebuild);
    pressureVar_ = declareVariable<FloatVariable>(*this, "Pressure", "pressure (per second)", 1.0f, kRebuild);
    // A Duration below 0.001, the default included, makes a stamp last until the effect's end.
    // Operator 0, the default, makes stamps with zero offsets.
    durationVar_ = declareVariable<FloatVariable>(*this, "Duration", "duration (in seconds)", -1.0f, kRebuild);
    randomnessVar_ = declareVariable<FloatVariable>(*this, "Randomness", "Randomness", 0.0f, kConstant | kRebuild);
    radiusVar_ = declareVariable<FloatVariable>(*this, "Radius", "radius", 1.0f, kRebuild);
    segmentsVar_ = declareVariable<FloatVariable>(*this, "Segments", "segments (per second)", 16.0f, kConstant | kRebuild);
    rowsVar_ = declareVariable<IntegerVariable>(*this, "Rows", "mesh resolution", 24, kConstant | kRebuild);
    colsVar_ = declareVariable<IntegerVariable>(*this, "Cols", "mesh resolution", 32, kConstant | kRebuild);
    operatorVar_ = declareVariable<IntegerVariable>(*this, "Operator", "deformer operation", 0, kRebuild);
}

void DeformerEffect::createResources()
{
    findTextureAndMode();
    Core::IntegerValue rowCount(0), columnCount(0);
    Core::FloatValue segments(0);
    rowsVar_.evaluate(0.0f, &rowCount);
    colsVar_.evaluate(0.0f, &columnCount);
    segmentsVar_.evaluate(0.0f, &segments);
    rows = cappedCount(rowCount.value, kMaxGridLines);
    cols = cappedCount(columnCount.value, kMaxGridLines);
    stamps.clear();
    texCoordGrid.clear();
    if (rows == 0 || cols == 0)
        return;
    regularGrid(texCoordGrid, rows, cols);

    // Stamps are spread evenly over the effect's span at Segments per second. With a span of 2 s
    // and Segments 16, 32 stamps are made, at start + 2k/32 seconds.
    const float span = endTime - startTime;
    const float wanted = span * segments.value;
    // Each stamp holds at most one offset per grid point. Dividing kMaxOffsets by the grid size
    // therefore bounds the offsets of all stamps together, as well as the stamp count.
    const int limit = std::min(kMaxStamps, kMaxOffsets / int(texCoordGrid.size()));
    // A NaN or a wanted count below 1 makes no stamps. Larger values are truncated and capped at
    // `limit`.
    const int count = !(wanted >= 1) ? 0 : wanted < float(limit) ? int(wanted) : limit;
    stamps.reserve(size_t(count));
    for (int k = 0; k < count; ++k)
        stamps.push_back(makeStamp(startTime + span * (float(k) / float(count))));
    // The update loop stops at the first stamp not yet started, so it depends on this order. The
    // order can be reversed only when span and Segments are both negative.
    std::stable_sort(stamps.begin(), stamps.end(),
                     [](const DeformerStamp& a, const DeformerStamp& b) { return a.stampTime < b.stampTime; });
}

DeformerStamp DeformerEffect::makeStamp(float time)
{
    Core::FloatValue radius(0), pressure(0), duration(0), randomness(0);
    Core::IntegerValue operation(0);
    Core::Vector2Value position(0, 0);
    radiusVar_.evaluate(time, &radius);
    pressureVar_.evaluate(time, &pressure);
    durationVar_.evaluate(time, &duration);
    // Randomness is constant, so it is read at time 0. Each stamp draws one random number, which
    // moves its duration by up to plus or minus that amount.
    randomnessVar_.evaluate(0.0f, &randomness);
    operatorVar_.evaluate(time, &operation);
    positionVar_.evaluate(time, &position);
    // The radius is floored at 0.001. This keeps `dist / r` finite, and the square it bounds is
    // never empty by construction.
    const float r = radius.value > 0.001f ? radius.value : 0.001f;
    const float p = pressure.value;
    // A stamp without a duration of its own acts until the effect ends.
    float d = duration.value < 0.001f ? endTime - time : duration.value;
    d += (2 * Core::rand01() - 1) * randomness.value;
    const float px = position.x, py = position.y;

    DeformerStamp stamp;
    stamp.stampTime = time;
    stamp.duration = d;
    // The stamp covers the grid lines of the square around its circle, clamped to the mesh. With
    // 32 columns, px = 0.5 and r = 0.25, firstColumn is 8 and the span is 16, so the stamp holds
    // 17 columns of offsets.
    stamp.firstColumn = gridLineAt((px - r) * float(cols), cols);
    stamp.firstRow = gridLineAt((py - r) * float(rows), rows);
    stamp.columnSpan = gridLineAt(float(cols) * (px + r), cols) - stamp.firstColumn;
    stamp.rowSpan = gridLineAt(float(rows) * (py + r), rows) - stamp.firstRow;
    const int w = stamp.columnSpan, h = stamp.rowSpan;
    // Offsets are stored row-major, (h + 1) x (w + 1), in the same order update walks them.
    stamp.offsets.resize(size_t(h + 1) * size_t(w + 1));
    TexCoord* offset = stamp.offsets.data();
    for (int i = 0; i <= h; ++i)
        for (int j = 0; j <= w; ++j, ++offset) {
            const float x = float(j + stamp.firstColumn) / float(cols);
            const float y = float(i + stamp.firstRow) / float(rows);
            const float dx = px - x, dy = py - y;
            // Points outside the circle are skipped and keep the value resize gave them.
            if (dx * dx + dy * dy > r * r)
                continue;
            const float dist = std::sqrt(dx * dx + dy * dy);
            float ox = 0, oy = 0;
            switch (operation.value) {
            case 1: // swirl
                // The vector from the point to the stamp's centre is turned by an angle of 2π
                // times its length, which swirls more the further out the point is.
                ox = std::cos(kTwoPi * dist) * dx + std::sin(kTwoPi * dist) * dy;
                oy = std::cos(kTwoPi * dist) * dy - std::sin(kTwoPi * dist) * dx;
                break;
            case 2: // push along the radius
                // The point's texture coordinate moves toward the stamp's centre.
                ox = dx;
                oy = dy;
                break;
            case 3:
                ox = std::sin(kTwoPi * float(j - w / 2) * dx * dist) * dx;
                oy = cube(std::cos(kTwoPi * float(i - h / 2) * dy * dist)) * dy;
                break;
            case 4: // swapped axes
                ox = dy;
                oy = dx;
                break;
            case 5: {
                const float g = dist / r;
                ox = std::cos(kTwoPi * float(j - w / 2) * dx * g) * dx;
                oy = std::sin(kTwoPi * float(i - h / 2) * dy * g) * dy;
                break;
            }
            case 6: {
                const float a = std::cos(kTwoPi * (dx + x)), b = std::sin(kTwoPi * (dy + y));
                ox = a * dx + b * dy;
                oy = a * dy + b * dx;
                break;
            }
            default: break;
            }
            // The weight is sin(1) x Pressure at the centre and falls to 0 at the rim, so a
            // stamp's edge joins the untouched grid without a step.
            const float weight = std::sin(1 - dist / r) * p;
            *offset = {ox * weight, oy * weight};
        }
    return stamp;
}

void DeformerEffect::destroyResources()
{
    std::vector<DeformerStamp>().swap(stamps);
    std::vector<TexCoord>().swap(texCoordGrid);
}

void DeformerEffect::update(float time)
{
    if (!texture)
        return;
    // A grid freed by destroyResources is rebuilt here on demand. If the mesh size is still zero,
    // nothing is done.
    if (texCoordGrid.empty())
        createResources();
    if (texCoordGrid.empty())
        return;
    // The grid is reset to regular on every call, so offsets do not pile up across frames. Only
    // stamps that overlap at this time add together.
    regularGrid(texCoordGrid, rows, cols);
    const size_t stride = size_t(cols + 1);
    // Stamps are by time: none after the first one not yet started.
    for (const DeformerStamp& stamp : stamps) {
        if (stamp.stampTime > time)
            break;
        if (!stamp.liveAt(time) || stamp.offsets.empty())
            continue;
        const TexCoord* offset = stamp.offsets.data();
        for (int i = 0; i <= stamp.rowSpan; ++i) {
            // Each stamp row starts at its first row and first column in the full grid. The
            // offsets pointer runs on across rows because the offsets are packed with no gaps.
            TexCoord* point = &texCoordGrid[size_t(stamp.firstRow + i) * stride + size_t(stamp.firstColumn)];
            for (int j = 0; j <= stamp.columnSpan; ++j, ++point, ++offset) {
                point->u += offset->u;
                point->v += offset->v;
            }
        }
    }
}

void DeformerEffect::draw(Rend::Renderer* renderer, float time)
{
    if (!texture || texCoordGrid.empty())
        return;
    const size_t stride = size_t(cols + 1);
    // Vertices stay on the regular mesh, with j along x and i along y, while the texture
    // coordinates carry the deformation.
    const float width = 1.0f / float(cols), height = 1.0f / float(rows);
    drawInUnitSquare(*renderer, time, true, [&](const Core::Vector4Value&) {
        auto corner = [&](int i, int j, float x, float y) {
            const TexCoord& t = texCoordGrid[size_t(i) * stride + size_t(j)];
            glTexCoord2f(t.u, t.v);
            glVertex2f(x, y);
        };
        glBegin(GL_QUADS);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j) {
                const float x = float(j) / float(cols), y = float(i) / float(rows);
                corner(i, j, x, y);
                corner(i, j + 1, x + width, y);
                corner(i + 1, j + 1, x + width, y + height);
                corner(i + 1, j, x, y + height);
            }
        glEnd();
    });
}

// BlocksEffect ------------------------------------------------------------------------

BlockPlace blockPlace(const Block& block, float closure, float px, float py)
{
    // The block moves along the unit vector from the centre point to the block's own centre. A
    // block exactly at that point has length 0 and does not move, though it still turns.
    float dx = block.x - px, dy = block.y - py;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length > 0) {
        dx /= length;
        dy /= length;
    }
    // With a block at (0.75, 0.5), the point at (0.5, 0.5), a distance of 1 and a closure of 0.1,
    // the block goes to (0.85, 0.5) and turns by 0.1 x its angle in degrees.
    const float flight = closure * block.distance;
    return {block.x + flight * dx, block.y + flight * dy, closure * block.angle};
}

BlocksEffect::BlocksEffect()
{
    using namespace Core;
    rowsVar_ = declareVariable<IntegerVariable>(*this, "Rows", "mesh resolution", 16, kConstant | kRebuild);
    colsVar_ = declareVariable<IntegerVariable>(*this, "Cols", "mesh resolution", 16, kConstant | kRebuild);
    positionVar_ = declareVariable<Vector2Variable>(*this, "Position", "position", Vector2Value(0.5f, 0.5f), kRebuild);
    distanceVar_ = declareVariable<FloatVariable>(*this, "Distance", "distance", 1.0f, kConstant | kRebuild);
    // Closure is neither constant nor marked for rebuild. It is read on every draw and moves the
    // blocks without redrawing their layout.
    closureVar_ = declareVariable<FloatVariable>(*this, "Closure", "closure", 0.1f);
    randomnessVar_ = declareVariable<FloatVariable>(*this, "Randomness", "closure", 0.1f, kConstant | kRebuild);
    angleVar_ = declareVariable<FloatVariable>(*this, "Angle", "angle", 360.0f, kConstant | kRebuild);
    colorVar_ = declareVariable<Vector4Variable>(*this, "Color", "RGBA Color", Vector4Value(1, 1, 1, 1));
    textureVar_ = declareVariable<StringVariable>(*this, "Texture", "texture", std::string(), kConstant | kRebuild);
    outlineVar_ = declareVariable<FloatVariable>(*this, "Outline", "polygon outline", 2.0f);
}

void BlocksEffect::createResources()
{
    findTextureAndMode();
    Core::IntegerValue rowCount(0), columnCount(0);
    Core::FloatValue distance(0), randomness(0), angle(0);
    rowsVar_.evaluate(0.0f, &rowCount);
    colsVar_.evaluate(0.0f, &columnCount);
    distanceVar_.evaluate(0.0f, &distance);
    randomnessVar_.evaluate(0.0f, &randomness);
    angleVar_.evaluate(0.0f, &angle);
    const int nr = cappedCount(rowCount.value, kMaxBlockLines);
    const int nc = cappedCount(columnCount.value, kMaxBlockLines);
    blocks.clear();
    if (nr == 0 || nc == 0)
        return;
    blocks.reserve(size_t(nr) * size_t(nc));
    const float cw = 1.0f / float(nc), ch = 1.0f / float(nr);
    // The half sizes are kept for the draw's corner offsets. With 16 columns, halfWidth is 1/32.
    halfWidth = 0.5f * cw;
    halfHeight = 0.5f * ch;
    const float q = randomness.value;
    for (int r = 0; r < nr; ++r)
        for (int c = 0; c < nc; ++c) {
            const float x = float(c) / float(nc), y = float(r) / float(nr);
            Block block;
            block.x = x + halfWidth;
            block.y = y + halfHeight;
            // The texture corners are listed in the same order as `corners` in draw: (+x, -y),
            // (-x, -y), (-x, +y), (+x, +y). Each tile therefore shows its own part of the picture,
            // upright.
            block.texCoords[0] = {x + cw, y};
            block.texCoords[1] = {x, y};
            block.texCoords[2] = {x, y + ch};
            block.texCoords[3] = {x + cw, y + ch};
            // Distance first, then angle: a seed replays the same tiles.
            block.distance = (Core::rand01() * q + 1) * distance.value;
            block.angle = Core::rand01() * angle.value * (1 - q);
            blocks.push_back(block);
        }
}

void BlocksEffect::draw(Rend::Renderer* renderer, float time)
{
    if (!texture || blocks.empty())
        return;
    Core::FloatValue closure(0), outline(0);
    Core::Vector2Value position(0, 0);
    closureVar_.evaluate(time, &closure);
    outlineVar_.evaluate(time, &outline);
    positionVar_.evaluate(time, &position);
    // Negative outlines count as 0, and only widths above 0.5 draw a line loop.
    const float lineWidth = std::max(outline.value, 0.0f);
    const bool outlined = lineWidth > 0.5f;
    const float corners[4][2] = {{halfWidth, -halfHeight}, {-halfWidth, -halfHeight}, {-halfWidth, halfHeight},
                                 {halfWidth, halfHeight}};

    Rend::LineScope lines(lineWidth, true);
    Rend::NormalScope currentNormal;
    drawInUnitSquare(*renderer, time, true, [&](const Core::Vector4Value& color) {
        for (const Block& block : blocks) {
            const BlockPlace place = blockPlace(block, closure.value, position.x, position.y);
            // Each block gets its own matrix, so the translations and rotations do not add up
            // across blocks.
            glPushMatrix();
            glTranslatef(place.x, place.y, 0);
            glRotatef(place.degrees, 0, 0, 1);
            glColor4f(color.x, color.y, color.z, color.w);
            glNormal3f(0, 0, 1);
            glBegin(GL_QUADS);
            for (int k = 0; k < 4; ++k) {
                glTexCoord2f(block.texCoords[k].u, block.texCoords[k].v);
                glVertex2f(corners[k][0], corners[k][1]);
            }
            glEnd();
            if (outlined) {
                // The outline is white with the block's alpha. The fill colour is set again at the
                // next block, before that block's quad.
                glColor4f(1, 1, 1, color.w);
                glBegin(GL_LINE_LOOP);
                for (int k = 0; k < 4; ++k) {
                    glTexCoord2f(block.texCoords[k].u, block.texCoords[k].v);
                    glVertex2f(corners[k][0], corners[k][1]);
                }
                glEnd();
            }
            glPopMatrix();
        }
    });
}

} // namespace EFX
