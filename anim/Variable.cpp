/*
 * Evaluates animatable variables and serialises them. Each numeric kind computes its result in
 * merged: an attached envelope first overwrites the stored value with its value at the time, then
 * each component's function is combined onto it by combine. setValue stores a value and calls
 * valueChanged, which rebuilds the owner of a rebuild-flagged variable. fields writes the common
 * header, then the value, then presence bits followed by only the attachments those bits mark.
 */
#include "anim/Variable.h"
#include <cmath>
#include <limits>

namespace Core {

namespace {

// Merges a function's value into a base value by the function's mode;
// an unknown mode leaves the base as it is.
float combine(float base, Function* function, float time)
{
    // With no function, the base comes back unchanged and nothing is evaluated.
    if (!function)
        return base;
    const float f = function->evaluate(time);
    // Example: base 2 and a function giving 3 give 5 with add, -1 with subtract and 6 with
    // multiply.
    switch (function->combineMode) {
    case kCombineAdd:
        return base + f;
    case kCombineSubtract:
        return base - f;
    case kCombineMultiply:
        return base * f;
    default:
        return base;
    }
}

// floor(v) as int32. Values beyond the int32 range saturate and NaN gives
// 0, where a plain conversion would be undefined.
int32_t floorToInt(float v)
{
    // Examples: 3.7 gives 3, -0.5 gives -1, 3e9 gives INT32_MAX and -3e9 gives INT32_MIN.
    const float f = std::floor(v);
    if (std::isnan(f))
        return 0;
    // Both bounds are exact floats, and f is already whole, so every f strictly between them fits
    // in int32.
    if (f <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    if (f >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(f);
}

const char* const kFunctionNames[4] = {"functionX", "functionY", "functionZ", "functionW"};

// The presence bits and the attached objects that follow them: bit 0 the
// envelope, bit k the function of component k - 1.
template <class EnvelopeT>
void attachmentFields(FieldVisitor& v, Ref<EnvelopeT>& envelope, Ref<Function>* functions, int count,
                      const char* const* functionNames)
{
    // When writing, the bits come from which attachments are set. When reading, they start at 0
    // and only v.presence can supply them, before the objects are visited. Example: a vector3 with
    // an envelope and functions for x and y only has presence 7.
    uint16_t presence = 0;
    if (!v.reading()) {
        if (envelope)
            presence |= 1;
        for (int i = 0; i < count; ++i)
            if (functions[i])
                presence |= static_cast<uint16_t>(1u << (i + 1));
    }
    // Five slots hold the envelope plus at most four components, so count must not exceed 4.
    const char* fieldNames[5] = {"envelope"};
    for (int i = 0; i < count; ++i)
        fieldNames[i + 1] = functionNames[i];
    v.presence("presence", presence, fieldNames, count + 1);
    if (presence & 1)
        objectField(v, "envelope", envelope);
    for (int i = 0; i < count; ++i)
        if (presence & (1u << (i + 1)))
            objectField(v, functionNames[i], functions[i]);
}

void copyOut(const float* c, Vector2Value& v) { v.x = c[0]; v.y = c[1]; }
void copyOut(const float* c, Vector3Value& v) { v.x = c[0]; v.y = c[1]; v.z = c[2]; }
void copyOut(const float* c, Vector4Value& v) { v.x = c[0]; v.y = c[1]; v.z = c[2]; v.w = c[3]; }
void copyIn(const Vector2Value& v, float* c) { c[0] = v.x; c[1] = v.y; }
void copyIn(const Vector3Value& v, float* c) { c[0] = v.x; c[1] = v.y; c[2] = v.z; }
void copyIn(const Vector4Value& v, float* c) { c[0] = v.x; c[1] = v.y; c[2] = v.z; c[3] = v.w; }

} // namespace

void Variable::fields(FieldVisitor& v)
{
    v.string("name", name_);
    v.string("description", description_);
    v.u8("constantFlag", constantFlag_);
    v.u8("rebuildFlag", rebuildFlag_);
    v.u8("hiddenFlag", hiddenFlag_);
}

void Variable::valueChanged()
{
    // With no owner, or with the rebuild flag clear, a new value changes nothing else.
    if (!owner_ || !rebuildFlag_)
        return;
    // Resources are destroyed before they are recreated, and this happens on every setValue, even
    // one that keeps the same value.
    owner_->destroyResources();
    owner_->createResources();
}

// Integer and float

void ScalarVariable::shiftKeys(float offset)
{
    if (envelope_)
        envelope_->shiftKeys(offset);
}

void ScalarVariable::scaleKeys(float origin, float factor)
{
    if (envelope_)
        envelope_->scaleKeys(origin, factor);
}

void ScalarVariable::attachments(FieldVisitor& v)
{
    const char* const names[1] = {"function"};
    attachmentFields(v, envelope_, &function_, 1, names);
}

void IntegerVariable::fields(FieldVisitor& v)
{
    Variable::fields(v);
    v.i32("value", value_);
    attachments(v);
}

int32_t IntegerVariable::merged(float time)
{
    // The envelope's result is floored and kept as the new stored value, so value() afterwards
    // returns the last keyed value.
    if (envelope_)
        value_ = floorToInt(envelope_->evaluate(time));
    // Example: a stored 5 with an added function giving 2.6 yields floor(7.6) = 7.
    return floorToInt(combine(static_cast<float>(value_), function_.get(), time));
}

void IntegerVariable::evaluate(float time, Value* out)
{
    const int32_t a = merged(time);
    // A holder of another kind is left as it was, although merged has still run and may have
    // updated the stored value.
    if (IntegerValue* holder = dynamic_cast<IntegerValue*>(out))
        holder->value = a;
}

void IntegerVariable::setValue(int32_t value)
{
    value_ = value;
    valueChanged();
}

void FloatVariable::fields(FieldVisitor& v)
{
    Variable::fields(v);
    v.f32("value", value_);
    attachments(v);
}

float FloatVariable::merged(float time)
{
    if (envelope_)
        value_ = envelope_->evaluate(time);
    return combine(value_, function_.get(), time);
}

void FloatVariable::evaluate(float time, Value* out)
{
    const float a = merged(time);
    if (FloatValue* holder = dynamic_cast<FloatValue*>(out))
        holder->value = a;
}

void FloatVariable::setValue(float value)
{
    value_ = value;
    valueChanged();
}

// String

void StringVariable::fields(FieldVisitor& v)
{
    Variable::fields(v);
    v.string("value", value_);
}

void StringVariable::evaluate(float, Value* out)
{
    if (StringValue* holder = dynamic_cast<StringValue*>(out))
        evaluateInto(0.0f, *holder);
}

void StringVariable::setValue(const std::string& value)
{
    value_ = value;
    valueChanged();
}

// Vectors

template <int N, class E, class V>
void VectorVariable<N, E, V>::fields(FieldVisitor& v)
{
    Variable::fields(v);
    v.floats("value", value_, N);
    // The value array comes before the presence bits, which are laid out as for scalars, with
    // functionX to functionW at bits 1 to N.
    attachmentFields(v, envelope_, functions_, N, kFunctionNames);
}

template <int N, class E, class V>
void VectorVariable<N, E, V>::merged(float time, float* out)
{
    if (envelope_) {
        const std::array<float, N> keyed = envelope_->evaluate(time);
        for (int i = 0; i < N; ++i)
            value_[i] = keyed[i];
    }
    for (int i = 0; i < N; ++i)
        out[i] = combine(value_[i], functions_[i].get(), time);
}

template <int N, class E, class V>
void VectorVariable<N, E, V>::evaluate(float time, Value* out)
{
    // Components are merged into a local array, so value_ keeps only what the envelope wrote.
    float components[N];
    merged(time, components);
    if (V* holder = dynamic_cast<V*>(out))
        copyOut(components, *holder);
}

template <int N, class E, class V>
void VectorVariable<N, E, V>::evaluateInto(float time, V& out)
{
    float components[N];
    merged(time, components);
    copyOut(components, out);
}

template <int N, class E, class V>
const char* VectorVariable<N, E, V>::kind() const
{
    static const char* const kinds[5] = {"", "", "vector2", "vector3", "vector4"};
    return kinds[N];
}

template <int N, class E, class V>
void VectorVariable<N, E, V>::shiftKeys(float offset)
{
    if (envelope_)
        envelope_->shiftKeys(offset);
}

template <int N, class E, class V>
void VectorVariable<N, E, V>::scaleKeys(float origin, float factor)
{
    if (envelope_)
        envelope_->scaleKeys(origin, factor);
}

template <int N, class E, class V>
V VectorVariable<N, E, V>::value() const
{
    V result;
    copyOut(value_, result);
    return result;
}

template <int N, class E, class V>
void VectorVariable<N, E, V>::setValue(const V& value)
{
    copyIn(value, value_);
    valueChanged();
}

// The template members are defined in this file, so these three instantiations are the only vector
// kinds that link.
template class VectorVariable<2, Math::Vector2Envelope, Vector2Value>;
template class VectorVariable<3, Math::Vector3Envelope, Vector3Value>;
template class VectorVariable<4, Math::Vector4Envelope, Vector4Value>;

} // namespace Core
