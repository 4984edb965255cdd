#pragma once
#include "anim/VariableHandle.h"
#include "core/CreatorRegistry.h"
#include "efx/Effect.h"
#include "rend/Texture.h"
#include <cstdint>
#include <vector>

namespace EFX {

// One vertex of the tube, laid out as the vertex arrays read it.
struct TunnelVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
    float r, g, b, a;
};
static_assert(sizeof(TunnelVertex) == 48, "the vertex arrays' stride");

// The most rings ("Rows") and columns ("Cols") a tube is built with; larger
// counts are cut to these. 1024 x 1024 vertices are 48 MB.
constexpr int kMaxTunnelRings = 1024;
constexpr int kMaxTunnelColumns = 1024;

// A flight through a textured tube: "Rows" rings of "Cols" vertices around
// the z axis, radius 10, reaching along "Length". The update pass ripples
// the walls with travelling sine waves and winds the tube; the drawing
// looks down +z from "Position" and "Z Position" in a 45-degree
// perspective, turned by "Rotation" degrees about y.
class TunnelEffect : public Effect {
public:
    TunnelEffect();

    // Reads the drawing mode, finds "Texture" (an unknown name keeps the
    // texture found before) and, with a texture, builds the tube anew.
    void createResources() override;
    void destroyResources() override;
    // Reshapes every vertex from the time alone; allocates nothing.
    void update(float time) override;
    void draw(Rend::Renderer* renderer, float time) override;

    Ref<Rend::Texture> texture;
    float tunnelParams[6] = {};
    std::vector<TunnelVertex> tubeVertices; // ring j, column i at j * columns + i
    std::vector<uint32_t> tubeIndices;      // four per quad

private:
    void buildTube(int rings, int columns, float length);

    // The counts the tube was built with.
    int rings_ = 0;
    int columns_ = 0;
    // What the update computes once per column and once per ring, kept
    // between frames so that the update allocates nothing.
    struct ColumnTerms {
        float angle; // theta
        float sinAngle, cosAngle;
        float sinLinear, cosLinear; // of J
    };
    struct RingTerms {
        float offset; // "Param 4" x speed + j / rings
        float sinTwist, cosTwist;
        float sinWave, cosWave; // of K
    };
    std::vector<ColumnTerms> columnTerms_;
    std::vector<RingTerms> ringTerms_;

protected:
    Core::VariableHandle<Core::StringValue> textureVar_;
    Core::VariableHandle<Core::IntegerValue> rowsVar_;
    Core::VariableHandle<Core::IntegerValue> colsVar_;
    Core::VariableHandle<Core::FloatValue> lengthVar_;
    Core::VariableHandle<Core::Vector2Value> positionVar_;
    Core::VariableHandle<Core::FloatValue> zPositionVar_;
    Core::VariableHandle<Core::FloatValue> rotationVar_;
    Core::VariableHandle<Core::FloatValue> speedVar_;
    Core::VariableHandle<Core::FloatValue> frequencyXVar_;
    Core::VariableHandle<Core::FloatValue> frequencyYVar_;
    Core::VariableHandle<Core::FloatValue> linearAmplitudeVar_;
    Core::VariableHandle<Core::FloatValue> linearSpeedVar_;
    Core::VariableHandle<Core::FloatValue> circularAmplitudeVar_;
    Core::VariableHandle<Core::FloatValue> circularFrequencyVar_;
    Core::VariableHandle<Core::FloatValue> circularSpeedVar_;
    Core::VariableHandle<Core::FloatValue> paramVars_[6];
};

ZORVO_CREATOR(TunnelEffect);

} // namespace EFX
