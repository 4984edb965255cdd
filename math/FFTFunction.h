#pragma once
#include "core/CreatorRegistry.h"
#include "core/Function.h"
#include <vector>

namespace Math {

// Follows one band of the music spectrum, optionally averaged over the
// last `historyLength` evaluations.
class FFTFunction : public Core::Function {
public:
    // The longest history kept; a longer stored length is served by this many entries.
    static constexpr int32_t kMaxHistory = 65536;

    void fields(Core::FieldVisitor& v) override;
    // Reads the body, then starts an empty history.
    void read(std::istream& in) override;
    float evaluate(float time) override;

    int32_t band = 0;
    int32_t historyLength = 0;
    float scale = 1.0f;
    float offset = 0.0f;

private:
    // -1 marks an entry not filled yet.
    std::vector<float> history_;
};

ZORVO_CREATOR(FFTFunction);

} // namespace Math
