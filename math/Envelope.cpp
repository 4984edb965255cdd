#include "math/Envelope.h"
#include <algorithm>
#include <cmath>
#include <iterator>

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
        read.push_back(key);
    }
    v.endList();
    keys_ = insertionOrder(std::move(read));
    timesChanged();
}

std::vector<EnvelopeKey> Envelope::insertionOrder(std::vector<EnvelopeKey> keys)
{
    // The order insertKey gives, one key after the other, without its cost
    // per key. Keys with a time end up in a stable time order.
    const auto byTime = [](const EnvelopeKey& a, const EnvelopeKey& b) { return a.time < b.time; };
    if (std::none_of(keys.begin(), keys.end(), [](const EnvelopeKey& key) { return std::isnan(key.time); })) {
        std::stable_sort(keys.begin(), keys.end(), byTime);
        return keys;
    }

    // A NaN key is later than none, so at its turn it goes to the end, right
    // behind the timed key that is last then; each later key goes in front
    // of a timed key, so nothing ever comes between the two.
    struct Untimed {
        size_t behind; // the timed key it follows, as its place among them plus one; 0: in front of all
        EnvelopeKey key;
    };
    struct Timed {
        size_t order; // place in the file
        EnvelopeKey key;
    };
    std::vector<Timed> timed;
    std::vector<Untimed> untimed;
    size_t last = 0; // index into `timed` of the last timed key in the list, plus one
    for (EnvelopeKey& key : keys) {
        if (std::isnan(key.time)) {
            untimed.push_back({last, key});
            continue;
        }
        // Equal times go behind the keys already there.
        if (last == 0 || !(key.time < timed[last - 1].key.time))
            last = timed.size() + 1;
        timed.push_back({timed.size(), key});
    }

    // From places in the file to places in time order.
    std::stable_sort(timed.begin(), timed.end(), [&](const Timed& a, const Timed& b) { return byTime(a.key, b.key); });
    std::vector<size_t> rank(timed.size());
    for (size_t i = 0; i < timed.size(); ++i)
        rank[timed[i].order] = i + 1;
    for (Untimed& u : untimed)
        u.behind = u.behind ? rank[u.behind - 1] : 0;
    std::stable_sort(untimed.begin(), untimed.end(), [](const Untimed& a, const Untimed& b) { return a.behind < b.behind; });

    std::vector<EnvelopeKey> ordered;
    ordered.reserve(keys.size());
    size_t u = 0;
    for (size_t i = 0; i <= timed.size(); ++i) {
        if (i > 0)
            ordered.push_back(timed[i - 1].key);
        for (; u < untimed.size() && untimed[u].behind == i; ++u)
            ordered.push_back(untimed[u].key);
    }
    return ordered;
}

bool Envelope::insertKey(std::unique_ptr<EnvelopeKey> key)
{
    if (!key)
        return false;
    const float time = key->time;
    if (!untimed_ && ordered_ && !std::isnan(time)) {
        const auto at = std::upper_bound(times_.begin(), times_.end(), time) - times_.begin();
        keys_.insert(keys_.begin() + at, *key);
        times_.insert(times_.begin() + at, time);
        return true;
    }
    // The walk itself: in front of the first key with a later time. No time
    // is later than NaN, and NaN is later than none.
    size_t at = 0;
    while (at < keys_.size() && !(keys_[at].time > time))
        ++at;
    keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(at), *key);
    timesChanged();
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
    // The first key with a time: a key without one must not take the
    // times of all the others with it.
    const auto timed = std::find_if(keys_.begin(), keys_.end(), [](const EnvelopeKey& key) { return !std::isnan(key.time); });
    if (timed == keys_.end())
        return;
    const float first = timed->time;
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
    untimed_ = std::any_of(keys_.begin(), keys_.end(), [](const EnvelopeKey& key) { return std::isnan(key.time); });
    timed_.clear();
    if (untimed_)
        std::copy_if(keys_.begin(), keys_.end(), std::back_inserter(timed_),
                     [](const EnvelopeKey& key) { return !std::isnan(key.time); });
    const std::vector<EnvelopeKey>& keys = curve();
    times_.resize(keys.size());
    ordered_ = true;
    for (size_t i = 0; i < keys.size(); ++i) {
        times_[i] = keys[i].time;
        if (i > 0 && times_[i] < times_[i - 1])
            ordered_ = false;
    }
    lastSegment_ = 0;
}

float Envelope::evaluate(float time) const
{
    // A lone key gives its value at every time, whatever its time; so does
    // the first of keys none of which has a time.
    const std::vector<EnvelopeKey>& keys = curve();
    const int count = curveCount();
    if (count == 0)
        return keys_.empty() ? 0.0f : keys_[0].value;
    if (count == 1)
        return keys[0].value;

    const EnvelopeKey& first = keys.front();
    const EnvelopeKey& last = keys.back();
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
            return first.value + (time - first.time) * outgoing(0, 1) / (keys[1].time - first.time);
        return last.value + (time - last.time) * incoming(count - 2, count - 1) /
                                (last.time - keys[count - 2].time);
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
        while (k0 + 1 < curveCount() && times_[k0 + 1] < time)
            ++k0;
        return k0;
    }
    const int last = lastSegment_;
    if (last + 1 < curveCount()) {
        if (isSegmentStart(last, time))
            return last;
        if (last + 2 < curveCount() && isSegmentStart(last + 1, time))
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
    const std::vector<EnvelopeKey>& keys = curve();
    const EnvelopeKey& key0 = keys[k0];
    // Past the last key (possible after oscillating or an unknown
    // behaviour) the curve holds the last key's value.
    if (time == key0.time || k0 + 1 >= curveCount())
        return key0.value + offset;
    const int k1 = k0 + 1;
    const EnvelopeKey& key1 = keys[k1];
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
    const std::vector<EnvelopeKey>& keys = curve();
    const EnvelopeKey& key0 = keys[k0];
    const EnvelopeKey& key1 = keys[k1];
    const EnvelopeKey* previous = k0 > 0 ? &keys[k0 - 1] : nullptr;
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
    const std::vector<EnvelopeKey>& keys = curve();
    const EnvelopeKey& key0 = keys[k0];
    const EnvelopeKey& key1 = keys[k1];
    const EnvelopeKey* next = k1 + 1 < curveCount() ? &keys[k1 + 1] : nullptr;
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
    const std::vector<EnvelopeKey>& keys = curve();
    const EnvelopeKey& key0 = keys[k0];
    const EnvelopeKey& key1 = keys[k1];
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
