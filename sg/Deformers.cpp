/*
 * Deformer controllers that reshape a node's mesh every frame. Deformer::update takes the mesh
 * from restoredMesh() and asks evaluateAt to read the animated variables at the frame time into
 * cached members. If that returns true, it calls deform on the vertex list, then recomputes face
 * planes and vertex normals. Most deform methods change vertex offsets from a centre through
 * moveOffsets, with a lambda holding copies of the cached values. A false evaluateAt skips the
 * deformation and the recomputation, leaving the mesh as restoredMesh returned it.
 */
#include "sg/Deformers.h"
#include "anim/DeclareVariable.h"
#include "math/Matrix4.h"
#include "math/Perlin.h"
#include <algorithm>
#include <cmath>

namespace SG {

using Core::declareVariable;
using Core::FloatVariable;
using Core::IntegerVariable;
using Core::kConstant;
using Core::Vector3Value;
using Core::Vector3Variable;

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 2.0f * kPi;

// Index 0, 1 or 2 picks x, y or z, so a lambda can read or write a coordinate chosen at run time.
float& component(Math::Vector3& v, int axis) { return v.data()[axis]; }
float component(const Math::Vector3& v, int axis) { return v.data()[axis]; }

// A radius or length the deformation divides by: 0 and NaN would turn
// every vertex they reach into infinities or NaNs.
bool usableDivisor(float value) { return value != 0.0f && !std::isnan(value); }

// Every vertex's offset from `centre` changed by `change(offset, normal)`.
template <class Change>
void moveOffsets(std::vector<MeshVertex>& vertices, const Math::Vector3& centre, Change change)
{
    for (MeshVertex& vertex : vertices) {
        // Positions are turned into offsets from the centre, changed, and turned back into
        // positions.
        Math::Vector3 d = vertex.position - centre;
        // The normal is the one the vertex holds before update() recomputes normals.
        change(d, vertex.normal);
        vertex.position = centre + d;
    }
}

// The two coordinates other than `axis`, in the order the deformers turn
// and scale them: (y, z), (x, z), (x, y).
void crossAxes(int axis, int& first, int& second)
{
    // Example: axis 1 gives first 0 and second 2, that is x and z.
    first = axis == 0 ? 1 : 0;
    second = axis == 2 ? 1 : 2;
}

// Zero gives 0, so a zero offset along a cross axis gets no bulge in Melt.
float sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

} // namespace

void Deformer::update(float time)
{
    Mesh* mesh = restoredMesh();
    // A missing mesh or a false evaluateAt skips both the deformation and the plane and normal
    // recomputation.
    if (!mesh || !evaluateAt(time))
        return;
    deform(mesh->vertices(), time);
    // Both are recomputed because the moved positions change faces and normals.
    mesh->computeFacePlanes();
    mesh->computeVertexNormals();
}

// ---------------------------------------------------------------- Bend

BendController::BendController() : Deformer("Bend")
{
    axisVar_ = declareVariable<IntegerVariable>(*this, "Axis", "axis", 1, kConstant);
    centerVar_ = declareVariable<Vector3Variable>(*this, "Center", "position", Vector3Value(0, 0, 0));
    radiusVar_ = declareVariable<FloatVariable>(*this, "Radius", "radius", 1.0f);
    angleVar_ = declareVariable<FloatVariable>(*this, "Angle", "angle", 0.0f);
    directionVar_ = declareVariable<FloatVariable>(*this, "Direction", "direction", 0.0f);
}

bool BendController::evaluateAt(float time)
{
    // Axis values outside 0-2 are clamped, so 5 behaves as 2.
    const int axis = std::clamp(integerAt(axisVar_, time), 0, 2);
    const float direction = floatAt(directionVar_, time);
    const float radius = floatAt(radiusVar_, time);
    const float angle = floatAt(angleVar_, time);
    centre_ = vectorAt(centerVar_, time);
    // rho is the radius of the circle the mesh bends onto: an arc of length radius subtending
    // angle radians. Example: radius 2 and angle 1 give rho 2. Angles within 0.0001 of zero give 0
    // and no bend.
    rho_ = std::fabs(angle) > 0.0001f ? radius / angle : 0.0f;
    // An infinite or NaN radius gives no circle to bend onto.
    if (rho_ == 0.0f || !std::isfinite(rho_))
        return false;
    // The bend is computed with the chosen axis turned onto Y.
    Math::Matrix4 base = Math::Matrix4::identity();
    // Axis 2 keeps the identity before the Z turn.
    if (axis == 0)
        base = Math::Matrix4::RotX(-kHalfPi);
    else if (axis == 1)
        base = Math::Matrix4::RotY(-kHalfPi);
    // direction adds a turn about Z to the orientation.
    const Math::Matrix4 orientation = base * Math::Matrix4::RotZ(direction);
    // Only the 3x3 part is kept, stored row by row at 3 * row + column.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            orientation_[3 * row + column] = orientation.at(row, column);
    return true;
}

void BendController::deform(std::vector<MeshVertex>& vertices, float)
{
    const float* m = orientation_;
    const float rho = rho_;
    moveOffsets(vertices, centre_, [m, rho](Math::Vector3& d, const Math::Vector3&) {
        // p is d in the bend frame: orientation_ times d.
        const float px = m[0] * d.x + m[1] * d.y + m[2] * d.z;
        const float py = m[3] * d.x + m[4] * d.y + m[5] * d.z;
        const float pz = m[6] * d.x + m[7] * d.y + m[8] * d.z;
        // phi runs from pi along the circle by py / rho radians. Example: py = 0 gives phi = pi,
        // so qx = rho - (rho - px) = px and qy = 0, which leaves points on the plane py = 0 in
        // place.
        const float phi = kPi - py / rho;
        const float qx = rho + std::cos(phi) * (rho - px);
        // rho - px is the point's distance from the circle's centre at (rho, 0); pz is untouched.
        const float qy = std::sin(phi) * (rho - px);
        // Back through the transpose, the inverse of a rotation.
        d.x = m[0] * qx + m[3] * qy + m[6] * pz;
        d.y = m[1] * qx + m[4] * qy + m[7] * pz;
        d.z = m[2] * qx + m[5] * qy + m[8] * pz;
    });
}

// ---------------------------------------------------------------- Twist

TwistController::TwistController() : Deformer("Twist")
{
    axisVar_ = declareVariable<IntegerVariable>(*this, "Axis", "axis", 1, kConstant);
    centerVar_ = declareVariable<Vector3Variable>(*this, "Center", "position", Vector3Value(0, 0, 0));
    radiusVar_ = declareVariable<FloatVariable>(*this, "Radius", "radius", 1.0f);
    angleVar_ = declareVariable<FloatVariable>(*this, "Angle", "angle", 0.0f);
}

bool TwistController::evaluateAt(float time)
{
    const int axis = integerAt(axisVar_, time);
    // Any axis other than 0 or 1, such as 7 or -1, twists about axis 2.
    axis_ = axis == 0 || axis == 1 ? axis : 2;
    centre_ = vectorAt(centerVar_, time);
    const float radius = floatAt(radiusVar_, time);
    const float angle = floatAt(angleVar_, time);
    // An angle of 0 gives no twist; a zero or NaN radius would be divided by.
    if (angle == 0.0f || !usableDivisor(radius))
        return false;
    // The turn per unit along the axis: angle 1 over radius 2 gives 0.5 radians per unit.
    anglePerUnit_ = angle / radius;
    return true;
}

void TwistController::deform(std::vector<MeshVertex>& vertices, float)
{
    const int axis = axis_;
    int first = 0, second = 0;
    crossAxes(axis, first, second);
    const float anglePerUnit = anglePerUnit_;
    moveOffsets(vertices, centre_, [=](Math::Vector3& d, const Math::Vector3&) {
        // The turn grows linearly with the offset along the axis: 2 units at 0.5 per unit turn the
        // cross plane by 1 radian.
        const float a = component(d, axis) * anglePerUnit;
        const float c = std::cos(a), s = std::sin(a);
        const float u = component(d, first), v = component(d, second);
        component(d, first) = u * c - v * s;
        component(d, second) = u * s + v * c;
    });
}

// ---------------------------------------------------------------- Tapers

Taper1DController::Taper1DController() : Deformer("Taper1D")
{
    axisVar_ = declareVariable<IntegerVariable>(*this, "Axis", "axis", 1, kConstant);
    centerVar_ = declareVariable<Vector3Variable>(*this, "Center", "position", Vector3Value(0, 0, 0));
    radiusVar_ = declareVariable<FloatVariable>(*this, "Radius", "radius", 0.0f);
    factorVar_ = declareVariable<FloatVariable>(*this, "Factor", "factor", 0.0f);
}

bool Taper1DController::evaluateAt(float time)
{
    const int axis = integerAt(axisVar_, time);
    axis_ = axis == 0 || axis == 1 ? axis : 2;
    centre_ = vectorAt(centerVar_, time);
    radius_ = floatAt(radiusVar_, time);
    factor_ = floatAt(factorVar_, time);
    // The default radius is 0: a taper not yet given one leaves the mesh.
    return factor_ != 0.0f && usableDivisor(radius_);
}

void Taper1DController::deform(std::vector<MeshVertex>& vertices, float)
{
    const int axis = axis_;
    const float radius = radius_, factor = factor_;
    moveOffsets(vertices, centre_, [=](Math::Vector3& d, const Math::Vector3&) {
        // s is the offset along the axis as a fraction of the radius, floored at 0.01, so points
        // at or behind the centre scale by about 1. Example: factor 3, radius 2 and offset 1 give
        // s = 0.5 and u = 0.5·2 + 1 = 2.
        const float s = std::max(component(d, axis) / radius, 0.01f);
        const float u = s * (factor - 1.0f) + 1.0f;
        const float along = component(d, axis);
        // The whole offset is scaled and the axis coordinate is then put back, so only the cross
        // coordinates change.
        d = d * u;
        component(d, axis) = along;
    });
}

Taper2DController::Taper2DController() : Deformer("Taper2D")
{
    axisVar_ = declareVariable<IntegerVariable>(*this, "Axis", "axis", 1, kConstant);
    centerVar_ = declareVariable<Vector3Variable>(*this, "Center", "position", Vector3Value(0, 0, 0));
    radiusVar_ = declareVariable<FloatVariable>(*this, "Radius", "radius", 0.0f);
    factorAVar_ = declareVariable<FloatVariable>(*this, "FactorA", "factor a", 0.0f);
    factorBVar_ = declareVariable<FloatVariable>(*this, "FactorB", "factor b", 0.0f);
}

bool Taper2DController::evaluateAt(float time)
{
    // The axis is not clamped here; deform() checks its range.
    axis_ = integerAt(axisVar_, time);
    centre_ = vectorAt(centerVar_, time);
    radius_ = floatAt(radiusVar_, time);
    factorA_ = floatAt(factorAVar_, time);
    factorB_ = floatAt(factorBVar_, time);
    // Either factor being non-zero is enough.
    return (factorA_ != 0.0f || factorB_ != 0.0f) && usableDivisor(radius_);
}

void Taper2DController::deform(std::vector<MeshVertex>& vertices, float)
{
    // Any other axis leaves the offsets as they are (the normals are still
    // recomputed).
    if (axis_ < 0 || axis_ > 2)
        return;
    const int axis = axis_;
    int first = 0, second = 0;
    crossAxes(axis, first, second);
    const float radius = radius_, factorA = factorA_, factorB = factorB_;
    moveOffsets(vertices, centre_, [=](Math::Vector3& d, const Math::Vector3&) {
        const float s = std::max(component(d, axis) / radius, 0.01f);
        // Each cross coordinate has its own factor: for axis 1, x scales by factorA and z by
        // factorB, both using the same floored s as Taper1D.
        component(d, first) *= (factorA - 1.0f) * s + 1.0f;
        component(d, second) *= (factorB - 1.0f) * s + 1.0f;
    });
}

// ---------------------------------------------------------------- Poles

Pole1DController::Pole1DController() : Deformer("Pole1D")
{
    centerVar_ = declareVariable<Vector3Variable>(*this, "Center", "position", Vector3Value(0, 0, 0));
    directionVar_ = declareVariable<Vector3Variable>(*this, "Direction", "position", Vector3Value(0, 0, 0));
    radiusVar_ = declareVariable<FloatVariable>(*this, "Radius", "radius", 0.0f);
    factorVar_ = declareVariable<FloatVariable>(*this, "Factor", "factor", 0.0f);
}

bool Pole1DController::evaluateAt(float time)
{
    centre_ = vectorAt(centerVar_, time);
    const Math::Vector3 direction = vectorAt(directionVar_, time);
    radius_ = floatAt(radiusVar_, time);
    const float factor = floatAt(factorVar_, time);
    push_ = direction * factor; // the direction is used as given, not normalised
    // A zero radius or factor disables the deformer; a zero direction still passes and gives a
    // zero push.
    return radius_ != 0.0f && factor != 0.0f;
}

void Pole1DController::deform(std::vector<MeshVertex>& vertices, float)
{
    const float radius = radius_;
    // The reach compares the distance with the squared radius: shows are
    // authored against it (a radius of 0.5 reaches 0.25 from the centre).
    const float reach = radius * radius;
    const Math::Vector3 push = push_;
    moveOffsets(vertices, centre_, [=](Math::Vector3& d, const Math::Vector3&) {
        const float r = d.length();
        if (r > reach)
            return;
        // The weight falls from 1 at the centre to 0 at r = radius. For r between radius and
        // 3·radius the cosine is negative, and the check below leaves those points. Example:
        // radius 2 (reach 4) and r = 1 give w = cos(pi/4) ≈ 0.707.
        const float w = std::cos(r / radius * kHalfPi);
        if (w >= 1e-6f)
            d += push * w;
    });
}

Pole2DController::Pole2DController() : Deformer("Pole2D")
{
    centerVar_ = declareVariable<Vector3Variable>(*this, "Center", "position", Vector3Value(0, 0, 0));
    directionVar_ = declareVariable<Vector3Variable>(*this, "Direction", "position", Vector3Value(0, 0, 0));
    radiusVar_ = declareVariable<FloatVariable>(*this, "Radius", "radius", 0.0f);
    factorAVar_ = declareVariable<FloatVariable>(*this, "FactorA", "factor a", 0.0f);
    factorBVar_ = declareVariable<FloatVariable>(*this, "FactorB", "factor b", 0.0f);
}

bool Pole2DController::evaluateAt(float time)
{
    centre_ = vectorAt(centerVar_, time);
    const Math::Vector3 direction = vectorAt(directionVar_, time);
    radius_ = floatAt(radiusVar_, time);
    const float factorA = floatAt(factorAVar_, time);
    factorB_ = floatAt(factorBVar_, time);
    // Unlike Pole1D, the direction is normalised before factorA scales it.
    pull_ = direction.normalised() * factorA;
    // Radius, factorA and factorB must all be non-zero.
    return radius_ != 0.0f && factorA != 0.0f && factorB_ != 0.0f;
}

void Pole2DController::deform(std::vector<MeshVertex>& vertices, float)
{
    const float radius = radius_;
    const float reach = radius * radius; // squared, as for Pole1D
    const Math::Vector3 pull = pull_;
    const float factorB = factorB_;
    moveOffsets(vertices, centre_, [=](Math::Vector3& d, const Math::Vector3&) {
        const float r = d.length();
        if (r > reach)
            return;
        // The same cosine weight as Pole1D. The push adds to the fixed pull a component of length
        // factorB along the point's own offset direction.
        const float w = std::cos(r / radius * kHalfPi);
        if (w >= 1e-6f)
            d += (pull + d.normalised() * factorB) * w;
    });
}

// ---------------------------------------------------------------- Vortex

VortexController::VortexController() : Deformer("Vortex")
{
    axisVar_ = declareVariable<IntegerVariable>(*this, "Axis", "axis", 1, kConstant);
    radiusVar_ = declareVariable<FloatVariable>(*this, "Radius", "radius", 0.0f);
    angleVar_ = declareVariable<FloatVariable>(*this, "Angle", "angle", 0.0f);
    centerVar_ = declareVariable<Vector3Variable>(*this, "Center", "position", Vector3Value(0, 0, 0));
}

bool VortexController::evaluateAt(float time)
{
    // Axes 0-2 swirl about one axis; 3 and 4 both take the combined three-axis turn below.
    axis_ = std::clamp(integerAt(axisVar_, time), 0, 4);
    radius_ = floatAt(radiusVar_, time);
    angle_ = floatAt(angleVar_, time);
    centre_ = vectorAt(centerVar_, time);
    // No vertex lies within a radius of 0 or less except the centre itself,
    // which a radius of 0 would turn into NaN (0 / 0).
    return radius_ > 0.0f;
}

void VortexController::deform(std::vector<MeshVertex>& vertices, float)
{
    const int axis = axis_;
    const float radius = radius_, angle = angle_;
    // Turns a distance into radians so that a distance of one radius becomes a quarter turn.
    const float toQuarterTurns = kHalfPi / radius;
    moveOffsets(vertices, centre_, [=](Math::Vector3& d, const Math::Vector3&) {
        const float r = d.length();
        if (r > radius)
            return;
        // The strength falls linearly from angle at the centre to 0 at the radius. Example: angle
        // 2, radius 4 and r = 1 give 2·0.75 = 1.5.
        const float strength = angle * (1.0f - r / radius);
        if (axis < 3) {
            int first = 0, second = 0;
            crossAxes(axis, first, second);
            // The turn also fades along the axis: its cosine factor is 1 on the cross plane
            // through the centre and 0 at one radius along the axis.
            const float a = strength * std::cos(component(d, axis) * toQuarterTurns);
            const float c = std::cos(a), s = std::sin(a);
            const float u = component(d, first), v = component(d, second);
            // About Y the turn runs the other way round than about X and Z.
            const float turn = axis == 1 ? -s : s;
            component(d, first) = u * c + v * turn;
            component(d, second) = v * c - u * turn;
            return;
        }
        // RotX(ax) * RotY(ay) * RotZ(az) * d, applied right to left.
        const float ax = strength * std::cos(d.x * toQuarterTurns);
        const float ay = strength * std::cos(d.y * toQuarterTurns);
        const float az = strength * std::cos(d.z * toQuarterTurns);
        float c = std::cos(az), s = std::sin(az);
        Math::Vector3 p{c * d.x + s * d.y, -s * d.x + c * d.y, d.z};
        c = std::cos(ay);
        s = std::sin(ay);
        p = {c * p.x - s * p.z, p.y, s * p.x + c * p.z};
        c = std::cos(ax);
        s = std::sin(ax);
        d = {p.x, c * p.y + s * p.z, -s * p.y + c * p.z};
    });
}

// ---------------------------------------------------------------- Waves

WaveController::WaveController() : Deformer("Wave")
{
    axisVar_ = declareVariable<IntegerVariable>(*this, "Axis", "axis", 1, kConstant);
    // The default of 7 is clamped to 6 by evaluateAt, which displaces along the normalised offset.
    displaceVar_ = declareVariable<IntegerVariable>(*this, "Displace", "axis", 7, kConstant);
    amplitudeVar_ = declareVariable<FloatVariable>(*this, "Amplitude", "amplitude", 1.0f);
    wavelengthVar_ = declareVariable<FloatVariable>(*this, "Wavelength", "wavelength", 1.0f);
    phaseVar_ = declareVariable<FloatVariable>(*this, "Phase", "phase", 0.0f);
    rangeVar_ = declareVariable<FloatVariable>(*this, "Range", "range", 0.0f);
    centerVar_ = declareVariable<Vector3Variable>(*this, "Center", "position", Vector3Value(0, 0, 0));
}

bool WaveController::evaluateAt(float time)
{
    axis_ = std::clamp(integerAt(axisVar_, time), 0, 2);
    // Modes 0-5 index kDirections; mode 6 uses the offset's own direction.
    mode_ = std::clamp(integerAt(displaceVar_, time), 0, 6);
    amplitude_ = floatAt(amplitudeVar_, time);
    const float wavelength = floatAt(wavelengthVar_, time);
    // A wavelength of 0 gives a wave number of 0. The sine then no longer varies along the axis,
    // and every point moves by sin(phase)·amplitude.
    waveNumber_ = wavelength != 0.0f ? 1.0f / wavelength : 0.0f;
    phase_ = floatAt(phaseVar_, time);
    range_ = floatAt(rangeVar_, time);
    centre_ = vectorAt(centerVar_, time);
    return true;
}

void WaveController::deform(std::vector<MeshVertex>& vertices, float)
{
    static const Math::Vector3 kDirections[6] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                                 {1, 1, 0}, {1, 0, 1}, {0, 1, 1}};
    const int axis = axis_, mode = mode_;
    // Radians per unit along the axis: a wavelength of 2 gives 0.5·2π = π.
    const float cycles = waveNumber_ * kTwoPi;
    const float amplitude = amplitude_, phase = phase_, range = range_;
    moveOffsets(vertices, centre_, [=](Math::Vector3& d, const Math::Vector3&) {
        float h = std::sin(component(d, axis) * cycles + phase) * amplitude;
        // A positive range fades the wave linearly to 0 at r = range and stops it beyond; with 0
        // or less it applies everywhere. Example: range 4 and r = 1 scale h by 0.75.
        if (range > 0.0f) {
            const float r = d.length();
            h = r <= range ? h * (1.0f - r / range) : 0.0f;
        }
        // The diagonal modes 3-5 use vectors such as (1, 1, 0) as they are, moving two coordinates
        // by h each.
        d += (mode == 6 ? d.normalised() : kDirections[mode]) * h;
    });
}

SinWaveController::SinWaveController() : Deformer("SinWave")
{
    axisVar_ = declareVariable<IntegerVariable>(*this, "Axis", "axis", 1, kConstant);
    amplitude1Var_ = declareVariable<FloatVariable>(*this, "Amplitude 1", "amplitude", 1.0f);
    amplitude2Var_ = declareVariable<FloatVariable>(*this, "Amplitude 2", "amplitude", 1.0f);
    waveVar_ = declareVariable<FloatVariable>(*this, "Wave", "wavelength", 1.0f);
    phaseVar_ = declareVariable<FloatVariable>(*this, "Phase", "phase", 0.0f);
    decayVar_ = declareVariable<FloatVariable>(*this, "Decay", "decay", 0.0f);
    flexVar_ = declareVariable<FloatVariable>(*this, "Flex", "flex", 0.0f);
    centerVar_ = declareVariable<Vector3Variable>(*this, "Center", "position", Vector3Value(0, 0, 0));
}

bool SinWaveController::evaluateAt(float time)
{
    axis_ = std::clamp(integerAt(axisVar_, time), 0, 2);
    amplitude1_ = floatAt(amplitude1Var_, time);
    amplitude2_ = floatAt(amplitude2Var_, time);
    const float wave = floatAt(waveVar_, time);
    // wavelength_ holds the reciprocal of Wave and is later divided by, so 0 is replaced by 1e-6.
    wavelength_ = wave != 0.0f ? 1.0f / wave : 0.0f;
    if (wavelength_ == 0.0f)
        wavelength_ = 1e-6f;
    phase_ = floatAt(phaseVar_, time);
    decay_ = floatAt(decayVar_, time);
    flex_ = floatAt(flexVar_, time);
    centre_ = vectorAt(centerVar_, time);
    return true;
}

void SinWaveController::deform(std::vector<MeshVertex>& vertices, float time)
{
    const int axis = axis_;
    const float amplitude1 = amplitude1_, amplitude2 = amplitude2_;
    const float wavelength = wavelength_, phase = phase_, decay = decay_, flex = flex_;
    // Equal amplitudes skip the angular blend below.
    const bool even = amplitude1 == amplitude2;
    moveOffsets(vertices, centre_, [=](Math::Vector3& d, const Math::Vector3&) {
        const float r = d.length();
        float amplitude = amplitude1;
        if (!even) {
            amplitude = 0.0f;
            // A point at the centre gets amplitude 0, which avoids dividing by r.
            if (r != 0.0f) {
                // Rounding can put the cosine a little outside [-1, 1].
                const float cosine = std::clamp(component(d, axis) / r, -1.0f, 1.0f);
                // l is the angle from the axis in half-turns, 0 along +axis and 1 along -axis;
                // across is 0 at either pole and 1 on the cross plane. Example: a point on the
                // cross plane has l = 0.5 and takes amplitude2; points on the axis take
                // amplitude1.
                const float l = std::acos(cosine) / kPi;
                const float across = 2.0f * std::min(l, 1.0f - l);
                amplitude = (1.0f - across) * amplitude1 + across * amplitude2;
            }
        }
        // time adds radians directly, so the wave moves even with a constant phase; exp(-decay·r)
        // damps it away from the centre.
        const float g = std::sin((r / wavelength + phase) * kTwoPi + time) * amplitude * std::exp(-decay * r);
        // Only the axis coordinate moves, by g·flex. With flex at its default of 0 the mesh keeps
        // its shape, though normals are still recomputed.
        component(d, axis) += g * flex;
    });
}

SinNormalController::SinNormalController() : Deformer("SinNormal")
{
    centerVar_ = declareVariable<Vector3Variable>(*this, "Center", "position", Vector3Value(0, 0, 0));
    axisVar_ = declareVariable<IntegerVariable>(*this, "Axis", "axis", 1, kConstant);
    amplitudeVar_ = declareVariable<FloatVariable>(*this, "Amplitude", "amplitude", 0.0f);
    wavelengthVar_ = declareVariable<FloatVariable>(*this, "Wavelength", "wavelength", 0.0f);
    phaseVar_ = declareVariable<FloatVariable>(*this, "Phase", "phase", 0.0f);
    rangeVar_ = declareVariable<FloatVariable>(*this, "Range", "range", 0.0f);
}

bool SinNormalController::evaluateAt(float time)
{
    centre_ = vectorAt(centerVar_, time);
    // Capped at 7 here; values below 1 return false just below, so deform indexes kMasks within
    // 0-7.
    mode_ = std::min(integerAt(axisVar_, time), 7);
    amplitude_ = floatAt(amplitudeVar_, time);
    const float wavelength = floatAt(wavelengthVar_, time);
    phase_ = floatAt(phaseVar_, time);
    range_ = floatAt(rangeVar_, time);
    if (mode_ < 1 || wavelength == 0.0f || amplitude_ == 0.0f)
        return false;
    // Reached only with a non-zero wavelength.
    waveNumber_ = 1.0f / wavelength;
    return true;
}

void SinNormalController::deform(std::vector<MeshVertex>& vertices, float)
{
    // Which normal components each mode displaces along (mode 7: none).
    static const Math::Vector3 kMasks[8] = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0},
                                            {1, 0, 1}, {0, 1, 1}, {1, 1, 1}, {0, 0, 0}};
    const Math::Vector3 mask = kMasks[mode_];
    const float k = waveNumber_, amplitude = amplitude_, phase = phase_, range = range_;
    moveOffsets(vertices, centre_, [=](Math::Vector3& d, const Math::Vector3& normal) {
        const float r = d.length();
        // The product of two sines of r: one at pi·k per unit and one at half that rate with a
        // third of the phase.
        float h = std::sin(r * kPi * k + phase) * amplitude * std::sin(r * kHalfPi * k + phase / 3.0f);
        if (range > 0.0f)
            h = r <= range ? h * (1.0f - r / range) : 0.0f;
        d += normal * mask * h;
    });
}

// ---------------------------------------------------------------- Perlin

PerlinController::PerlinController() : Deformer("Perlin")
{
    axisVar_ = declareVariable<IntegerVariable>(*this, "Axis", "axis", 1, kConstant);
    displaceVar_ = declareVariable<IntegerVariable>(*this, "Displace", "displace", 1, kConstant);
    typeVar_ = declareVariable<IntegerVariable>(*this, "Type", "type", 0, kConstant);
    frequencyVar_ = declareVariable<FloatVariable>(*this, "Frequency", "frequency", 1.0f);
    offsetVar_ = declareVariable<Vector3Variable>(*this, "Offset", "position", Vector3Value(0, 0, 0));
    scaleVar_ = declareVariable<Vector3Variable>(*this, "Scale", "scale", Vector3Value(1, 1, 1));
}

bool PerlinController::evaluateAt(float time)
{
    axis_ = std::clamp(integerAt(axisVar_, time), 0, 2);
    flags_ = integerAt(displaceVar_, time);
    type_ = std::clamp(integerAt(typeVar_, time), 0, 3);
    // Capped above at kMaxFrequency; only the turbulence type uses it.
    frequency_ = std::min(floatAt(frequencyVar_, time), kMaxFrequency);
    offset_ = vectorAt(offsetVar_, time);
    scale_ = vectorAt(scaleVar_, time);
    return true;
}

void PerlinController::deform(std::vector<MeshVertex>& vertices, float)
{
    const Math::Perlin& perlin = Math::Perlin::instance();
    const int axis = axis_, type = type_, flags = flags_;
    const float frequency = frequency_;
    const Math::Vector3 scale = scale_;
    // The Offset variable serves as the centre, so noise is sampled at the offset from it.
    moveOffsets(vertices, offset_, [&](Math::Vector3& d, const Math::Vector3& normal) {
        float m = 0.0f;
        switch (type) {
        // Type 0 samples 1D noise along the axis, 1 a 2D slice, 2 full 3D noise, and 3 turbulence
        // at the frequency.
        case 0: m = perlin.noise1(component(d, axis)); break;
        case 1:
            m = axis == 0 ? perlin.noise2(d.x, d.y) : axis == 1 ? perlin.noise2(d.y, d.z) : perlin.noise2(d.z, d.y);
            break;
        case 2: m = perlin.noise3(d.x, d.y, d.z); break;
        default: m = perlin.turbulence(d.x, d.y, d.z, frequency); break;
        }
        // Per coordinate: bits 0-2 displace along the axis, else bits 3-5
        // along the normal's component.
        for (int c = 0; c < 3; ++c) {
            // Example: flags 17 (1 | 16) adds m·scale.x to x and m·scale.y·normal.y to y, leaving
            // z. The default of 1 moves x alone.
            if (flags & (1 << c))
                component(d, c) += m * component(scale, c);
            else if (flags & (8 << c))
                component(d, c) += m * component(scale, c) * component(normal, c);
        }
    });
}

// ---------------------------------------------------------------- Melt

MeltController::MeltController() : Deformer("Melt")
{
    axisVar_ = declareVariable<IntegerVariable>(*this, "Axis", "axis", 1, kConstant);
    negAxisVar_ = declareVariable<IntegerVariable>(*this, "Neg Axis", "neg axis", 0);
    visValueVar_ = declareVariable<FloatVariable>(*this, "Vis Value", "vis value", 0.0f);
    bulgeVar_ = declareVariable<FloatVariable>(*this, "Bulge", "bulge", 0.0f);
    yBRVar_ = declareVariable<FloatVariable>(*this, "YBR", "ybr", 0.0f);
    zBRVar_ = declareVariable<FloatVariable>(*this, "ZBR", "zbr", 0.0f);
    centerVar_ = declareVariable<Vector3Variable>(*this, "Center", "position", Vector3Value(0, 0, 0));
    sizeVar_ = declareVariable<Vector3Variable>(*this, "Size", "scale", Vector3Value(1, 1, 1));
}

bool MeltController::evaluateAt(float time)
{
    // Axis 0 melts along Z, 1 along Y, 2 along X, each with its own pair of
    // cross axes.
    static const int kAxes[3][3] = {{2, 0, 1}, {1, 0, 2}, {0, 2, 1}};
    const int axis = std::clamp(integerAt(axisVar_, time), 0, 2);
    meltAxis_ = kAxes[axis][0];
    crossAxis1_ = kAxes[axis][1];
    crossAxis2_ = kAxes[axis][2];
    // Any positive Neg Axis melts toward the low end of the box.
    negative_ = integerAt(negAxisVar_, time) > 0;
    const float visibility = floatAt(visValueVar_, time);
    // Divided by in deform, so floored at 1e-6.
    visibility_ = visibility > 1e-6f ? visibility : 1e-6f;
    bulge_ = floatAt(bulgeVar_, time);
    bulgeRate_ = floatAt(yBRVar_, time);
    floor_ = floatAt(zBRVar_, time);
    centre_ = vectorAt(centerVar_, time);
    size_ = vectorAt(sizeVar_, time);
    // The largest half-size sets the bulge per unit of distance.
    largestSize_ = std::max({size_.x, size_.y, size_.z});
    return true;
}

void MeltController::deform(std::vector<MeshVertex>& vertices, float)
{
    const Math::Vector3 q = centre_;
    // lo and hi bound a box of half-size size_ around the centre.
    const Math::Vector3 lo = centre_ - size_;
    const Math::Vector3 hi = centre_ + size_;
    const int u = meltAxis_;
    const int crossAxes[2] = {crossAxis1_, crossAxis2_};
    // The box's corner radius in the cross plane: cross sizes 3 and 4 give 5.
    const float rimRadius = std::hypot(component(size_, crossAxes[0]), component(size_, crossAxes[1]));
    const Math::Vector3 ones{1, 1, 1};
    const Math::Vector3 zero;
    for (MeshVertex& vertex : vertices) {
        const Math::Vector3 p = vertex.position;
        Math::Vector3 d = p - q;
        // A vertex on the centre uses (1, 1, 1) as its offset, which keeps the length non-zero.
        if (d == zero)
            d = ones;
        // n starts from the position, or (1, 1, 1) at the origin. Its cross coordinates are
        // rewritten below, and its melt coordinate only above the floor.
        Math::Vector3 n = p == zero ? ones : p;
        const float length = d.length();
        // k is the largest size over the distance from the centre; offsets of 1e-6 or less get 0.
        const float k = length > 1e-6f ? largestSize_ / length : 0.0f;
        for (int c : crossAxes) {
            const float dc = component(d, c);
            // Pushes the cross coordinates outward by |dc·k|·bulge·rate, keeping dc's sign. With
            // bulge or rate at 0 this is q + dc, the position itself unless the vertex sat on the
            // centre.
            component(n, c) = component(q, c) + dc + sign(dc) * std::fabs(dc * k) * bulge_ * bulgeRate_;
        }
        // Only points at or above lo + floor along the melt axis flow.
        if (component(p, u) >= component(lo, u) + floor_) {
            const float r = std::hypot(component(n, crossAxes[0]) - component(q, crossAxes[0]),
                                       component(n, crossAxes[1]) - component(q, crossAxes[1]));
            // Points near the axis (small r) flow furthest.
            const float flow = std::max(rimRadius - r, 0.0f) / visibility_ + r;
            float& nu = component(n, u);
            if (!negative_) {
                // Moves up by flow·bulge, capped at hi; the second cap changes nu only when floor
                // is negative.
                nu = component(p, u) + flow * bulge_;
                if (nu >= component(hi, u))
                    nu = component(hi, u);
                if (nu >= component(hi, u) + floor_)
                    nu = component(hi, u) + floor_;
            } else {
                // The mirror case: moves down, capped at lo, and the second cap changes nu only
                // when floor is negative.
                nu = component(p, u) - flow * bulge_;
                if (nu <= component(lo, u))
                    nu = component(lo, u);
                if (nu <= component(lo, u) + floor_)
                    nu = component(lo, u) + floor_;
            }
        }
        // The normal is left as it is; update() recomputes normals afterwards.
        vertex.position = n;
    }
}

} // namespace SG
