/*
 * Tests the SEL expression language: compiling text into a tree, evaluating it at a time, the
 * exact parser error messages, the nesting limit, and the stored body of an i32 combine mode
 * followed by the text. Each helper compiles a fresh SEL, so no case depends on another's tree. A
 * failed compile must leave the previous text and tree in place. The fft test writes the shared
 * spectrum array and zeroes it afterwards. The body test rebuilds the creator registry around its
 * reads.
 */
#include "core/BinaryStream.h"
#include "anim/CoreClasses.h"
#include "core/CreatorRegistry.h"
#include "anim/SEL.h"
#include "core/Spectrum.h"
#include "TestFiles.h"
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

using namespace Core;

namespace {

// Compiles and then evaluates at the given time. A compile error propagates as an exception and
// fails the calling test.
float evaluateText(const std::string& text, float time = 0.0f)
{
    SEL sel;
    sel.compile(text);
    return sel.evaluate(time);
}

// Returns the runtime_error message, or "no error" when the text compiles, so a wrong expectation
// shows up as a readable string mismatch.
std::string compileError(const std::string& text)
{
    SEL sel;
    try {
        sel.compile(text);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no error";
}

// Builds the body that SEL::read consumes: the combine mode as an i32, then the text. It has no
// class name; the registry test prepends "SEL\0" itself.
std::string selBody(int32_t mode, const std::string& text)
{
    std::ostringstream out;
    Binary::writeI32(out, mode);
    Binary::writeString(out, text);
    return out.str();
}

} // namespace

TEST(SEL, ExactValues)
{
    // Operators group to the right, so "10-2-3" is 10-(2-3)=11, "2^3^2" is 2^9=512, "1+2<=2" is
    // 1+(2<=2)=1+1=2, and "0-7%3" is 0-1=-1. Text after a complete expression is ignored, so "1 2"
    // gives 1.
    const struct {
        const char* text;
        float time;
        float expected;
    } cases[] = {
        {"1+2*3", 0, 7.0f},
        {"sin(pi/2)", 0, 1.0f},
        {"if time <= 2 then 1 else 5 endif", 2.0f, 1.0f},
        {"if time <= 2 then 1 else 5 endif", 2.5f, 5.0f},
        {"1 2", 0, 1.0f},
        {"", 3.0f, 0.0f},
        {"10-2-3", 0, 11.0f}, // every operator associates to the right
        {"8/4/2", 0, 4.0f},
        {"2^3^2", 0, 512.0f},
        {"1+2<=2", 0, 2.0f},
        {"3<=2", 0, 0.0f},
        {"-1", 0, 0.0f}, // no unary minus: a stray operator is a name worth 0
        {"0-1", 0, -1.0f},
        {"(1+2)*3", 0, 0.0f},
        {"x", 0, 0.0f},
        {"foo(2)", 0, 0.0f},
        {"7%3", 0, 1.0f},
        {"0-7%3", 0, -1.0f},
        {"time*2", 3.0f, 6.0f},
        {"1e-3", 0, 0.001f},
        {".5+2.", 0, 2.5f},
        {"1.5.5", 0, 1.5f}, // a second dot ends the number
        {"e", 0, 2.7182817f},
        {"zero+pi", 0, 3.1415927f},
        {"sqrt(16)+abs(0-3)", 0, 7.0f},
        {"floor(2.7)+ceil(2.2)", 0, 5.0f},
        {"exp(0)+cos(0)", 0, 2.0f},
        {"\t1 +\r\n 1 ", 0, 2.0f},
        {"if 0 then 1/0 else 2 endif", 0, 2.0f},
    };
    // The text is streamed into each failure so the failing case is named.
    for (const auto& c : cases)
        EXPECT_EQ(evaluateText(c.text, c.time), c.expected) << c.text;

    // These results are compared within a tolerance because float rounding need not hit the exact
    // value.
    EXPECT_NEAR(evaluateText("deg(pi)"), 180.0f, 1e-4f);
    EXPECT_NEAR(evaluateText("rad(180)"), 3.1415927f, 1e-6f);
    EXPECT_NEAR(evaluateText("log(e)"), 1.0f, 1e-6f);
    EXPECT_NEAR(evaluateText("atan(1)*4"), 3.1415927f, 1e-6f);
    // Division by zero and the root of a negative number give inf and NaN rather than throwing.
    EXPECT_TRUE(std::isinf(evaluateText("1/0")));
    EXPECT_TRUE(std::isnan(evaluateText("sqrt(0-1)")));
}

TEST(SEL, FftReadsTheNearestSpectrumBand)
{
    // Band 511 is the last written here; 600, a negative index and NaN all read as 0. The index is
    // rounded to the nearest band: 3.4 and 2.5 both land on band 3.
    spectrum[3] = 0.75f;
    spectrum[511] = 0.5f;
    EXPECT_EQ(evaluateText("fft(3.4)"), 0.75f);
    EXPECT_EQ(evaluateText("fft(2.5)"), 0.75f);
    EXPECT_EQ(evaluateText("fft(511)"), 0.5f);
    EXPECT_EQ(evaluateText("fft(600)"), 0.0f);
    EXPECT_EQ(evaluateText("fft(0-1)"), 0.0f);
    EXPECT_EQ(evaluateText("fft(sqrt(0-1))"), 0.0f);
    // spectrum is global, so the bands set above are cleared for later tests.
    std::fill(spectrum, spectrum + kSpectrumSize, 0.0f);
}

TEST(SEL, ParseErrors)
{
    // A '<' must be followed by '=', so "1<2" reports the 2. An underscore is not part of a name.
    EXPECT_EQ(compileError("x>1"), "SEL Parser got unknown token >");
    EXPECT_EQ(compileError("1<2"), "SEL Parser expected '=' got 2");
    EXPECT_EQ(compileError("if 1 then 2 endif"), "SEL Parser expected 'else' but got 'endif'");
    EXPECT_EQ(compileError("sin(1"), "SEL Parser expected ')' but got ''");
    EXPECT_EQ(compileError("a_b"), "SEL Parser got unknown token _");
}

TEST(SEL, FailedCompileKeepsTheOldTextAndTree)
{
    SEL sel;
    sel.compile("time+1");
    // The throwing compile must not replace the source or tree: time+1 still gives 3 at time 2.
    EXPECT_THROW(sel.compile("1<"), std::runtime_error);
    EXPECT_EQ(sel.source(), "time+1");
    EXPECT_EQ(sel.evaluate(2.0f), 3.0f);
    sel.compile(""); // an empty text changes nothing
    EXPECT_EQ(sel.source(), "time+1");
    EXPECT_EQ(sel.evaluate(1.0f), 2.0f);
}

TEST(SEL, NestingIsBounded)
{
    // Long right-associative chains are nesting as well.
    std::string sum = "1";
    // 200 chained additions are still within the depth limit.
    for (int i = 0; i < 200; ++i)
        sum += "+1";
    EXPECT_EQ(evaluateText(sum), 201.0f);

    std::string chain = "1";
    for (int i = 0; i < 100000; ++i)
        chain += "+1";
    // 100000 additions exceed the limit and give the depth error instead of exhausting the stack.
    EXPECT_EQ(compileError(chain), "SEL Parser expression is nested too deeply");

    std::string calls;
    for (int i = 0; i < 100000; ++i)
        calls += "sin(";
    // Unclosed calls hit the depth limit before the missing ')' is ever reached.
    EXPECT_EQ(compileError(calls), "SEL Parser expression is nested too deeply");
}

TEST(SEL, BodyRoundTripsAndCompilesWhenRead)
{
    // The registry is rebuilt so that it knows the SEL creator for the read below, and it is
    // destroyed again at the end.
    CreatorRegistry::destroyInstance();
    registerCoreClasses();

    const std::string body = selBody(2, "if time <= 1 then 3 else 4 endif");
    std::istringstream in(body);
    SEL sel;
    sel.read(in);
    // read sets combineMode and compiles the text, so evaluate works at once: 0.5 <= 1 gives 3,
    // and 1.5 gives 4.
    EXPECT_EQ(sel.combineMode, 2);
    EXPECT_EQ(sel.evaluate(0.5f), 3.0f);
    EXPECT_EQ(sel.evaluate(1.5f), 4.0f);
    std::ostringstream out;
    sel.write(out);
    // Writing reproduces the read bytes exactly; hex makes a mismatch readable.
    EXPECT_EQ(TestFiles::hex(out.str()), TestFiles::hex(body));

    // A stored text that does not parse stops loading with the parser's error.
    std::string bad = std::string("SEL\0", 4) + selBody(0, "1<2");
    std::istringstream badIn(bad);
    try {
        // A full registry read compiles the stored text, so the parser's message escapes as the
        // load error.
        CreatorRegistry::instance().readObject(badIn);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "SEL Parser expected '=' got 2");
    }
    // Tools reading only the data do not compile.
    std::istringstream dataIn(bad);
    // In Data mode the text is kept uncompiled, and writing it back gives the body without its
    // four class-name bytes.
    Ref<Streamable> data = CreatorRegistry::instance().readObject(dataIn, BinaryReader::Mode::Data);
    ASSERT_TRUE(data);
    std::ostringstream dataOut;
    data->write(dataOut);
    EXPECT_EQ(dataOut.str(), bad.substr(4));
    CreatorRegistry::destroyInstance();
}
