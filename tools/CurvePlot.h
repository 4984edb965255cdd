#pragma once
#include "tools/TrackSampler.h"
#include <array>
#include <string>

// Draws a sampled curve as a picture: time and value axes with labelled
// ticks, one line per component in its own colour with a legend, the
// envelope keys as dots on the curve and, where a component follows the
// music spectrum, its band named in the legend.
namespace CurvePlot {

constexpr int kWidth = 800;
constexpr int kHeight = 480;

enum class Format { PNG, SVG };

// The format a file name asks for by its extension (.png or .svg, any case).
// Throws std::runtime_error naming the file for any other.
Format formatFor(const std::string& path);

// Where the curve lands: the pixel rectangle of the plotting area and the
// time and value spans it shows.
struct Frame {
    double left = 0, top = 0, width = 0, height = 0;
    double timeMin = 0, timeMax = 1, valueMin = 0, valueMax = 1;
    double tickStep = 1; // between value ticks; the span's ends are multiples of it

    double x(double time) const { return left + (time - timeMin) / (timeMax - timeMin) * width; }
    double y(double value) const { return top + (valueMax - value) / (valueMax - valueMin) * height; }
};

// The frame the plot of this curve uses.
Frame frameFor(const SampledCurve& curve);

// The colour of component `index`'s line, red, green and blue in 0..1
// (x, y, z, w as red, green, blue, purple, so colours read as themselves).
std::array<double, 3> componentColour(size_t index);

// Writes the plot to `path` as PNG or SVG (by formatFor). Throws
// std::runtime_error when the extension is unknown or the file cannot be written.
void write(const SampledCurve& curve, const std::string& path);

} // namespace CurvePlot
