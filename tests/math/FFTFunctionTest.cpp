/*
 * Checks FFTFunction, which reads one band of the shared spectrum table, scales and offsets it,
 * and averages it over recent evaluations when a history length is set. Functions are built by
 * writing a body and reading it back, because reading is what starts the history. TearDown zeros
 * the whole table after each test, so levels set by one test cannot reach the next.
 */
#include "core/BinaryStream.h"
#include "core/Spectrum.h"
#include "math/FFTFunction.h"
#include "TestFiles.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>

using namespace Math;

namespace {

class FFTFunctionTest : public ::testing::Test {
protected:
    void TearDown() override { std::fill(spectrum, spectrum + kSpectrumSize, 0.0f); }

    // A function read from a body, which is what starts its history.
    static Ref<FFTFunction> readFunction(int32_t band, int32_t historyLength, float scale, float offset)
    {
        std::ostringstream out;
        Core::Binary::writeI32(out, 0);
        Core::Binary::writeI32(out, band);
        Core::Binary::writeI32(out, historyLength);
        Core::Binary::writeF32(out, scale);
        Core::Binary::writeF32(out, offset);
        std::istringstream in(out.str());
        Ref<FFTFunction> function(new FFTFunction);
        function->read(in);
        return function;
    }
};

} // namespace

TEST_F(FFTFunctionTest, HistoryAveragesTheFilledEntries)
{
    Ref<FFTFunction> function = readFunction(5, 3, 1.0f, 0.0f);
    const float levels[] = {0.3f, 0.6f, 0.9f, 0.0f};
    // Each evaluate adds one level and averages only the filled entries; with length 3 the fourth
    // call drops the oldest 0.3, giving (0.6 + 0.9 + 0.0) / 3 = 0.5.
    const float expected[] = {0.3f, (0.3f + 0.6f) / 2.0f, (0.3f + 0.6f + 0.9f) / 3.0f, (0.6f + 0.9f + 0.0f) / 3.0f};
    for (int i = 0; i < 4; ++i) {
        spectrum[5] = levels[i];
        EXPECT_FLOAT_EQ(function->evaluate(0.0f), expected[i]) << i;
    }

    // Reading the body again starts an empty history.
    Ref<FFTFunction> again = readFunction(5, 3, 1.0f, 0.0f);
    spectrum[5] = 0.3f;
    EXPECT_FLOAT_EQ(again->evaluate(0.0f), 0.3f);
}

TEST_F(FFTFunctionTest, RawValueWithoutHistoryOrFilledEntries)
{
    spectrum[2] = 0.3f;
    // Every value below -1 counts as empty: the raw value comes back.
    Ref<FFTFunction> low = readFunction(2, 3, 1.0f, -2.0f);
    // 0.3 * 1 - 2 = -1.7, and the second call still gives -1.7 rather than an average with the
    // first.
    EXPECT_FLOAT_EQ(low->evaluate(0.0f), -1.7f);
    EXPECT_FLOAT_EQ(low->evaluate(0.0f), -1.7f);

    Ref<FFTFunction> scaled = readFunction(2, 0, 10.0f, 1.0f);
    // No history length means no averaging: 0.3 * 10 + 1 = 4.
    EXPECT_FLOAT_EQ(scaled->evaluate(0.0f), 4.0f);

    // A length set without reading has no history yet.
    FFTFunction unread;
    unread.band = 2;
    unread.historyLength = 3;
    EXPECT_FLOAT_EQ(unread.evaluate(0.0f), 0.3f);
}

TEST_F(FFTFunctionTest, BandsOutsideTheTableReadSilence)
{
    std::fill(spectrum, spectrum + kSpectrumSize, 1.0f);
    // With every level at 1, bands -1, 512 and 100000 are expected to read 0, leaving only the
    // offset 0.5; band 511 reads 1, so 1 * 2 + 0.5 = 2.5.
    for (int32_t band : {-1, 512, 100000})
        EXPECT_EQ(readFunction(band, 0, 2.0f, 0.5f)->evaluate(0.0f), 0.5f) << band;
    EXPECT_EQ(readFunction(511, 0, 2.0f, 0.5f)->evaluate(0.0f), 2.5f);
}

TEST_F(FFTFunctionTest, AbsurdHistoryLengthIsBoundedAndKeptInTheBody)
{
    // The first evaluate gives the lone level 0.25, and write() must give the huge length back
    // unchanged in the body.
    Ref<FFTFunction> function = readFunction(1, 0x7fffffff, 1.0f, 0.0f);
    spectrum[1] = 0.25f;
    EXPECT_EQ(function->evaluate(0.0f), 0.25f);
    std::ostringstream out;
    function->write(out);
    EXPECT_EQ(TestFiles::hex(out.str()), "00 00 00 00 01 00 00 00 FF FF FF 7F 00 00 80 3F 00 00 00 00");
}
