/*
 * Builds a textured tube mesh in createResources. Each update rewrites every vertex's x, y, normal
 * and texture coordinates from wave variables, and draw renders the mesh with a perspective
 * camera. update first fills per-column and per-ring tables of sines and cosines (columnTerms_,
 * ringTerms_), so the rings-by-columns loop only combines them. The mesh, the tables and rings_
 * and columns_ are state shared by these methods and emptied by destroyResources. update and draw
 * return while the mesh is empty, which happens without a texture or with a non-positive Rows or
 * Cols.
 */
#include "efx/TunnelEffect.h"
#include "anim/DeclareVariable.h"
#include "rend/GLScopes.h"
#include "rend/Registries.h"
#include "rend/Renderer.h"
#include "rend/TextureScopes.h"
#include <GL/glew.h>
#include <GL/glu.h>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace EFX {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kTubeRadius = 10.0f;
constexpr double kNearPlane = 0.1;
// The draw mode for which draw leaves depth testing and depth writes off.
constexpr int kDrawModeAdditive = 9;

const char* const kParamNames[6] = {"Param 1", "Param 2", "Param 3", "Param 4", "Param 5", "Param 6"};

// Evaluates a float variable at one time and returns the plain value; integerAt does the same for
// integers.
float floatAt(const Core::VariableHandle<Core::FloatValue>& variable, float time)
{
    Core::FloatValue value(0);
    variable.evaluate(time, &value);
    return value.value;
}

int integerAt(const Core::VariableHandle<Core::IntegerValue>& variable, float time)
{
    Core::IntegerValue value(0);
    variable.evaluate(time, &value);
    return value.value;
}

// The wave values the update reads at one time.
struct Waves {
    float frequencyX, frequencyY;
    float linearAmplitude, linearSpeed;
    float circularAmplitude, circularFrequency, circularSpeed;
};

} // namespace

TunnelEffect::TunnelEffect()
{
    using namespace Core;
    exposeDrawMode();
    textureVar_ = declareVariable<StringVariable>(*this, "Texture", "texture", std::string(), kConstant | kRebuild);
    rowsVar_ = declareVariable<IntegerVariable>(*this, "Rows", "mesh resoltion", 64, kConstant | kRebuild);
    colsVar_ = declareVariable<IntegerVariable>(*this, "Cols", "mesh resoltion", 64, kConstant | kRebuild);
    lengthVar_ = declareVariable<FloatVariable>(*this, "Length", "z-axis length", 100.0f, kConstant | kRebuild);
    positionVar_ = declareVariable<Vector2Variable>(*this, "Position", "position", Vector2Value(0, 0));
    zPositionVar_ = declareVariable<FloatVariable>(*this, "Z Position", "z-axis position", 0.0f);
    rotationVar_ = declareVariable<FloatVariable>(*this, "Rotation", "y-axis rotation", 0.0f);
    speedVar_ = declareVariable<FloatVariable>(*this, "Speed", "speed", 1.0f);
    frequencyXVar_ = declareVariable<FloatVariable>(*this, "Frequency X", "frequency", 4.0f);
    frequencyYVar_ = declareVariable<FloatVariable>(*this, "Frequency Y", "frequency", 27.0f);
    linearAmplitudeVar_ = declareVariable<FloatVariable>(*this, "Linear Amplitude", "amplitude", 0.5f);
    linearSpeedVar_ = declareVariable<FloatVariable>(*this, "Linear Speed", "speed", 60.0f);
    circularAmplitudeVar_ = declareVariable<FloatVariable>(*this, "Circular Amplitude", "amplitude", 0.5f);
    circularFrequencyVar_ = declareVariable<FloatVariable>(*this, "Circular Frequency", "frequency", 11.0f);
    circularSpeedVar_ = declareVariable<FloatVariable>(*this, "Circular Speed", "speed", 35.0f);
    const float params[6] = {0.1f, 0.4f, 0.5f, 0.6f, 0.0f, 0.0f};
    for (int i = 0; i < 6; ++i)
        paramVars_[i] = declareVariable<FloatVariable>(*this, kParamNames[i], "paramater", params[i], kRebuild);
}

void TunnelEffect::createResources()
{
    readDrawMode();
    texture = textureNamedBy(textureVar_);

    // Resources are made more than once (when the track is read and again
    // once the whole package is there): start from nothing each time.
    destroyResources();
    // Without a texture no mesh is built, so update and draw do nothing.
    if (!texture)
        return;
    for (int i = 0; i < 6; ++i)
        tunnelParams[i] = floatAt(paramVars_[i], 0.0f);
    const int rings = integerAt(rowsVar_, 0.0f);
    const int columns = integerAt(colsVar_, 0.0f);
    if (rings < 1 || columns < 1)
        return;
    // Counts above the caps are clamped rather than rejected.
    buildTube(std::min(rings, kMaxTunnelRings), std::min(columns, kMaxTunnelColumns), floatAt(lengthVar_, 0.0f));
}

void TunnelEffect::buildTube(int rings, int columns, float length)
{
    rings_ = rings;
    columns_ = columns;
    tubeVertices.reserve(size_t(rings) * size_t(columns));
    for (int j = 0; j < rings; ++j) {
        // along runs from 0 to (rings - 1) / rings, so the tube ends one ring short of Length: 64
        // rings over 100 end at 98.4375.
        const float along = float(j) / float(rings);
        for (int i = 0; i < columns; ++i) {
            const float around = float(i) / float(columns);
            const float angle = kTwoPi * around;
            // update rewrites x, y, the normal, u and v. The other values set here, the third one
            // (along * length) among them, keep these values.
            tubeVertices.push_back({kTubeRadius * std::cos(angle), kTubeRadius * std::sin(angle), along * length,
                                    0, 1, 0, around, along + 0.5f, 1, 1, 1, 1 - along});
        }
    }
    // The last column closes onto the first, so the ring has no gap; its
    // texture coordinates run from (columns - 1) / columns back to 0 there.
    const uint32_t width = uint32_t(columns);
    // Each ring but the last opens a band of columns quads with four indices each: 64 by 64 gives
    // 63 * 64 * 4 = 16128.
    tubeIndices.reserve(size_t(columns) * size_t(rings - 1) * 4);
    for (uint32_t j = 0; j + 1 < uint32_t(rings); ++j) {
        for (uint32_t i = 0; i < width; ++i) {
            const uint32_t next = (i + 1) % width;
            tubeIndices.insert(tubeIndices.end(),
                               {j * width + i, (j + 1) * width + i, (j + 1) * width + next, j * width + next});
        }
    }
    // The tables are sized once here, so update writes into them without allocating.
    columnTerms_.resize(size_t(columns));
    ringTerms_.resize(size_t(rings));
}

void TunnelEffect::destroyResources()
{
    // clear keeps each vector's capacity, so a rebuild of the same size reuses the storage.
    tubeVertices.clear();
    tubeIndices.clear();
    columnTerms_.clear();
    ringTerms_.clear();
    rings_ = columns_ = 0;
}

void TunnelEffect::update(float time)
{
    if (tubeVertices.empty())
        return;
    const float speed = floatAt(speedVar_, time);
    for (int i = 0; i < 6; ++i)
        tunnelParams[i] = floatAt(paramVars_[i], time) * (i < 4 ? speed : 1.0f);
    const Waves waves = {floatAt(frequencyXVar_, time),        floatAt(frequencyYVar_, time),
                         floatAt(linearAmplitudeVar_, time),   floatAt(linearSpeedVar_, time),
                         floatAt(circularAmplitudeVar_, time), floatAt(circularFrequencyVar_, time),
                         floatAt(circularSpeedVar_, time)};
    const float* p = tunnelParams;
    const float rings = float(rings_), columns = float(columns_);
    // travel grows with time and shifts both linear waves, so the ripples move along the tube.
    const float travel = time * waves.linearSpeed;

    for (int i = 0; i < columns_; ++i) {
        const float around = float(i) / columns;
        ColumnTerms& column = columnTerms_[size_t(i)];
        // p[2] turns every column by a fraction of a full turn: 0.5 turns it half way round.
        column.angle = kTwoPi * (p[2] + around);
        column.sinAngle = std::sin(column.angle);
        column.cosAngle = std::cos(column.angle);
        const float linear = p[0] + std::sin(kTwoPi * waves.frequencyX * around) + travel;
        column.sinLinear = std::sin(linear);
        column.cosLinear = std::cos(linear);
    }
    // Each ring is turned 4 pi / rings further than the one before, and the
    // whole tube by 2 pi cos^2(t / 8).
    const float twistStep = 12.566371f / rings;
    const float twistStart = kTwoPi * std::cos(time * 0.125f) * std::cos(time * 0.125f);
    float twist = twistStart;
    for (int j = 0; j < rings_; ++j) {
        const float along = float(j) / rings;
        RingTerms& ring = ringTerms_[size_t(j)];
        // p[3] shifts the ring's position used in the circular wave's distance below.
        ring.offset = p[3] + along;
        ring.sinTwist = std::sin(twist);
        ring.cosTwist = std::cos(twist);
        const float wave = along * waves.frequencyY + travel + p[1];
        ring.sinWave = std::sin(wave);
        ring.cosWave = std::cos(wave);
        twist += twistStep;
    }

    const float circularPhase = time * waves.circularSpeed;
    const float circularSlope = waves.circularAmplitude * waves.circularFrequency;
    TunnelVertex* vertex = tubeVertices.data();
    for (int j = 0; j < rings_; ++j) {
        const RingTerms& ring = ringTerms_[size_t(j)];
        // v is the same for a whole ring, and p[5] slides it along the tube.
        const float v = float(j) / rings + 0.5f + p[5];
        for (int i = 0; i < columns_; ++i, ++vertex) {
            const ColumnTerms& column = columnTerms_[size_t(i)];
            // This distance from the circular wave's centre mixes the column's sine with the ring
            // offset. It is zero only where both are zero.
            const float distance = std::sqrt(column.sinAngle * column.sinAngle + ring.offset * ring.offset);
            const float circular = distance * waves.circularFrequency + circularPhase;
            const float sinCircular = std::sin(circular), cosCircular = std::cos(circular);
            // G = twist + theta, by the angle sums.
            const float cosG = ring.cosTwist * column.cosAngle - ring.sinTwist * column.sinAngle;
            const float sinG = ring.sinTwist * column.cosAngle + ring.cosTwist * column.sinAngle;

            const float ripple = waves.linearAmplitude * (column.sinLinear + ring.sinWave) +
                                 waves.circularAmplitude * sinCircular;
            // With the default amplitudes of 0.5, ripple stays within -1.5..1.5, so the radius
            // stays within 7..13.
            const float radius = kTubeRadius - 2 * ripple;
            vertex->x = radius * cosG;
            vertex->y = radius * sinG;

            // The circular wave's slope points along (sin theta, offset)
            // normalised; where that vector is zero it stays zero.
            float towardX = 0, towardY = 0;
            if (distance > 0) {
                towardX = column.sinAngle / distance;
                towardY = ring.offset / distance;
            }
            // The slopes of both waves tilt a normal that starts at (0, 0, 1). Because nz starts
            // at 1, the length is at least 1 for finite input.
            float nx = -0.2f * (waves.linearAmplitude * waves.frequencyX * column.cosLinear +
                                cosCircular * circularSlope * towardX);
            float ny = -0.2f * (waves.linearAmplitude * waves.frequencyY * ring.cosWave +
                                cosCircular * circularSlope * towardY);
            float nz = 1;
            const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
            if (length > 0) {
                nx /= length;
                ny /= length;
                nz /= length;
            }
            vertex->nx = nx * cosG + ny * sinG;
            vertex->ny = ny * cosG - nx * sinG;
            // nz is not turned with the ring, so only the x and y of the normal follow the twist.
            vertex->nz = nz;
            // u runs 0 to (columns - 1) / columns around the ring, and p[4] slides it round.
            vertex->u = float(i) / columns + p[4];
            vertex->v = v;
        }
    }
}

void TunnelEffect::draw(Rend::Renderer* renderer, float time)
{
    if (!texture || tubeVertices.empty() || tubeIndices.empty())
        return;
    // A far plane at or before the near one makes no projection.
    const double farPlane = double(floatAt(lengthVar_, 0.0f)) * 1.1;
    // The negated test also rejects NaN.
    if (!(farPlane > kNearPlane) || !std::isfinite(farPlane))
        return;
    Core::Vector2Value position(0, 0);
    Core::FloatValue z(0), rotation(0);
    positionVar_.evaluate(time, &position);
    zPositionVar_.evaluate(time, &z);
    rotationVar_.evaluate(time, &rotation);

    Rend::EnableScope enables;
    glDisable(GL_LIGHTING);
    // Additive light needs no depth: the walls then add up in any order.
    std::optional<Rend::DepthWriteScope> depthWrites;
    // Every mode but the additive one tests and writes depth, so nearer walls hide farther ones.
    if (drawMode != kDrawModeAdditive) {
        glEnable(GL_DEPTH_TEST);
        depthWrites.emplace(true);
    }
    // LEQUAL lets a fragment at an equal depth still pass.
    Rend::DepthFunctionScope depthFunction(GL_LEQUAL);

    Rend::PerspectiveScope space(45.0, 4.0 / 3.0, kNearPlane, farPlane);
    // The camera sits at (x, y, Z Position) looking along +z with y up.
    gluLookAt(position.x, position.y, z.value, position.x, position.y, z.value + 1.0, 0, 1, 0);
    // Rotation is in degrees about the y axis, applied after the camera.
    glRotatef(rotation.value, 0, 1, 0);

    Rend::ClientArrayScope arrays;
    // The indices are in client memory too; the scope puts the binding back.
    if (GLEW_VERSION_1_5)
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    const TunnelVertex* first = tubeVertices.data();
    const GLsizei stride = sizeof(TunnelVertex);
    // The arrays are interleaved in TunnelVertex, so each pointer starts at its field in the first
    // vertex and steps by the whole struct.
    glVertexPointer(3, GL_FLOAT, stride, &first->x);
    glNormalPointer(GL_FLOAT, stride, &first->nx);
    glTexCoordPointer(2, GL_FLOAT, stride, &first->u);
    glColorPointer(4, GL_FLOAT, stride, &first->r);
    for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_COLOR_ARRAY})
        glEnableClientState(array);

    // The colour and normal arrays leave the current colour and normal
    // undefined.
    Rend::ColorScope color;
    Rend::NormalScope normal;
    Rend::BlendScope blending;
    // beginDrawMode and endDrawMode are paired around the draw call, inside the blend scope that
    // restores blending afterwards.
    beginDrawMode(drawMode);
    {
        Rend::TextureInput input(*renderer, 0, texture.get());
        // The texture coordinates run past 1 along the tube.
        input.wrap(GL_REPEAT);
        // The index count is a multiple of four, one quad per four indices.
        glDrawElements(GL_QUADS, GLsizei(tubeIndices.size()), GL_UNSIGNED_INT, tubeIndices.data());
    }
    endDrawMode(drawMode);
}

} // namespace EFX
