// The SEL expression language: compiling a text and evaluating it.
#include "anim/SEL.h"
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Ref<Core::SEL> expression(new Core::SEL);
    try {
        // A text that fails to compile ends the input; only one that compiles is evaluated.
        expression->compile(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception&) {
        return 0;
    }
    // Times include negative, huge, NaN and infinite values.
    const float times[] = {0.0f, 0.5f, -3.25f, 1e30f, NAN, INFINITY};
    for (float time : times)
        expression->evaluate(time);
    return 0;
}
