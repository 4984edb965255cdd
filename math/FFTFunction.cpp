/*
 * Turns one band of the shared spectrum table into a scaled, offset sample. Once read() has sized
 * a history from historyLength, it returns the mean of the recent samples instead; before that,
 * evaluate() returns the raw sample.
 */
#include "math/FFTFunction.h"
#include "core/Spectrum.h"
#include <algorithm>

namespace Math {

void FFTFunction::fields(Core::FieldVisitor& v)
{
    Function::fields(v);
    v.i32("band", band);
    v.i32("historyLength", historyLength);
    v.f32("scale", scale);
    v.f32("offset", offset);
}

void FFTFunction::read(std::istream& in)
{
    Streamable::read(in);
    history_.clear();
    if (historyLength > 0)
        history_.assign(static_cast<size_t>(std::min(historyLength, kMaxHistory)), -1.0f);
}

float FFTFunction::evaluate(float)
{
    // Bands outside the table read as silence.
    const float level = (band >= 0 && band < kSpectrumSize) ? spectrum[band] : 0.0f;
    const float s = level * scale + offset;
    if (historyLength <= 0 || history_.empty())
        return s;

    // Each call shifts the window by one, whatever the time. Entries at or below -1 are skipped,
    // so with a history of 3 the first call averages s alone.
    std::copy(history_.begin() + 1, history_.end(), history_.begin());
    history_.back() = s;

    float sum = 0.0f;
    int filled = 0;
    for (float entry : history_) {
        if (entry > -1.0f) {
            sum += entry;
            ++filled;
        }
    }
    return filled == 0 ? s : sum / static_cast<float>(filled);
}

} // namespace Math
