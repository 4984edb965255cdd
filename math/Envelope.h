#pragma once
#include "core/CreatorRegistry.h"
#include "core/Streamable.h"
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Math {

// Interpolation shapes of a key. The later key of a segment decides how the
// segment is interpolated; each key's shape also decides its own tangents.
enum KeyShape : int32_t {
    kShapeTCB = 0,
    kShapeHermite = 1,      // 2 and 6 are Hermite as well
    kShapeHermite2 = 2,
    kShapeLinear = 3,
    kShapeStepped = 4,
    kShapeBezier2D = 5,
    kShapeHermite6 = 6,
};

// What an envelope gives before its first key and after its last one.
enum Behaviour : int32_t {
    kBehaviourReset = 0,
    kBehaviourConstant = 1,
    kBehaviourRepeat = 2,
    kBehaviourOscillate = 3,
    kBehaviourOffsetRepeat = 4,
    kBehaviourLinear = 5,
};

struct EnvelopeKey {
    float value = 0.0f;
    float time = 0.0f;
    int32_t shape = kShapeStepped;
    float tension = 0.0f;
    float continuity = 0.0f;
    float bias = 0.0f;
    // Hermite: [0] incoming, [1] outgoing tangent. Bezier: [0]/[1] incoming
    // time/value handle, [2]/[3] outgoing time/value handle.
    float params[4] = {0.0f, 0.0f, 0.0f, 0.0f};

    void fields(Core::FieldVisitor& v);

    static std::unique_ptr<EnvelopeKey> linear(float value, float time);
    static std::unique_ptr<EnvelopeKey> stepped(float value, float time);
};

// A keyframed float curve. Keys are kept in ascending time order, equal
// times in insertion order. Their times are mirrored in a flat array so
// that finding the segment of a time is a binary search.
//
// A key whose time is NaN has no place in time: it stays in the list where
// insertion put it (and is written back there), but the curve is made of
// the other keys alone, so it stays finite wherever they would keep it so.
class Envelope : public virtual Core::Streamable {
public:
    static constexpr const char* kTypeName = "Math::Envelope";

    void fields(Core::FieldVisitor& v) override;

    float evaluate(float time) const;

    // Takes the key and links it in front of the first key with a strictly
    // greater time (none is greater than NaN, nor is NaN greater than any).
    // False (and nothing changes) for a null key.
    bool insertKey(std::unique_ptr<EnvelopeKey> key);
    void setBehaviours(int32_t pre, int32_t post);
    void shiftKeys(float offset);
    // Each key time t becomes t0 + factor * (t - origin), t0 being the
    // time of the first key that has one, before the change.
    void scaleKeys(float origin, float factor);

    int keyCount() const { return static_cast<int>(keys_.size()); }
    const EnvelopeKey& key(int index) const { return keys_[index]; }
    // Moves one key in time without reordering the list (the caller keeps
    // the order meaningful, as the periodic functions do).
    void setKeyTime(int index, float time);

    int32_t preBehaviour() const { return preBehaviour_; }
    int32_t postBehaviour() const { return postBehaviour_; }
    int32_t tag() const { return tag_; }

private:
    // The keys the curve is made of: all of them, or those with a time.
    const std::vector<EnvelopeKey>& curve() const { return untimed_ ? timed_ : keys_; }
    int curveCount() const { return static_cast<int>(times_.size()); }
    // The keys in the order inserting them one by one gives.
    static std::vector<EnvelopeKey> insertionOrder(std::vector<EnvelopeKey> keys);
    float evaluateSegment(float time, float offset) const;
    int segmentStart(float time) const;
    bool isSegmentStart(int k0, float time) const;
    int searchSegmentStart(float time) const;
    float outgoing(int k0, int k1) const;
    float incoming(int k0, int k1) const;
    float bezier2D(int k0, int k1, float time) const;
    void timesChanged();

    int32_t preBehaviour_ = kBehaviourConstant;
    int32_t postBehaviour_ = kBehaviourConstant;
    int32_t tag_ = 0;
    std::vector<EnvelopeKey> keys_;
    // True when some key's time is NaN; the keys with a time are then
    // copied, in list order, to timed_, and the curve is made of those.
    bool untimed_ = false;
    std::vector<EnvelopeKey> timed_;
    // The times of the curve's keys.
    std::vector<float> times_;
    // True while the curve's times never decrease, which is when the binary
    // search finds the same segment as a walk from the first key. Otherwise
    // (after a negative scale factor) the walk is used.
    bool ordered_ = true;
    // The segment the last evaluation found. A show asks for times a little
    // later every frame, so that segment or the next one is nearly always
    // the answer; a candidate is checked against the key times before it
    // is used, so whatever the order of the queries (or the number of
    // evaluators sharing the envelope) the result is what the search gives.
    mutable int lastSegment_ = 0;
};

// N component envelopes evaluated side by side (x, y, z, w).
template <int N>
class VectorEnvelope : public virtual Core::Streamable {
public:
    VectorEnvelope()
    {
        for (Ref<Envelope>& component : components_)
            component = Ref<Envelope>(new Envelope);
    }

    void fields(Core::FieldVisitor& v) override
    {
        static const char* const names[4] = {"x", "y", "z", "w"};
        for (int i = 0; i < N; ++i)
            Core::objectField(v, names[i], components_[i]);
    }

    std::array<float, N> evaluate(float time) const
    {
        std::array<float, N> result;
        for (int i = 0; i < N; ++i)
            result[i] = components_[i]->evaluate(time);
        return result;
    }
    void shiftKeys(float offset)
    {
        for (const Ref<Envelope>& component : components_)
            component->shiftKeys(offset);
    }
    void scaleKeys(float origin, float factor)
    {
        for (const Ref<Envelope>& component : components_)
            component->scaleKeys(origin, factor);
    }

    Envelope& component(int index) const { return *components_[index]; }
    void setComponent(int index, const Ref<Envelope>& envelope) { components_[index] = envelope; }

private:
    Ref<Envelope> components_[N];
};

class Vector2Envelope : public VectorEnvelope<2> {
public:
    static constexpr const char* kTypeName = "Math::Vector2Envelope";
};
class Vector3Envelope : public VectorEnvelope<3> {
public:
    static constexpr const char* kTypeName = "Math::Vector3Envelope";
};
class Vector4Envelope : public VectorEnvelope<4> {
public:
    static constexpr const char* kTypeName = "Math::Vector4Envelope";
};

ZORVO_CREATOR(Envelope);
ZORVO_CREATOR(Vector2Envelope);
ZORVO_CREATOR(Vector3Envelope);
ZORVO_CREATOR(Vector4Envelope);

} // namespace Math
