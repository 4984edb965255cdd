#pragma once
#include "anim/VariableHandle.h"
#include "core/CreatorRegistry.h"
#include "efx/Effect.h"
#include "rend/Texture.h"
#include <cstdint>
#include <vector>

// Four effects that show one texture over the whole unit square (y down)
// through a regular mesh and move where on the texture the mesh samples:
// closed-form swirls (diffusion), random jitter (distort), timed brush
// stamps (deformer) and flying tiles (blocks). None of them draws without
// its texture.
namespace EFX {

// The largest meshes the effects build; larger counts from a show are cut
// to these. A diffusion mesh is recomputed with trigonometry every frame,
// a distort or deformer mesh is drawn every frame, and every tile of the
// blocks effect is drawn with its own matrix.
constexpr int kMaxDiffusionResolution = 512;
constexpr int kMaxGridLines = 512; // rows or columns of distort and deformer
constexpr int kMaxBlockLines = 256;

// A count read from an integer variable, cut to 0..limit.
int cappedCount(int32_t value, int limit);

struct TexCoord {
    float u = 0;
    float v = 0;
};

// The base of the four: the texture found under "Texture" and the drawing
// of a mesh over the unit square with that texture repeated.
class GridEffect : public Effect {
public:
    Ref<Rend::Texture> texture;

protected:
    GridEffect();
    // Reads the drawing mode and finds "Texture" (an unknown name keeps the
    // texture found before).
    void findTextureAndMode();
    // The unit square with the texture on unit 0 (repeat, modulate), face
    // culling off when asked, and `geometry` drawn in "Color" at `time`
    // through the drawing mode. Everything is put back afterwards.
    template <class Geometry>
    void drawInUnitSquare(Rend::Renderer& renderer, float time, bool cullingOff, Geometry geometry);

    // Declared by each grid effect with its own default.
    Core::VariableHandle<Core::Vector4Value> colorVar_;
    Core::VariableHandle<Core::StringValue> textureVar_;
};

// The texture coordinate of diffusion mesh point (i, j) of an n x n mesh
// under warp `type` (1..10; any other leaves the start values i / (n - 1),
// j / (n - 1)) with scaling (sx, sy). n - 1 is taken as at least 1, and a
// warp whose step would divide by 0 (type 4 on a mesh of 1) leaves the
// point unwarped.
TexCoord diffusionTexCoord(int type, int n, int i, int j, float sx, float sy);

// A square mesh of "Resolution" cells a side whose texture coordinates are
// recomputed every frame by one of ten warps ("Type"), nothing carried
// over from the frame before.
class DiffusionEffect : public GridEffect {
public:
    DiffusionEffect();
    void createResources() override;
    void destroyResources() override;
    void draw(Rend::Renderer* renderer, float time) override;

    // The texture coordinates for `time` ("Type" and "Scale" then), as the
    // drawing recomputes them.
    void warp(float time);

    int resolution = 0;
    // (n + 1) x (n + 1) points, [i][j] at i * (n + 1) + j, i the column.
    std::vector<TexCoord> texCoordGrid;

protected:
    Core::VariableHandle<Core::IntegerValue> resolutionVar_;
    Core::VariableHandle<Core::IntegerValue> typeVar_;
    Core::VariableHandle<Core::Vector2Value> scaleVar_;
};

// A mesh of "Rows" x "Cols" cells whose texture coordinates are jittered
// afresh by up to "Distort" / 2, "Frequency" times a second.
class DistortEffect : public GridEffect {
public:
    DistortEffect();
    void createResources() override;
    void destroyResources() override {}
    void update(float time) override;
    void draw(Rend::Renderer* renderer, float time) override;

    int rows = 0;
    int cols = 0;
    // (rows + 1) x (cols + 1) points, (r, c) at r * (cols + 1) + c.
    std::vector<TexCoord> positions;
    std::vector<TexCoord> texCoords;
    float lastJitterTime = 0;

protected:
    Core::VariableHandle<Core::IntegerValue> rowsVar_;
    Core::VariableHandle<Core::IntegerValue> colsVar_;
    Core::VariableHandle<Core::FloatValue> distortVar_;
    Core::VariableHandle<Core::FloatValue> frequencyVar_;
};

// The displacements one stamp of the deformer's brush adds to the mesh
// points it covers while it lives.
struct DeformerStamp {
    float stampTime = 0;
    float duration = 0;
    int firstColumn = 0;
    int firstRow = 0;
    int rowSpan = 0;    // rows firstRow .. firstRow + rowSpan
    int columnSpan = 0; // columns firstColumn .. firstColumn + columnSpan
    std::vector<TexCoord> offsets; // (rowSpan + 1) x (columnSpan + 1), row-major

    // stampTime <= time <= stampTime + duration.
    bool liveAt(float time) const { return stampTime <= time && time <= stampTime + duration; }
};

// A brush ("Position", "Radius", "Operator", "Pressure") moved over the
// effect's span leaves "Segments" stamps a second, computed once; every
// frame the live stamps are summed onto a "Rows" x "Cols" mesh.
class DeformerEffect : public GridEffect {
public:
    // At most this many stamps, and no more than would fit
    // kMaxDeformerOffsets displacements were each to cover the whole mesh:
    // a frame adds up every live stamp. Beyond it the stamps are spread
    // over the span at that count.
    static constexpr int kMaxStamps = 4096;
    static constexpr int kMaxOffsets = 1 << 23;

    DeformerEffect();
    void createResources() override;
    void destroyResources() override;
    // The mesh undeformed, plus every stamp live at `time`.
    void update(float time) override;
    void draw(Rend::Renderer* renderer, float time) override;

    int rows = 0;
    int cols = 0;
    // (rows + 1) x (cols + 1) points, (r, c) at r * (cols + 1) + c.
    std::vector<TexCoord> texCoordGrid;
    std::vector<DeformerStamp> stamps; // by stampTime

private:
    DeformerStamp makeStamp(float time);

protected:
    Core::VariableHandle<Core::Vector2Value> positionVar_;
    Core::VariableHandle<Core::FloatValue> pressureVar_;
    Core::VariableHandle<Core::FloatValue> durationVar_;
    Core::VariableHandle<Core::FloatValue> randomnessVar_;
    Core::VariableHandle<Core::FloatValue> radiusVar_;
    Core::VariableHandle<Core::FloatValue> segmentsVar_;
    Core::VariableHandle<Core::IntegerValue> rowsVar_;
    Core::VariableHandle<Core::IntegerValue> colsVar_;
    Core::VariableHandle<Core::IntegerValue> operatorVar_;
};

// One tile of the blocks effect.
struct Block {
    float x = 0, y = 0;      // centre
    TexCoord texCoords[4];   // corners in drawing order
    float angle = 0;         // degrees at "Closure" 1
    float distance = 0;      // flight at "Closure" 1
};

// Where a tile is at closure k with the burst centred on (px, py): its
// centre moved k x distance away from that point (a tile centred on it
// stays), turned by k x angle degrees.
struct BlockPlace {
    float x, y, degrees;
};
BlockPlace blockPlace(const Block& block, float closure, float px, float py);

// The picture cut into "Rows" x "Cols" tiles that fly apart from
// "Position" and turn as "Closure" goes from 0 to 1, outlined when
// "Outline" is above 0.5.
class BlocksEffect : public GridEffect {
public:
    BlocksEffect();
    void createResources() override;
    void destroyResources() override {}
    void draw(Rend::Renderer* renderer, float time) override;

    float halfWidth = 0;
    float halfHeight = 0;
    std::vector<Block> blocks; // row by row, left to right

protected:
    Core::VariableHandle<Core::IntegerValue> rowsVar_;
    Core::VariableHandle<Core::IntegerValue> colsVar_;
    Core::VariableHandle<Core::Vector2Value> positionVar_;
    Core::VariableHandle<Core::FloatValue> distanceVar_;
    Core::VariableHandle<Core::FloatValue> closureVar_;
    Core::VariableHandle<Core::FloatValue> randomnessVar_;
    Core::VariableHandle<Core::FloatValue> angleVar_;
    Core::VariableHandle<Core::FloatValue> outlineVar_;
};

ZORVO_CREATOR(DiffusionEffect);
ZORVO_CREATOR(DistortEffect);
ZORVO_CREATOR(DeformerEffect);
ZORVO_CREATOR(BlocksEffect);

} // namespace EFX
