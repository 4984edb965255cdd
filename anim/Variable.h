#pragma once
#include "core/CreatorRegistry.h"
#include "core/Function.h"
#include "core/Node.h"
#include "core/Streamable.h"
#include "core/Value.h"
#include "math/Envelope.h"
#include <cstdint>
#include <string>

namespace Core {

// A named animatable parameter: a stored base value, optionally replaced by
// an envelope at every evaluation, plus one time function per component
// merged on top by the function's combineMode.
class Variable : public virtual Streamable {
public:
    static constexpr const char* kTypeName = "Core::Variable";

    void fields(FieldVisitor& v) override;

    // Fills `out` when it is a holder of the variable's own kind.
    virtual void evaluate(float time, Value* out) = 0;
    // "integer", "float", "string", "vector2", "vector3" or "vector4": the
    // kind of holder evaluate fills.
    virtual const char* kind() const = 0;
    virtual void shiftKeys(float offset) = 0;
    virtual void scaleKeys(float origin, float factor) = 0;

    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& description() const { return description_; }
    void setDescription(const std::string& description) { description_ = description; }

    bool constantFlag() const { return constantFlag_ != 0; }
    bool rebuildFlag() const { return rebuildFlag_ != 0; }
    bool hiddenFlag() const { return hiddenFlag_ != 0; }
    void setConstantFlag(bool flag) { constantFlag_ = flag ? 1 : 0; }
    void setRebuildFlag(bool flag) { rebuildFlag_ = flag ? 1 : 0; }
    void setHiddenFlag(bool flag) { hiddenFlag_ = flag ? 1 : 0; }

    Node* owner() const { return owner_.get(); }
    // A null owner leaves the old one in place.
    void setOwner(const Ref<Node>& owner) { owner_ = owner; }
    // Forgets the owner, which usually holds this variable.
    void releaseOwner() { owner_.reset(); }

protected:
    // After a setValue: a rebuild-flagged variable makes its owner rebuild
    // what it derived from the old value.
    void valueChanged();

private:
    Ref<Node> owner_;
    std::string name_;
    std::string description_;
    uint8_t constantFlag_ = 0;
    uint8_t rebuildFlag_ = 0;
    uint8_t hiddenFlag_ = 0;
};

// The parts integer and float variables share: one envelope, one function.
class ScalarVariable : public Variable {
public:
    void shiftKeys(float offset) override;
    void scaleKeys(float origin, float factor) override;

    Math::Envelope* envelope() const { return envelope_.get(); }
    void setEnvelope(const Ref<Math::Envelope>& envelope) { envelope_ = envelope; }
    Function* function() const { return function_.get(); }
    void setFunction(const Ref<Function>& function) { function_ = function; }

protected:
    // The presence bits and the attached objects, after the value.
    void attachments(FieldVisitor& v);

    Ref<Math::Envelope> envelope_;
    Ref<Function> function_;
};

class IntegerVariable : public ScalarVariable {
public:
    using ValueType = IntegerValue;
    void fields(FieldVisitor& v) override;
    void evaluate(float time, Value* out) override;
    // evaluate for a holder known to be of this kind (VariableHandle).
    void evaluateInto(float time, IntegerValue& out) { out.value = merged(time); }
    const char* kind() const override { return "integer"; }

    int32_t value() const { return value_; }
    void setValue(int32_t value);

private:
    int32_t merged(float time);
    int32_t value_ = 0;
};

class FloatVariable : public ScalarVariable {
public:
    using ValueType = FloatValue;
    void fields(FieldVisitor& v) override;
    void evaluate(float time, Value* out) override;
    // evaluate for a holder known to be of this kind (VariableHandle).
    void evaluateInto(float time, FloatValue& out) { out.value = merged(time); }
    const char* kind() const override { return "float"; }

    float value() const { return value_; }
    void setValue(float value);

private:
    float merged(float time);
    float value_ = 0.0f;
};

class StringVariable : public Variable {
public:
    using ValueType = StringValue;
    void fields(FieldVisitor& v) override;
    void evaluate(float time, Value* out) override;
    void evaluateInto(float, StringValue& out) { out.value = value_; }
    const char* kind() const override { return "string"; }
    void shiftKeys(float) override {}
    void scaleKeys(float, float) override {}

    const std::string& value() const { return value_; }
    void setValue(const std::string& value);

private:
    std::string value_;
};

// The vector kinds: N float components (x, y, z, w), an N-component
// envelope and one function per component.
template <int N, class VectorEnvelopeT, class ValueT>
class VectorVariable : public Variable {
public:
    using ValueType = ValueT;
    void fields(FieldVisitor& v) override;
    void evaluate(float time, Value* out) override;
    void evaluateInto(float time, ValueT& out);
    const char* kind() const override;
    void shiftKeys(float offset) override;
    void scaleKeys(float origin, float factor) override;

    ValueT value() const;
    void setValue(const ValueT& value);
    VectorEnvelopeT* envelope() const { return envelope_.get(); }
    void setEnvelope(const Ref<VectorEnvelopeT>& envelope) { envelope_ = envelope; }
    Function* function(int component) const { return functions_[component].get(); }
    void setFunction(int component, const Ref<Function>& function) { functions_[component] = function; }

protected:
    float value_[N] = {};

private:
    void merged(float time, float* out);
    Ref<VectorEnvelopeT> envelope_;
    Ref<Function> functions_[N];
};

class Vector2Variable : public VectorVariable<2, Math::Vector2Envelope, Vector2Value> {};
class Vector3Variable : public VectorVariable<3, Math::Vector3Envelope, Vector3Value> {};
class Vector4Variable : public VectorVariable<4, Math::Vector4Envelope, Vector4Value> {
public:
    Vector4Variable() { value_[3] = 1.0f; }
};

// The variable class that fills a holder of kind ValueT.
template <class ValueT> struct VariableOfValue;
template <> struct VariableOfValue<IntegerValue> {
    using type = IntegerVariable;
    static constexpr const char* kind = "integer";
};
template <> struct VariableOfValue<FloatValue> {
    using type = FloatVariable;
    static constexpr const char* kind = "float";
};
template <> struct VariableOfValue<StringValue> {
    using type = StringVariable;
    static constexpr const char* kind = "string";
};
template <> struct VariableOfValue<Vector2Value> {
    using type = Vector2Variable;
    static constexpr const char* kind = "vector2";
};
template <> struct VariableOfValue<Vector3Value> {
    using type = Vector3Variable;
    static constexpr const char* kind = "vector3";
};
template <> struct VariableOfValue<Vector4Value> {
    using type = Vector4Variable;
    static constexpr const char* kind = "vector4";
};

ZORVO_CREATOR(StringVariable);
ZORVO_CREATOR(IntegerVariable);
ZORVO_CREATOR(FloatVariable);
ZORVO_CREATOR(Vector2Variable);
ZORVO_CREATOR(Vector3Variable);
ZORVO_CREATOR(Vector4Variable);

} // namespace Core
