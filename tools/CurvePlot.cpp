/*
 * Renders a SampledCurve with cairo into a fixed-size PNG or SVG file. write picks the format from
 * the file name, creates the surface and hands a context to draw. draw paints the background and
 * title, then the axes, the clipped curves and keys, and the legend, all positioned by the Frame
 * from frameFor. frameFor derives the value span from the finite samples and keys and rounds its
 * ends to multiples of a tick step, which drawAxes reuses for the value ticks. Every cairo status
 * is checked, and any failure throws std::runtime_error naming the path.
 */
#include "tools/CurvePlot.h"
#include <algorithm>
#include <cairo-svg.h>
#include <cairo.h>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace CurvePlot {

namespace {

// Room around the plotting area: value labels on the left, the legend on
// the right (so it never hides the curve), the title above, time labels below.
constexpr double kMarginLeft = 70;
constexpr double kMarginRight = 160;
constexpr double kMarginTop = 44;
constexpr double kMarginBottom = 52;
constexpr double kLineWidth = 2;
constexpr double kKeyRadius = 3.5;
constexpr const char* kFont = "DejaVu Sans";

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// 1, 2 or 5 times a power of ten, so that about `count` steps cover `span`.
double niceStep(double span, int count)
{
    // Example: span 11 and count 6 give raw 1.83, magnitude 1 and fraction 1.83, so the step is 2;
    // span 0.33 gives raw 0.055, magnitude 0.01 and fraction 5.5, so the step is 0.05. The span
    // must be positive, because log10 of zero or a negative raw value is not finite.
    const double raw = span / count;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double fraction = raw / magnitude;
    const double nice = fraction < 1.5 ? 1 : fraction < 3 ? 2 : fraction < 7 ? 5 : 10;
    return nice * magnitude;
}

// Tick values from `from` to `to` (both within), multiples of `step`.
std::vector<double> ticks(double from, double to, double step)
{
    std::vector<double> values;
    // The 1e-9 tolerance keeps ends that are multiples of the step but land slightly off after
    // division. The tick at index zero is stored as exactly 0.0, so a negative zero never reaches
    // a label as "-0".
    for (double i = std::ceil(from / step - 1e-9); i * step <= to + step * 1e-9; ++i)
        values.push_back(std::abs(i) < 0.5 ? 0.0 : i * step);
    return values;
}

std::string tickLabel(double value)
{
    char text[32];
    // Six significant digits hide floating-point residue, so a tick computed as
    // 0.30000000000000004 prints as 0.3.
    std::snprintf(text, sizeof(text), "%.6g", value);
    return text;
}

void setColour(cairo_t* cr, const std::array<double, 3>& colour)
{
    cairo_set_source_rgb(cr, colour[0], colour[1], colour[2]);
}

enum class Align { Left, Centre, Right };

void text(cairo_t* cr, double x, double baseline, const std::string& words, Align align)
{
    cairo_text_extents_t extents;
    cairo_text_extents(cr, words.c_str(), &extents);
    // The shift uses the text's advance, so right-aligned labels end at x and centred ones
    // straddle it.
    const double shift = align == Align::Left ? 0 : align == Align::Centre ? extents.x_advance / 2 : extents.x_advance;
    cairo_move_to(cr, x - shift, baseline);
    cairo_show_text(cr, words.c_str());
}

void drawAxes(cairo_t* cr, const Frame& frame)
{
    const double bottom = frame.top + frame.height;
    const double timeStep = niceStep(frame.timeMax - frame.timeMin, 8);
    cairo_set_font_size(cr, 11);
    cairo_set_line_width(cr, 1);
    for (double value : ticks(frame.valueMin, frame.valueMax, frame.tickStep)) {
        // Rounding and adding half a pixel puts each 1-pixel line on pixel centres, so it stays
        // one pixel wide in the PNG.
        const double y = std::round(frame.y(value)) + 0.5;
        cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
        cairo_move_to(cr, frame.left, y);
        cairo_line_to(cr, frame.left + frame.width, y);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, frame.left - 5, y);
        cairo_line_to(cr, frame.left, y);
        cairo_stroke(cr);
        text(cr, frame.left - 8, y + 4, tickLabel(value), Align::Right);
    }
    for (double time : ticks(frame.timeMin, frame.timeMax, timeStep)) {
        const double x = std::round(frame.x(time)) + 0.5;
        cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
        cairo_move_to(cr, x, frame.top);
        cairo_line_to(cr, x, bottom);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, x, bottom);
        cairo_line_to(cr, x, bottom + 5);
        cairo_stroke(cr);
        text(cr, x, bottom + 18, tickLabel(time), Align::Centre);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    // The border is inset by half a pixel for the same crispness, which is why the width and
    // height shrink by one.
    cairo_rectangle(cr, frame.left + 0.5, frame.top + 0.5, frame.width - 1, frame.height - 1);
    cairo_stroke(cr);
    cairo_set_font_size(cr, 12);
    text(cr, frame.left + frame.width / 2, bottom + 40, "time (s)", Align::Centre);
}

// The component's line, broken where a value is not a number.
void drawLine(cairo_t* cr, const Frame& frame, const std::vector<float>& times, const std::vector<float>& values)
{
    bool drawing = false;
    for (size_t i = 0; i < times.size(); ++i) {
        // The values are indexed by the times' positions, so each component needs at least as many
        // values as there are times. A non-finite value ends the current run, and the next finite
        // point starts a new one with move_to.
        if (!std::isfinite(values[i])) {
            drawing = false;
            continue;
        }
        const double x = frame.x(times[i]);
        const double y = frame.y(values[i]);
        if (drawing)
            cairo_line_to(cr, x, y);
        else
            cairo_move_to(cr, x, y);
        drawing = true;
    }
    // The whole component is stroked once, so the round joins set by drawCurves apply between
    // segments.
    cairo_stroke(cr);
}

void drawKey(cairo_t* cr, double x, double y, const std::array<double, 3>& colour)
{
    // A text or line just drawn leaves a current point that the arc would
    // otherwise join with a line.
    cairo_new_path(cr);
    cairo_arc(cr, x, y, kKeyRadius, 0, 2 * M_PI);
    setColour(cr, colour);
    // Preserving the path lets the same circle receive the dark outline after the fill.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void drawCurves(cairo_t* cr, const SampledCurve& curve, const Frame& frame)
{
    // The clip cuts lines and keys that fall outside the plotting area. cairo_restore drops the
    // clip again before the legend draws in the right margin.
    cairo_save(cr);
    cairo_rectangle(cr, frame.left, frame.top, frame.width, frame.height);
    cairo_clip(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (size_t c = 0; c < curve.values.size(); ++c) {
        setColour(cr, componentColour(c));
        cairo_set_line_width(cr, kLineWidth);
        // A single sample yields only a move_to, which strokes nothing, so a dot with the line
        // width as its radius marks it instead.
        if (curve.times.size() == 1) {
            cairo_new_path(cr);
            cairo_arc(cr, frame.x(curve.times[0]), frame.y(curve.values[c][0]), kLineWidth, 0, 2 * M_PI);
            cairo_fill(cr);
        }
        drawLine(cr, frame, curve.times, curve.values[c]);
    }
    // Keys above every line, so that one line does not hide another's keys.
    for (size_t c = 0; c < curve.keys.size(); ++c)
        for (const CurveKey& key : curve.keys[c])
            if (std::isfinite(key.value))
                drawKey(cr, frame.x(key.time), frame.y(key.value), componentColour(c));
    cairo_restore(cr);
}

// "spectrum band 7", "spectrum bands 1, 2"; a long list is cut short to
// stay inside the legend's column.
std::string bandLabel(const std::vector<int>& bands)
{
    constexpr size_t kShown = 3;
    std::string label = bands.size() == 1 ? "spectrum band " : "spectrum bands ";
    // Example: bands {1, 2, 3, 4, 5} give "spectrum bands 1, 2, 3, ...", and {7} gives "spectrum
    // band 7".
    for (size_t i = 0; i < bands.size() && i < kShown; ++i)
        label += (i ? ", " : "") + std::to_string(bands[i]);
    return bands.size() > kShown ? label + ", ..." : label;
}

void drawLegend(cairo_t* cr, const SampledCurve& curve, const Frame& frame)
{
    const double x = frame.left + frame.width + 16;
    double y = frame.top + 12;
    bool anyKeys = false;
    // Entries follow components; bands and keys are optional per component through the size
    // checks. Each entry takes 18 pixels, plus 16 more when a band line follows.
    for (size_t c = 0; c < curve.components.size(); ++c) {
        setColour(cr, componentColour(c));
        cairo_set_line_width(cr, kLineWidth);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + 24, y);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_font_size(cr, 12);
        text(cr, x + 32, y + 4, curve.components[c], Align::Left);
        y += 18;
        if (c < curve.bands.size() && !curve.bands[c].empty()) {
            cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
            cairo_set_font_size(cr, 10);
            text(cr, x + 32, y + 2, bandLabel(curve.bands[c]), Align::Left);
            y += 16;
        }
        anyKeys |= c < curve.keys.size() && !curve.keys[c].empty();
    }
    if (anyKeys) {
        y += 4;
        // A white sample dot labelled "key" explains the dots, and it appears only when some
        // component has keys.
        drawKey(cr, x + 12, y, {1, 1, 1});
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_font_size(cr, 12);
        text(cr, x + 32, y + 4, "key", Align::Left);
    }
}

void draw(cairo_t* cr, const SampledCurve& curve)
{
    // The frame comes first because the title, axes, curves and legend all take their positions
    // from it.
    const Frame frame = frameFor(curve);
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    // Painting white gives both formats an opaque background before anything else is drawn.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_font_size(cr, 14);
    text(cr, frame.left, 26, curve.label, Align::Left);
    drawAxes(cr, frame);
    drawCurves(cr, curve, frame);
    drawLegend(cr, curve, frame);
}

void check(cairo_status_t status, const std::string& path)
{
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + path + ": " + cairo_status_to_string(status));
}

} // namespace

Format formatFor(const std::string& path)
{
    // The last dot decides, so "plot.v2.PNG" gives PNG. A name without a dot yields an empty
    // extension and throws.
    const size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "png")
        return Format::PNG;
    if (extension == "svg")
        return Format::SVG;
    throw std::runtime_error("cannot plot to \"" + path + "\": the name must end in .png or .svg");
}

Frame frameFor(const SampledCurve& curve)
{
    Frame frame;
    frame.left = kMarginLeft;
    frame.top = kMarginTop;
    frame.width = kWidth - kMarginLeft - kMarginRight;
    frame.height = kHeight - kMarginTop - kMarginBottom;
    // Times are taken as sorted, with front and back as the ends. Empty times keep the Frame
    // defaults of 0 to 1. A single time, or a last time not above the first, gets a one-second
    // span, so times {2} show 2 to 3.
    if (!curve.times.empty()) {
        frame.timeMin = curve.times.front();
        frame.timeMax = curve.times.back() > frame.timeMin ? curve.times.back() : frame.timeMin + 1;
    }

    double low = INFINITY, high = -INFINITY;
    auto take = [&](float value) {
        if (std::isfinite(value)) {
            low = std::min(low, double(value));
            high = std::max(high, double(value));
        }
    };
    for (const std::vector<float>& values : curve.values)
        std::for_each(values.begin(), values.end(), take);
    for (const std::vector<CurveKey>& keys : curve.keys)
        for (const CurveKey& key : keys)
            take(key.value);
    // The test also catches the case of no finite values, where low is still infinity and high
    // minus infinity, and falls back to 0 to 1.
    if (!(low <= high)) {
        low = 0;
        high = 1;
    }
    // A flat curve gets a span around it; any other a little air above and
    // below, so that its extremes do not sit on the frame.
    const double air = high > low ? 0.05 * (high - low) : std::max(0.1 * std::abs(low), 0.5);
    low -= air;
    high += air;
    frame.tickStep = niceStep(high - low, 6);
    frame.valueMin = std::floor(low / frame.tickStep) * frame.tickStep;
    frame.valueMax = std::ceil(high / frame.tickStep) * frame.tickStep;
    return frame;
}

std::array<double, 3> componentColour(size_t index)
{
    static const std::array<double, 3> colours[] = {
        {0.84, 0.15, 0.16}, {0.17, 0.63, 0.17}, {0.12, 0.47, 0.71}, {0.58, 0.40, 0.74}};
    // The palette has four colours, so a fifth component takes red again.
    return colours[index % 4];
}

void write(const SampledCurve& curve, const std::string& path)
{
    const Format format = formatFor(path);
    // An SVG surface streams to the file as it is drawn, while the PNG is drawn in memory and
    // saved after drawing.
    Surface surface(format == Format::SVG ? cairo_svg_surface_create(path.c_str(), kWidth, kHeight)
                                          : cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight));
    check(cairo_surface_status(surface.get()), path);
    {
        // The context lives in its own scope, so it is destroyed before the surface is written and
        // finished.
        Context cr(cairo_create(surface.get()));
        draw(cr.get(), curve);
        check(cairo_status(cr.get()), path);
    }
    if (format == Format::PNG)
        check(cairo_surface_write_to_png(surface.get(), path.c_str()), path);
    // Finishing flushes the SVG output, and the status check after it catches a failed write.
    cairo_surface_finish(surface.get());
    check(cairo_surface_status(surface.get()), path);
}

} // namespace CurvePlot
