#pragma once
#include "anim/VariableHandle.h"
#include "core/CreatorRegistry.h"
#include "math/Vector3.h"
#include "sg/Mesh.h"
#include "sg/MeshController.h"
#include <vector>

namespace SG {

// A stateless mesh deformer. Each frame it evaluates its variables and, when
// they ask for a change, moves every vertex of its model's mesh, then
// recomputes the face planes and vertex normals. It works only on a model
// that puts its rest pose back before the controllers run, so several
// deformers on one model compose on the same frame's positions and nothing
// piles up between frames. Only positions are written.
class Deformer : public MeshController {
public:
    using MeshController::MeshController;
    void update(float time) final;

protected:
    // Evaluates the variables at `time`; false when they ask for no change,
    // in which case no vertex is touched and no normal recomputed.
    virtual bool evaluateAt(float time) = 0;
    virtual void deform(std::vector<MeshVertex>& vertices, float time) = 0;
};

// Wraps the mesh along an axis onto a circle: a segment of length "Radius"
// along the axis turns by "Angle"; "Direction" turns the bending plane.
class BendController : public Deformer {
public:
    BendController();

protected:
    bool evaluateAt(float time) override;
    void deform(std::vector<MeshVertex>& vertices, float time) override;

private:
    Math::Vector3 centre_;
    float rho_ = 0.0f;         // radius of the circle the axis is bent onto
    float orientation_[9] = {}; // rows of the frame the bend is computed in

protected:
    Core::VariableHandle<Core::IntegerValue> axisVar_;
    Core::VariableHandle<Core::Vector3Value> centerVar_;
    Core::VariableHandle<Core::FloatValue> radiusVar_;
    Core::VariableHandle<Core::FloatValue> angleVar_;
    Core::VariableHandle<Core::FloatValue> directionVar_;
};

// Turns each vertex about the axis by an angle growing along the axis:
// "Angle" for every "Radius" of height.
class TwistController : public Deformer {
public:
    TwistController();

protected:
    bool evaluateAt(float time) override;
    void deform(std::vector<MeshVertex>& vertices, float time) override;

private:
    Math::Vector3 centre_;
    int axis_ = 1;
    float anglePerUnit_ = 0.0f;

protected:
    Core::VariableHandle<Core::IntegerValue> axisVar_;
    Core::VariableHandle<Core::Vector3Value> centerVar_;
    Core::VariableHandle<Core::FloatValue> radiusVar_;
    Core::VariableHandle<Core::FloatValue> angleVar_;
};

// Scales the two cross coordinates by a factor growing along the axis.
class Taper1DController : public Deformer {
public:
    Taper1DController();

protected:
    bool evaluateAt(float time) override;
    void deform(std::vector<MeshVertex>& vertices, float time) override;

private:
    Math::Vector3 centre_;
    int axis_ = 1;
    float radius_ = 0.0f;
    float factor_ = 0.0f;

protected:
    Core::VariableHandle<Core::IntegerValue> axisVar_;
    Core::VariableHandle<Core::Vector3Value> centerVar_;
    Core::VariableHandle<Core::FloatValue> radiusVar_;
    Core::VariableHandle<Core::FloatValue> factorVar_;
};

// The taper with its own factor for each cross coordinate.
class Taper2DController : public Deformer {
public:
    Taper2DController();

protected:
    bool evaluateAt(float time) override;
    void deform(std::vector<MeshVertex>& vertices, float time) override;

private:
    Math::Vector3 centre_;
    int axis_ = 1;
    float radius_ = 0.0f;
    float factorA_ = 0.0f;
    float factorB_ = 0.0f;

protected:
    Core::VariableHandle<Core::IntegerValue> axisVar_;
    Core::VariableHandle<Core::Vector3Value> centerVar_;
    Core::VariableHandle<Core::FloatValue> radiusVar_;
    Core::VariableHandle<Core::FloatValue> factorAVar_;
    Core::VariableHandle<Core::FloatValue> factorBVar_;
};

// Pulls the vertices near the centre along "Direction", most at the centre.
class Pole1DController : public Deformer {
public:
    Pole1DController();

protected:
    bool evaluateAt(float time) override;
    void deform(std::vector<MeshVertex>& vertices, float time) override;

private:
    Math::Vector3 centre_;
    Math::Vector3 push_; // Factor * Direction
    float radius_ = 0.0f;

protected:
    Core::VariableHandle<Core::Vector3Value> centerVar_;
    Core::VariableHandle<Core::Vector3Value> directionVar_;
    Core::VariableHandle<Core::FloatValue> radiusVar_;
    Core::VariableHandle<Core::FloatValue> factorVar_;
};

// The pole pulling along the unit "Direction" by "FactorA" and away from
// the centre by "FactorB".
class Pole2DController : public Deformer {
public:
    Pole2DController();

protected:
    bool evaluateAt(float time) override;
    void deform(std::vector<MeshVertex>& vertices, float time) override;

private:
    Math::Vector3 centre_;
    Math::Vector3 pull_; // FactorA * normalised Direction
    float radius_ = 0.0f;
    float factorB_ = 0.0f;

protected:
    Core::VariableHandle<Core::Vector3Value> centerVar_;
    Core::VariableHandle<Core::Vector3Value> directionVar_;
    Core::VariableHandle<Core::FloatValue> radiusVar_;
    Core::VariableHandle<Core::FloatValue> factorAVar_;
    Core::VariableHandle<Core::FloatValue> factorBVar_;
};

// Swirls the vertices within "Radius" of the centre about an axis, the
// most near the centre.
class VortexController : public Deformer {
public:
    VortexController();

protected:
    bool evaluateAt(float time) override;
    void deform(std::vector<MeshVertex>& vertices, float time) override;

private:
    Math::Vector3 centre_;
    int axis_ = 1;
    float radius_ = 0.0f;
    float angle_ = 0.0f;

protected:
    Core::VariableHandle<Core::IntegerValue> axisVar_;
    Core::VariableHandle<Core::FloatValue> radiusVar_;
    Core::VariableHandle<Core::FloatValue> angleVar_;
    Core::VariableHandle<Core::Vector3Value> centerVar_;
};

// A sine wave travelling along an axis, displacing along fixed directions
// or away from the centre, optionally fading out towards "Range".
class WaveController : public Deformer {
public:
    WaveController();

protected:
    bool evaluateAt(float time) override;
    void deform(std::vector<MeshVertex>& vertices, float time) override;

private:
    Math::Vector3 centre_;
    int axis_ = 1;
    int mode_ = 6;
    float waveNumber_ = 0.0f;
    float amplitude_ = 0.0f;
    float phase_ = 0.0f;
    float range_ = 0.0f;

protected:
    Core::VariableHandle<Core::IntegerValue> axisVar_;
    Core::VariableHandle<Core::IntegerValue> displaceVar_;
    Core::VariableHandle<Core::FloatValue> amplitudeVar_;
    Core::VariableHandle<Core::FloatValue> wavelengthVar_;
    Core::VariableHandle<Core::FloatValue> phaseVar_;
    Core::VariableHandle<Core::FloatValue> rangeVar_;
    Core::VariableHandle<Core::Vector3Value> centerVar_;
};

// Rings spreading from the centre, displacing along an axis, with an
// amplitude that changes from along the axis to across it and decays.
class SinWaveController : public Deformer {
public:
    SinWaveController();

protected:
    bool evaluateAt(float time) override;
    void deform(std::vector<MeshVertex>& vertices, float time) override;

private:
    Math::Vector3 centre_;
    int axis_ = 1;
    float amplitude1_ = 0.0f;
    float amplitude2_ = 0.0f;
    float wavelength_ = 0.0f; // w: 1 / "Wave", never 0
    float phase_ = 0.0f;
    float decay_ = 0.0f;
    float flex_ = 0.0f;

protected:
    Core::VariableHandle<Core::IntegerValue> axisVar_;
    Core::VariableHandle<Core::FloatValue> amplitude1Var_;
    Core::VariableHandle<Core::FloatValue> amplitude2Var_;
    Core::VariableHandle<Core::FloatValue> waveVar_;
    Core::VariableHandle<Core::FloatValue> phaseVar_;
    Core::VariableHandle<Core::FloatValue> decayVar_;
    Core::VariableHandle<Core::FloatValue> flexVar_;
    Core::VariableHandle<Core::Vector3Value> centerVar_;
};

// Rings spreading from the centre, displacing along the vertex normals.
class SinNormalController : public Deformer {
public:
    SinNormalController();

protected:
    bool evaluateAt(float time) override;
    void deform(std::vector<MeshVertex>& vertices, float time) override;

private:
    Math::Vector3 centre_;
    int mode_ = 0;
    float amplitude_ = 0.0f;
    float waveNumber_ = 0.0f;
    float phase_ = 0.0f;
    float range_ = 0.0f;

protected:
    Core::VariableHandle<Core::Vector3Value> centerVar_;
    Core::VariableHandle<Core::IntegerValue> axisVar_;
    Core::VariableHandle<Core::FloatValue> amplitudeVar_;
    Core::VariableHandle<Core::FloatValue> wavelengthVar_;
    Core::VariableHandle<Core::FloatValue> phaseVar_;
    Core::VariableHandle<Core::FloatValue> rangeVar_;
};

// Displaces the vertices by gradient noise of their position, along the
// axes or along their normals.
class PerlinController : public Deformer {
public:
    // Turbulence adds one octave per halving of "Frequency": beyond this
    // the octaves add nothing visible, and an infinite frequency would
    // sample the noise at overflowing coordinates.
    static constexpr float kMaxFrequency = 4096.0f;

    PerlinController();

protected:
    bool evaluateAt(float time) override;
    void deform(std::vector<MeshVertex>& vertices, float time) override;

private:
    Math::Vector3 offset_;
    Math::Vector3 scale_;
    int axis_ = 1;
    int type_ = 0;
    int flags_ = 0;
    float frequency_ = 0.0f;

protected:
    Core::VariableHandle<Core::IntegerValue> axisVar_;
    Core::VariableHandle<Core::IntegerValue> displaceVar_;
    Core::VariableHandle<Core::IntegerValue> typeVar_;
    Core::VariableHandle<Core::FloatValue> frequencyVar_;
    Core::VariableHandle<Core::Vector3Value> offsetVar_;
    Core::VariableHandle<Core::Vector3Value> scaleVar_;
};

// Melts the mesh inside the box Center ± Size down (or up) the melt axis,
// the points near the axis flowing furthest, and bulges it sideways.
class MeltController : public Deformer {
public:
    MeltController();

protected:
    bool evaluateAt(float time) override;
    void deform(std::vector<MeshVertex>& vertices, float time) override;

private:
    Math::Vector3 centre_;
    Math::Vector3 size_;
    int meltAxis_ = 1;
    int crossAxis1_ = 0;
    int crossAxis2_ = 2;
    bool negative_ = false;
    float largestSize_ = 0.0f;
    float visibility_ = 0.0f;
    float bulge_ = 0.0f;
    float bulgeRate_ = 0.0f; // "YBR"
    float floor_ = 0.0f;     // "ZBR"

protected:
    Core::VariableHandle<Core::IntegerValue> axisVar_;
    Core::VariableHandle<Core::IntegerValue> negAxisVar_;
    Core::VariableHandle<Core::FloatValue> visValueVar_;
    Core::VariableHandle<Core::FloatValue> bulgeVar_;
    Core::VariableHandle<Core::FloatValue> yBRVar_;
    Core::VariableHandle<Core::FloatValue> zBRVar_;
    Core::VariableHandle<Core::Vector3Value> centerVar_;
    Core::VariableHandle<Core::Vector3Value> sizeVar_;
};

ZORVO_CREATOR(BendController);
ZORVO_CREATOR(TwistController);
ZORVO_CREATOR(Taper1DController);
ZORVO_CREATOR(Taper2DController);
ZORVO_CREATOR(Pole1DController);
ZORVO_CREATOR(Pole2DController);
ZORVO_CREATOR(VortexController);
ZORVO_CREATOR(WaveController);
ZORVO_CREATOR(SinWaveController);
ZORVO_CREATOR(SinNormalController);
ZORVO_CREATOR(PerlinController);
ZORVO_CREATOR(MeltController);

} // namespace SG
