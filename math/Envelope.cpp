#include "math/Envelope.h"
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Math {

namespace {

// A time wrapped into [lo, hi) and the number of whole periods removed.
struct Wrapped {
    float time;
    float periods;
};

Wrapped range(float v, float lo, float hi)
{
    const float r = hi - lo;
    if (r <= 1.1920929e-7f)
        return {lo, 0.0f};
    const float wrapped = v - r * std::floor((v - lo) / r);
    // Rounding (rather than truncating) absorbs the float error of the division.
    return {wrapped, std::round((v - wrapped) / r)};
}

bool isOdd(float periods) { return std::fmod(periods, 2.0f) != 0.0f; }

bool isHermite(int32_t shape)
{
    return shape == kShapeTCB || shape == kShapeHermite || shape == kShapeHermite2 || shape == kShapeHermite6;
}

float bezier(float x0, float x1, float x2, float x3, float s)
{
    const float c = 3.0f * (x1 - x0);
    const float b = 3.0f * (x2 - x1) - c;
    const float a = x3 - x0 - c - b;
    return a * s * s * s + b * s * s + c * s + x0;
}

// A handle of length h over a segment of length dt, as a slope; a handle of
// (almost) no length stands for a very steep one.
float handleSlope(float value, float timeHandle, float dt)
{
    if (std::fabs(timeHandle) > 0.00001f)
        return value * dt / timeHandle;
    return value * dt * 100000.0f;
}

} // namespace

void EnvelopeKey::fields(Core::FieldVisitor& v)
{
    v.f32("value", value);
    v.f32("time", time);
    static const char* const shapeNames[6] = {"tcb", "hermite", nullptr, "linear", "stepped", "bezier"};
    v.enumeration("shape", shape, shapeNames, 6);
    v.f32("tension", tension);
    v.f32("continuity", continuity);
    v.f32("bias", bias);
    v.floats("params", params, 4);
}

std::unique_ptr<EnvelopeKey> EnvelopeKey::linear(float value, float time)
{
    std::unique_ptr<EnvelopeKey> key(new EnvelopeKey);
    key->value = value;
    key->time = time;
    key->shape = kShapeLinear;
    return key;
}

std::unique_ptr<EnvelopeKey> EnvelopeKey::stepped(float value, float time)
{
    std::unique_ptr<EnvelopeKey> key = linear(value, time);
    key->shape = kShapeStepped;
    return key;
}

void Envelope::fields(Core::FieldVisitor& v)
{
    v.i32("preBehaviour", preBehaviour_);
    v.i32("postBehaviour", postBehaviour_);
    v.i32("tag", tag_);
    const uint32_t stored = v.beginList("keys", static_cast<uint32_t>(keys_.size()));
    if (!v.reading()) {
        for (EnvelopeKey& key : keys_) {
            v.beginItem();
            key.fields(v);
            v.endItem();
        }
        v.endList();
        return;
    }

    // The count is a signed field: zero or less means no keys.
    const int32_t count = static_cast<int32_t>(stored);
    std::vector<EnvelopeKey> read;
    for (int32_t i = 0; i < count && v.more(); ++i) {
        EnvelopeKey key;
        v.beginItem();
        key.fields(v);
        v.endItem();
        if (!v.more())
            break; // the input ended inside this key
        // A NaN time has no place in a time order; a file carrying one is damaged.
        if (std::isnan(key.time))
            throw std::runtime_error("Envelope key time is not a number");
        read.push_back(key);
    }
    v.endList();

    // Inserting keys one by one in front of the first later key is a stable
    // sort by time; sorting at once keeps large envelopes cheap to read.
    std::stable_sort(read.begin(), read.end(),
                     [](const EnvelopeKey& a, const EnvelopeKey& b) { return a.time < b.time; });
    keys_.swap(read);
    timesChanged();
}

bool Envelope::insertKey(std::unique_ptr<EnvelopeKey> key)
{
    if (!key)
        return false;
    const float time = key->time;
    size_t at = keys_.size();
    if (std::isnan(time)) {
        // No key is later than NaN: it goes to the end and the list is no longer ordered.
        ordered_ = false;
    } else if (ordered_) {
        at = static_cast<size_t>(std::upper_bound(times_.begin(), times_.end(), time) - times_.begin());
    } else {
        at = 0;
        while (at < times_.size() && !(times_[at] > time))
            ++at;
    }
    keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(at), *key);
    times_.insert(times_.begin() + static_cast<std::ptrdiff_t>(at), time);
    return true;
}

void Envelope::setBehaviours(int32_t pre, int32_t post)
{
    preBehaviour_ = pre;
    postBehaviour_ = post;
}

void Envelope::shiftKeys(float offset)
{
    for (EnvelopeKey& key : keys_)
        key.time += offset;
    timesChanged();
}

void Envelope::scaleKeys(float origin, float factor)
{
    if (keys_.empty())
        return;
    const float first = keys_.front().time;
    for (EnvelopeKey& key : keys_)
        key.time = first + factor * (key.time - origin);
    timesChanged();
}

void Envelope::setKeyTime(int index, float time)
{
    keys_[index].time = time;
    timesChanged();
}

void Envelope::timesChanged()
{
    times_.resize(keys_.size());
    ordered_ = true;
    for (size_t i = 0; i < keys_.size(); ++i) {
        times_[i] = keys_[i].time;
        if (std::isnan(times_[i]) || (i > 0 && times_[i] < times_[i - 1]))
            ordered_ = false;
    }
}

float Envelope::evaluate(float time) const
{
    const int count = keyCount();
    if (count == 0)
        return 0.0f;
    if (count == 1)
        return keys_[0].value;

    const EnvelopeKey& first = keys_.front();
    const EnvelopeKey& last = keys_.back();
    const bool before = time < first.time;
    const bool after = !before && time > last.time;
    if (!before && !after)
        return evaluateSegment(time, 0.0f);

    float offset = 0.0f;
    float local = time;
    Wrapped wrapped;
    switch (before ? preBehaviour_ : postBehaviour_) {
    case kBehaviourReset:
        return 0.0f;
    case kBehaviourConstant:
        return before ? first.value : last.value;
    case kBehaviourRepeat:
        local = range(time, first.time, last.time).time;
        break;
    case kBehaviourOscillate:
        wrapped = range(time, first.time, last.time);
        local = wrapped.time;
        // Mirrors about the range only when the first key sits at time 0;
        // stored shows were authored against exactly this.
        if (isOdd(wrapped.periods))
            local = last.time - first.time - local;
        break;
    case kBehaviourOffsetRepeat:
        wrapped = range(time, first.time, last.time);
        local = wrapped.time;
        offset = (last.value - first.value) * wrapped.periods;
        break;
    case kBehaviourLinear:
        if (before)
            return first.value + (time - first.time) * outgoing(0, 1) / (keys_[1].time - first.time);
        return last.value + (time - last.time) * incoming(count - 2, count - 1) /
                                (last.time - keys_[count - 2].time);
    default:
        break;
    }
    return evaluateSegment(local, offset);
}

int Envelope::segmentStart(float time) const
{
    // The segment's first key is the last key before `time`, but never
    // before the first key: a walk from the first key that steps while the
    // next key's time is less than `time`.
    if (!ordered_) {
        int k0 = 0;
        while (k0 + 1 < keyCount() && times_[k0 + 1] < time)
            ++k0;
        return k0;
    }
    const int last = lastSegment_;
    if (last + 1 < keyCount()) {
        if (isSegmentStart(last, time))
            return last;
        if (last + 2 < keyCount() && isSegmentStart(last + 1, time))
            return lastSegment_ = last + 1;
    }
    return lastSegment_ = searchSegmentStart(time);
}

bool Envelope::isSegmentStart(int k0, float time) const
{
    // Keys up to k0 are earlier than `time` (the first one need not be),
    // the key after it is not. A NaN time is earlier than nothing: only
    // the first segment passes.
    return (k0 == 0 || times_[k0] < time) && !(times_[k0 + 1] < time);
}

int Envelope::searchSegmentStart(float time) const
{
    // Branch-free lower bound: the number of keys earlier than `time`.
    const float* base = times_.data();
    size_t n = times_.size();
    while (n > 1) {
        const size_t half = n / 2;
        base = base[half] < time ? base + half : base;
        n -= half;
    }
    const int before = static_cast<int>(base - times_.data()) + (*base < time ? 1 : 0);
    return before > 0 ? before - 1 : 0;
}

float Envelope::evaluateSegment(float time, float offset) const
{
    const int k0 = segmentStart(time);
    const EnvelopeKey& key0 = keys_[k0];
    // Past the last key (possible after oscillating or an unknown
    // behaviour) the curve holds the last key's value.
    if (time == key0.time || k0 + 1 >= keyCount())
        return key0.value + offset;
    const int k1 = k0 + 1;
    const EnvelopeKey& key1 = keys_[k1];
    if (time == key1.time)
        return key1.value + offset;

    const float u = (time - key0.time) / (key1.time - key0.time);
    if (isHermite(key1.shape)) {
        const float u2 = u * u;
        const float u3 = u2 * u;
        const float h2 = 3.0f * u2 - 2.0f * u3;
        const float h1 = 1.0f - h2;
        const float h4 = u3 - u2;
        const float h3 = h4 - u2 + u;
        return h1 * key0.value + h2 * key1.value + h3 * outgoing(k0, k1) + h4 * incoming(k0, k1) + offset;
    }
    switch (key1.shape) {
    case kShapeLinear:
        return key0.value + u * (key1.value - key0.value) + offset;
    case kShapeStepped:
        return key0.value + offset;
    case kShapeBezier2D:
        return bezier2D(k0, k1, time) + offset;
    default:
        return offset;
    }
}

float Envelope::outgoing(int k0, int k1) const
{
    const EnvelopeKey& key0 = keys_[k0];
    const EnvelopeKey& key1 = keys_[k1];
    const EnvelopeKey* previous = k0 > 0 ? &keys_[k0 - 1] : nullptr;
    const float d = key1.value - key0.value;
    const float ratio = previous ? (key1.time - key0.time) / (key1.time - previous->time) : 1.0f;

    switch (key0.shape) {
    case kShapeTCB: {
        const float b = (1.0f - key0.tension) * (1.0f - key0.continuity) * (1.0f - key0.bias);
        if (!previous)
            return b * d;
        const float a = (1.0f - key0.tension) * (1.0f + key0.continuity) * (1.0f + key0.bias);
        return ratio * (a * (key0.value - previous->value) + b * d);
    }
    case kShapeHermite:
    case kShapeHermite2:
    case kShapeHermite6:
        return previous ? key0.params[1] * ratio : key0.params[1];
    case kShapeLinear:
        return previous ? ratio * (key0.value - previous->value + d) : d;
    case kShapeBezier2D:
        return handleSlope(key0.params[3], key0.params[2], key1.time - key0.time);
    default:
        return 0.0f;
    }
}

float Envelope::incoming(int k0, int k1) const
{
    const EnvelopeKey& key0 = keys_[k0];
    const EnvelopeKey& key1 = keys_[k1];
    const EnvelopeKey* next = k1 + 1 < keyCount() ? &keys_[k1 + 1] : nullptr;
    const float d = key1.value - key0.value;
    const float ratio = next ? (key1.time - key0.time) / (next->time - key0.time) : 1.0f;

    switch (key1.shape) {
    case kShapeTCB: {
        const float a = (1.0f - key1.tension) * (1.0f - key1.continuity) * (1.0f + key1.bias);
        if (!next)
            return a * d;
        const float b = (1.0f - key1.tension) * (1.0f + key1.continuity) * (1.0f - key1.bias);
        return ratio * (b * (next->value - key1.value) + a * d);
    }
    case kShapeHermite:
    case kShapeHermite2:
    case kShapeHermite6:
        return next ? key1.params[0] * ratio : key1.params[0];
    case kShapeLinear:
        return next ? ratio * (next->value - key1.value + d) : d;
    case kShapeBezier2D:
        return handleSlope(key1.params[1], key1.params[0], key1.time - key0.time);
    default:
        return 0.0f;
    }
}

float Envelope::bezier2D(int k0, int k1, float time) const
{
    const EnvelopeKey& key0 = keys_[k0];
    const EnvelopeKey& key1 = keys_[k1];
    const float outTime = key0.shape == kShapeBezier2D ? key0.time + key0.params[2]
                                                       : key0.time + (key1.time - key0.time) / 3.0f;
    const float inTime = key1.time + key1.params[0];

    // Find the curve parameter whose time is `time` by bisection.
    float lo = 0.0f;
    float hi = 1.0f;
    float s = lo + (hi - lo) * 0.5f;
    bool found = false;
    for (int halving = 0; halving < 256; ++halving) {
        s = lo + (hi - lo) * 0.5f;
        const float v = bezier(key0.time, outTime, inTime, key1.time, s);
        if (!(std::fabs(time - v) > 0.0001f)) {
            found = true;
            break;
        }
        if (time < v)
            hi = s;
        else
            lo = s;
    }
    if (!found)
        s = lo + (hi - lo) * 0.5f;

    const float outValue = key0.shape == kShapeBezier2D ? key0.value + key0.params[3]
                                                        : key0.value + key0.params[1] / 3.0f;
    return bezier(key0.value, outValue, key1.value + key1.params[1], key1.value, s);
}

} // namespace Math
