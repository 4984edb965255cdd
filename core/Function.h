#pragma once
#include "core/Streamable.h"
#include <cstdint>

namespace Core {

// How a variable merges a function's value into its base value.
enum CombineMode : int32_t {
    kCombineAdd = 0,
    kCombineSubtract = 1, // base - function
    kCombineMultiply = 2,
};

// A time function carried by a variable on top of its base value.
class Function : public virtual Streamable {
public:
    static constexpr const char* kTypeName = "Core::Function";

    void fields(FieldVisitor& v) override { v.i32("combineMode", combineMode); }
    // Not const: some functions keep state between calls (smoothing
    // history, the expression's time constant, private envelopes).
    virtual float evaluate(float time) = 0;

    // Any value other than the three modes makes variables ignore the function.
    int32_t combineMode = kCombineAdd;
};

} // namespace Core
