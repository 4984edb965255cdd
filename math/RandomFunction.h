#pragma once
#include "core/CreatorRegistry.h"
#include "core/Function.h"

namespace Math {

// Follows the process-wide coherent noise between minimum and maximum;
// `scale` is the time span of one noise cell.
class RandomFunction : public Core::Function {
public:
    void fields(Core::FieldVisitor& v) override;
    float evaluate(float time) override;

    float minimum = 0.0f;
    float maximum = 1.0f;
    float scale = 1.0f;
};

ZORVO_CREATOR(RandomFunction);

} // namespace Math
