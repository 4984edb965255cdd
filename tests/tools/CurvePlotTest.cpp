/*
 * Tests CurvePlot, which draws a SampledCurve as a PNG or SVG, and the zorvo-dump --plot option,
 * which samples a show variable and plots it. The PNG tests read the picture back and compare
 * pixel colours with the positions that CurvePlot::frameFor maps times and values to, so lines and
 * key dots are checked where the frame says they should be. The SVG test checks only the text
 * structure, and formatFor picks the format from the file name's extension. writeShow and sampled
 * build a small package and sample it in-process, each creating and then destroying the creator
 * registry around its work.
 */
#include "ImageFiles.h"
#include "RunTool.h"
#include "ShowFiles.h"
#include "TestFiles.h"
#include "Tree.h"
#include "anim/SEL.h"
#include "core/QXCFormat.h"
#include "efx/ImageEffect.h"
#include "math/Envelope.h"
#include "math/FFTFunction.h"
#include "tools/CurvePlot.h"
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

using TestFiles::runTool;
using TestFiles::shellQuote;

namespace {

// x rises from 0 at t = 0 to 90 at t = 1 and stays there until t = 2 (keys
// at 0 and 1); y stays at 30 (one key at 1.5).
SampledCurve rampAndConstant()
{
    // 201 samples at t = 0, 0.01 … 2; component 0 has keys at t = 0 and 1, component 1 has one
    // key, and bands lists component 1's band 7.
    SampledCurve curve;
    curve.label = "intro/logo:PivotPoint";
    curve.components = {"x", "y"};
    curve.values.resize(2);
    for (int i = 0; i <= 200; ++i) {
        const float t = i * 0.01f;
        curve.times.push_back(t);
        curve.values[0].push_back(t < 1 ? 90 * t : 90);
        curve.values[1].push_back(30);
    }
    curve.keys = {{{0, 0}, {1, 90}}, {{1.5f, 30}}};
    curve.bands = {{}, {7}};
    return curve;
}

// An RGBA picture read from a PNG, four bytes per pixel in rows from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    // Byte offset (y * width + x) * 4; for example (3, 2) in a picture 10 wide starts at byte 92.
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
    // Compares red, green and blue only, each scaled to 0..255; colour 0.15 becomes 38, so with
    // tolerance 50 any channel from 0 to 88 passes.
    bool near(int x, int y, const std::array<double, 3>& colour, int tolerance = 50) const
    {
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(at(x, y)[c]) - int(std::lround(colour[c] * 255))) > tolerance)
                return false;
        return true;
    }
};

// EXPECT rather than ASSERT, so the picture is returned even when reading fails.
Picture readPicture(const std::string& path)
{
    Picture picture;
    EXPECT_TRUE(ImageFiles::readPngFile(path, picture.width, picture.height, picture.rgba)) << path;
    return picture;
}

// Inside the plotting area, the rows of column x that have the colour.
std::vector<int> rowsOfColour(const Picture& picture, const CurvePlot::Frame& frame, int x,
                              const std::array<double, 3>& colour)
{
    // Scans from frame.top + 2 to two rows short of the frame's bottom, so the rows at the frame's
    // top and bottom edges are left out.
    std::vector<int> rows;
    for (int y = int(frame.top) + 2; y < int(frame.top + frame.height) - 2; ++y)
        if (picture.near(x, y, colour))
            rows.push_back(y);
    return rows;
}

// Each component's line is where its value says in the given columns, and
// nowhere else in them.
void expectLinesAt(const Picture& picture, const SampledCurve& curve, const std::vector<float>& times)
{
    const CurvePlot::Frame frame = CurvePlot::frameFor(curve);
    for (float t : times) {
        // The sample index assumes evenly spaced times: for t = 0.25, first time 0 and step 0.01,
        // it is 25.
        const size_t sample = size_t(std::lround((t - curve.times.front()) / (curve.times[1] - curve.times[0])));
        const int x = int(std::lround(frame.x(t)));
        for (size_t c = 0; c < curve.values.size(); ++c) {
            // Each component is checked in its own colour, and every row of that colour in the
            // column must lie within 3 pixels of the mapped value.
            const double expected = frame.y(curve.values[c][sample]);
            const std::vector<int> rows = rowsOfColour(picture, frame, x, CurvePlot::componentColour(c));
            EXPECT_FALSE(rows.empty()) << "component " << c << " at t=" << t << " expected near row " << expected;
            for (int row : rows)
                EXPECT_NEAR(row, expected, 3.0) << "component " << c << " at t=" << t;
        }
    }
}

TEST(CurvePlot, PngLinesLieWhereTheValuesSay)
{
    TestFiles::TempDir dir;
    const SampledCurve curve = rampAndConstant();
    const std::string path = dir.file("curve.png");
    CurvePlot::write(curve, path);
    const Picture picture = readPicture(path);
    ASSERT_EQ(picture.width, CurvePlot::kWidth);
    ASSERT_EQ(picture.height, CurvePlot::kHeight);
    expectLinesAt(picture, curve, {0.1f, 0.25f, 0.5f, 0.8f, 1.25f, 1.75f});

    // The frame spans at least the values 0..90 and exactly the times 0..2.
    const CurvePlot::Frame frame = CurvePlot::frameFor(curve);
    EXPECT_LE(frame.valueMin, 0.0);
    EXPECT_GE(frame.valueMax, 90.0);
    EXPECT_EQ(frame.timeMin, 0.0);
    EXPECT_FLOAT_EQ(frame.timeMax, 2.0);

    // Keys are dots with a dark rim: dark pixels around the key, none on
    // the bare line between keys.
    auto darkNear = [&](double t, double value) {
        // Looks 5 rows above and below the mapped point for pixels near dark grey; the bare line
        // has none, so a key dot is the only thing that can match.
        const int x = int(std::lround(frame.x(t)));
        const int y = int(std::lround(frame.y(value)));
        for (int dy = -5; dy <= 5; ++dy)
            if (picture.near(x, y + dy, {0.15, 0.15, 0.15}, 40))
                return true;
        return false;
    };
    EXPECT_TRUE(darkNear(1.0, 90));
    EXPECT_TRUE(darkNear(1.5, 30));
    // t = 1.25 lies on x's flat part and t = 0.75 on y's line, with no key at either.
    EXPECT_FALSE(darkNear(1.25, 90));
    EXPECT_FALSE(darkNear(0.75, 30));
}

TEST(CurvePlot, FlatCurveGetsASpanAroundIt)
{
    TestFiles::TempDir dir;
    SampledCurve curve;
    curve.label = ":BPM";
    curve.components = {"value"};
    curve.times = {0, 0.5f, 1, 1.5f, 2};
    curve.values = {{60, 60, 60, 60, 60}};
    curve.keys = {{}};
    curve.bands = {{}};
    // All values are 60, so frameFor must still give a nonzero span, with 60 strictly inside it.
    const CurvePlot::Frame frame = CurvePlot::frameFor(curve);
    EXPECT_LT(frame.valueMin, 60.0);
    EXPECT_GT(frame.valueMax, 60.0);
    // The extension is in upper case; formatFor accepts it, as it accepts "a.Svg" below.
    const std::string path = dir.file("flat.PNG");
    CurvePlot::write(curve, path);
    expectLinesAt(readPicture(path), curve, {0.5f, 1.0f, 1.5f});
}

TEST(CurvePlot, SvgHoldsPathsAndOtherNamesAreRefused)
{
    TestFiles::TempDir dir;
    const std::string svg = dir.file("curve.svg");
    CurvePlot::write(rampAndConstant(), svg);
    const std::string text = TestFiles::readFile(svg);
    EXPECT_NE(text.find("<svg"), std::string::npos);
    // Axes and grid are drawn one pixel wide; the curves two.
    const size_t curve = text.find("stroke-width:2;");
    ASSERT_NE(curve, std::string::npos);
    EXPECT_NE(text.rfind("<path", curve), std::string::npos);

    EXPECT_EQ(CurvePlot::formatFor("a.Svg"), CurvePlot::Format::SVG);
    // A gif name, a name without an extension and a bare "png" are all refused with the same
    // message.
    for (const char* name : {"curve.gif", "curve", "png"}) {
        try {
            CurvePlot::formatFor(name);
            ADD_FAILURE() << name;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()),
                      "cannot plot to \"" + std::string(name) + "\": the name must end in .png or .svg");
        }
    }
    // A PNG path in a missing directory makes write throw instead of failing silently.
    EXPECT_THROW(CurvePlot::write(rampAndConstant(), dir.file("no/such/dir.png")), std::runtime_error);
}

// track (0..2) / intro / logo: Angle rises from 0 to 90 over the first
// second; PivotPoint's x follows bands 1 and 2 through an expression, its y
// band 7 through a spectrum function.
std::string writeShow(const TestFiles::TempDir& dir)
{
    using namespace ShowFiles;
    // Classes are registered here and the registry is destroyed once the package is written, so
    // the caller starts with none.
    registerClasses();
    Tree<EFX::Track> track = node<EFX::Track>("track", 0, 2);
    Tree<EFX::Sequence> intro = node<EFX::Sequence>("intro", 0, 2);
    Tree<EFX::ImageEffect> logo = node<EFX::ImageEffect>("logo", 0, 2);
    Ref<Math::Envelope> rise(new Math::Envelope);
    rise->insertKey(Math::EnvelopeKey::linear(0, 0));
    rise->insertKey(Math::EnvelopeKey::linear(90, 1));
    static_cast<Core::FloatVariable*>(logo->getVariable("Angle").get())->setEnvelope(rise);
    Ref<Math::FFTFunction> band(new Math::FFTFunction);
    band->band = 7;
    Ref<Core::SEL> beat(new Core::SEL);
    // fft(1) appears twice, yet the test below expects bands {1, 2} for x, with each band listed
    // once.
    beat->compile("0.3*fft(1)+0.3*fft(2.4)+fft(1)");
    auto* pivot = static_cast<Core::Vector2Variable*>(logo->getVariable("PivotPoint").get());
    // Component 0 (x) follows the expression and component 1 (y) the spectrum function, which the
    // bands {{1, 2}, {7}} below reflect.
    pivot->setFunction(0, beat);
    pivot->setFunction(1, band);
    intro->addChild(logo);
    track->addChild(intro);
    const std::string path = dir.file("show.qxc");
    writePackage(path, {trackResource(track)});
    CreatorRegistry::destroyInstance();
    return path;
}

SampledCurve sampled(const std::string& package, const std::string& target)
{
    ShowFiles::registerClasses();
    Ref<Core::QXCFormat> format(new Core::QXCFormat);
    // Loads the package into the format, which sampleCurve then reads the track from.
    format->setDataOnly(true);
    format->load(package);
    SampleRequest request;
    EXPECT_TRUE(parseSampleTarget(target, request));
    // Samples from the request's default start to t = 2 in steps of 0.01.
    request.to = 2;
    request.step = 0.01f;
    SampledCurve curve = sampleCurve(*format, request);
    // The loaded objects are released before the registry that created their classes is destroyed.
    format.reset();
    CreatorRegistry::destroyInstance();
    return curve;
}

TEST(CurvePlot, DumpPlotsTheSampledVariable)
{
    TestFiles::TempDir dir;
    const std::string show = writeShow(dir);
    const std::string png = dir.file("angle.png");
    // When plotting, the tool writes the picture and prints nothing to standard output.
    auto run = runTool("zorvo-dump", shellQuote(show) + " --sample intro/logo:Angle --step 0.01 --plot " +
                                         shellQuote(png));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");

    const SampledCurve angle = sampled(show, "intro/logo:Angle");
    // Angle has one component with two keys, the second at (1, 90), and no bands.
    ASSERT_EQ(angle.keys.size(), 1u);
    ASSERT_EQ(angle.keys[0].size(), 2u);
    EXPECT_EQ(angle.keys[0][1].time, 1.0f);
    EXPECT_EQ(angle.keys[0][1].value, 90.0f);
    EXPECT_EQ(angle.bands, std::vector<std::vector<int>>{{}});
    expectLinesAt(readPicture(png), angle, {0.25f, 0.5f, 1.5f});

    const SampledCurve pivot = sampled(show, "intro/logo:PivotPoint");
    EXPECT_EQ(pivot.components, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(pivot.bands, (std::vector<std::vector<int>>{{1, 2}, {7}}));

    struct Case {
        const char* args;
        const char* err;
    };
    // Each refused run exits with status 1 and exactly one line on standard error.
    const Case cases[] = {
        {" --sample intro/logo:Angle --plot curve.gif",
         "zorvo-dump: cannot plot to \"curve.gif\": the name must end in .png or .svg\n"},
        {" --sample intro/logo:Texture --plot text.png",
         "zorvo-dump: variable \"Texture\" holds text, which has no curve to plot\n"},
    };
    for (const Case& c : cases) {
        auto failed = runTool("zorvo-dump", shellQuote(show) + c.args);
        EXPECT_EQ(failed.status, 1) << c.args;
        EXPECT_EQ(failed.err, c.err) << c.args;
    }
}

} // namespace
