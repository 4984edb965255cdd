/*
 * Tests the Font class in a real GL context. A fixture loads a TrueType file from the system, and
 * synthetic BDF bitmap fonts are built as text so that pixel depths and exact glyph pixels can be
 * checked. Drawing goes through drawn(): it sets up a window-sized orthographic space with y
 * pointing down, runs the text calls and reads the whole framebuffer back into a Frame. Frame::lit
 * turns a text-space point back into the stored row. Every draw follows the order beginText, then
 * drawText or drawTextFormat, then endText. errorOf turns a thrown runtime_error into its message
 * so the failure text can be compared.
 */
#include "GLState.h"
#include "GLTestContext.h"
#include "TestFiles.h"
#include "core/Resource.h"
#include "rend/Font.h"
#include <GL/glew.h>
#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <stdexcept>

using namespace Rend;

namespace {

// Fixture tests skip when this file is absent, and the truncated-file case in FontErrors runs only
// when it exists.
const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Size the fixture loads at; the height assertions expect measureText to report one of these per
// line.
constexpr int kSize = 16;

// Wraps raw bytes in a named Resource for Font::load; the name set here is what font->name is
// expected to equal after loading.
Ref<Core::Resource> fontResource(const std::string& bytes)
{
    Ref<Core::Resource> resource(new Core::Resource);
    resource->setName("sans.ttf");
    resource->setData(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return resource;
}

// Fixture holding one loaded font. SetUp returns early when the base fixture has skipped, so no
// font is built without a context.
struct Fonts : GLTestContext::Fixture {
    void SetUp() override
    {
        GLTestContext::Fixture::SetUp();
        if (IsSkipped())
            return;
        // Checking for the file first turns a missing system font into a skip rather than a load
        // failure.
        if (!std::filesystem::exists(kFontPath))
            GTEST_SKIP() << "no " << kFontPath;
        font = Ref<Font>(new Font);
        font->load(*fontResource(TestFiles::readFile(kFontPath)), kSize);
    }
    Ref<Font> font;
};

// Whole window as RGBA rows, top row first (the text space has y down).
struct Frame {
    std::vector<unsigned char> bytes;
    // Takes a point in text space, with y down from the top, and tests only the red byte; with
    // white drawing colour that byte alone shows coverage.
    bool lit(int x, int y) const
    {
        // glReadPixels stores the bottom window row first, so text row y is stored row kHeight - 1
        // - y, and y 0 reads the last stored row.
        const int row = GLTestContext::kHeight - 1 - y;
        return bytes[size_t(row * GLTestContext::kWidth + x) * 4] > 128;
    }
};

// Clears the window, installs a pixel-sized orthographic projection with the top edge at 0, sets
// white colour, runs draw and reads the frame back as RGBA.
Frame drawn(const std::function<void()>& draw)
{
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Passing bottom = kHeight and top = 0 flips y, so window pixels and drawText coordinates
    // agree.
    glOrtho(0, GLTestContext::kWidth, GLTestContext::kHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1, 1, 1, 1);
    draw();
    Frame frame;
    frame.bytes.resize(size_t(GLTestContext::kWidth * GLTestContext::kHeight) * 4);
    // Pack alignment 1 removes row padding, so the buffer sized as width * height * 4 is enough
    // for any width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLTestContext::kWidth, GLTestContext::kHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.bytes.data());
    return frame;
}

// Returns the message of a runtime_error thrown by the action, or a fixed marker when nothing is
// thrown; other exception types pass through.
std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(no error)";
}

// One glyph of a BDF font: its box, pen advance and rows as the file writes
// them (hex, each row padded to whole bytes).
struct BdfGlyph {
    // Character code, written as the glyph's ENCODING.
    int code;
    // BBX width, rows and offsets in pixels; advance is the DWIDTH x value, the pen movement after
    // the glyph.
    int width, rows, xOffset, yOffset, advance;
    std::vector<std::string> hexRows;
};

// A BDF font, `bitsPerPixel` deep, made for 12 points at 96 dpi (16 pixels
// per em), so that it loads at font size 12. Characters it lacks draw as
// its space.
std::string bdfFont(int bitsPerPixel, const std::vector<BdfGlyph>& glyphs)
{
    // The header declares ascent 12, descent 4 and DEFAULT_CHAR 32. The space glyph written next
    // has an empty box and a 4-pixel advance. CHARS counts that space on top of the given glyphs.
    std::string text = "STARTFONT 2.1\nFONT -zorvo-test-medium-r-normal--16-120-96-96-c-80-iso10646-1\n"
                       "SIZE 12 96 96 " + std::to_string(bitsPerPixel) + "\n"
                       "FONTBOUNDINGBOX 16 16 0 -4\n"
                       "STARTPROPERTIES 4\nFONT_ASCENT 12\nFONT_DESCENT 4\nPIXEL_SIZE 16\nDEFAULT_CHAR 32\n"
                       "ENDPROPERTIES\nCHARS " + std::to_string(glyphs.size() + 1) + "\n"
                       "STARTCHAR space\nENCODING 32\nSWIDTH 250 0\nDWIDTH 4 0\nBBX 0 0 0 0\nBITMAP\nENDCHAR\n";
    // Each glyph gets a fixed SWIDTH, DWIDTH from its advance, BBX from its box, and then its hex
    // rows.
    for (const BdfGlyph& glyph : glyphs) {
        text += "STARTCHAR c" + std::to_string(glyph.code) + "\nENCODING " + std::to_string(glyph.code) +
                "\nSWIDTH 500 0\nDWIDTH " + std::to_string(glyph.advance) + " 0\nBBX " +
                std::to_string(glyph.width) + " " + std::to_string(glyph.rows) + " " + std::to_string(glyph.xOffset) +
                " " + std::to_string(glyph.yOffset) + "\nBITMAP\n";
        for (const std::string& row : glyph.hexRows)
            text += row + "\n";
        text += "ENDCHAR\n";
    }
    return text + "ENDFONT\n";
}

using Shape = std::function<bool(int column, int row)>;

// A 1-bit glyph standing on the base line at the pen, pixels set by `on`.
BdfGlyph monoGlyph(int code, int width, int rows, int advance, const Shape& on)
{
    // With both offsets 0, the bottom row of the box sits on the baseline and the glyph starts at
    // the pen.
    BdfGlyph glyph{code, width, rows, 0, 0, advance, {}};
    for (int row = 0; row < rows; ++row) {
        std::string hexRow;
        // Each row takes (width + 7) / 8 bytes; width 11 gives 2 bytes, so four hex digits, with
        // the last five bits left zero.
        for (int byte = 0; byte < (width + 7) / 8; ++byte) {
            unsigned bits = 0;
            // Bit 0 maps to 0x80, so the leftmost pixel is the most significant bit; the width
            // check keeps the padding bits clear.
            for (int bit = 0; bit < 8; ++bit)
                if (byte * 8 + bit < width && on(byte * 8 + bit, row))
                    bits |= 0x80u >> bit;
            // Three chars hold two hex digits plus the terminator; bits never exceeds 0xFF, so
            // %02X always fits.
            char digits[3];
            std::snprintf(digits, sizeof(digits), "%02X", bits);
            hexRow += digits;
        }
        glyph.hexRows.push_back(hexRow);
    }
    return glyph;
}

// Plain fixture: each bitmap test builds and loads its own font.
struct BitmapFonts : GLTestContext::Fixture {};

} // namespace

TEST_F(Fonts, MeasuresLinesByTheirAdvances)
{
    // Advances cover exactly the codes 0 to 127.
    ASSERT_EQ(font->advances().size(), 128u);
    EXPECT_EQ(font->name, "sans.ttf");
    EXPECT_EQ(font->size(), float(kSize));
    const int32_t a = font->charAdvance('a'), b = font->charAdvance('b');
    const int32_t c = font->charAdvance('c'), d = font->charAdvance('d'), e = font->charAdvance('e');
    EXPECT_GT(a, 0);
    EXPECT_GT(font->charAdvance('W'), font->charAdvance('i'));
    // A code outside 0 to 127 reports a zero advance, whether passed as the int 200 or as
    // char(200).
    EXPECT_EQ(font->charAdvance(200), 0);
    EXPECT_EQ(font->charAdvance(char(200)), 0);
    EXPECT_EQ(font->charAdvance(256 + 'a'), a); // only the byte counts

    int32_t width = -1, height = -1;
    // Width is the widest line and height is kSize per line: "ab" against "cde" gives max(a + b, c
    // + d + e), and 2 * 16 = 32.
    font->measureText("ab\ncde", width, height);
    EXPECT_EQ(width, std::max(a + b, c + d + e));
    EXPECT_EQ(height, 2 * kSize);
    // Empty text still counts as one line of height kSize.
    font->measureText("", width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, kSize);
    // A trailing newline opens a second, empty line, which adds height but no width.
    font->measureText("a\n", width, height);
    EXPECT_EQ(width, a);
    EXPECT_EQ(height, 2 * kSize);

    // The space has an empty bitmap: a 1 x 1 texture, and its advance.
    glBindTexture(GL_TEXTURE_2D, font->glyphTexture(' '));
    GLint texWidth = 0, texHeight = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &texWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &texHeight);
    EXPECT_EQ(texWidth, 1);
    EXPECT_EQ(texHeight, 1);
    EXPECT_GT(font->charAdvance(' '), 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(Fonts, TextIsDrawnInsideItsMeasuredBox)
{
    // Baseline point for drawText; lit pixels are expected to the right of x and above y.
    const float x = 10, y = 40;
    int32_t width = 0, height = 0;
    font->measureText("Hi", width, height);
    Frame frame = drawn([&] {
        // The snapshot is taken before beginText and compared after endText, so the whole begin,
        // draw and end sequence must leave every state GLState tracks unchanged.
        const GLState::Snapshot before = GLState::read();
        font->beginText();
        font->drawText(x, y, "Hi");
        font->endText();
        EXPECT_EQ(GLState::differences(before, GLState::read()), "") << "text leaves the state as it found it";
    });
    int lit = 0;
    for (int py = 0; py < GLTestContext::kHeight; ++py)
        for (int px = 0; px < GLTestContext::kWidth; ++px)
            if (frame.lit(px, py)) {
                ++lit;
                EXPECT_GE(px, int(x)) << px << "," << py;
                // Pixels may reach x + width inclusive, one column past the measured advance.
                EXPECT_LE(px, int(x) + width) << px << "," << py;
                // Glyphs stand on the line at y and rise above it.
                EXPECT_LE(py, int(y)) << px << "," << py;
                // The vertical bound is loose: up to twice the measured height above the baseline.
                EXPECT_GE(py, int(y) - 2 * height) << px << "," << py;
            }
    // Requiring more than 20 lit pixels stops a blank frame from passing the bounds checks without
    // testing anything.
    EXPECT_GT(lit, 20);
    // The left stem of the H, half way up.
    EXPECT_TRUE(frame.lit(int(x) + 2, int(y) - 6));
    // Texturing must be off after endText; this is checked on the live state as well as through
    // the snapshot.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Fonts, LinesFollowEachOtherAndFormattingDrawsTheSame)
{
    // Expected line pitch is kSize / 0.63, about 25.4 pixels at size 16.
    const float spacing = kSize / 0.63f;
    Frame twoLines = drawn([&] {
        font->beginText();
        font->drawText(4, 20, "I\nI");
        font->endText();
    });
    // Two pixels right of the pen, the same column the H stem is probed at in the previous test.
    const int stemX = 4 + 2;
    EXPECT_TRUE(twoLines.lit(stemX, 20 - 6));
    // int(20 + 25.4) = 45, so the second stem is probed at row 39.
    EXPECT_TRUE(twoLines.lit(stemX, int(20 + spacing) - 6));

    Frame plain = drawn([&] {
        font->beginText();
        font->drawText(4, 30, "42 %");
        font->endText();
    });
    Frame formatted = drawn([&] {
        font->beginText();
        // Passing the percent sign through %s checks that the argument is not read as a format
        // again; the frames must match "42 %" byte for byte.
        font->drawTextFormat(4, 30, "%d %s", 42, "%");
        // A null format must add nothing, because the frame is compared with the plain one.
        font->drawTextFormat(4, 30, nullptr);
        font->endText();
    });
    EXPECT_EQ(plain.bytes, formatted.bytes);
}

TEST_F(Fonts, LoadingAgainReplacesTheGlyphListsAndTextures)
{
    // Records the old list base and every glyph texture before loading the same file again.
    const GLuint oldBase = font->listBase();
    std::vector<GLuint> oldTextures;
    for (int c = 0; c < Font::kGlyphCount; ++c)
        oldTextures.push_back(font->glyphTexture(c));
    font->load(*fontResource(TestFiles::readFile(kFontPath)), kSize);

    // The GL may hand out the freed names again; names not reused must be gone.
    if (font->listBase() != oldBase) {
        for (int c = 0; c < Font::kGlyphCount; ++c)
            EXPECT_FALSE(glIsList(oldBase + GLuint(c))) << "list of character " << c;
    }
    std::vector<GLuint> newTextures;
    for (int c = 0; c < Font::kGlyphCount; ++c)
        newTextures.push_back(font->glyphTexture(c));
    for (GLuint texture : oldTextures) {
        // Only names the GL did not hand out again are checked as deleted.
        if (std::find(newTextures.begin(), newTextures.end(), texture) == newTextures.end()) {
            EXPECT_FALSE(glIsTexture(texture)) << "glyph texture " << texture;
        }
    }
    // The new lists exist; the one for 'H' is found at listBase + 'H'.
    EXPECT_TRUE(glIsList(font->listBase() + 'H'));
}

TEST_F(Fonts, BytesAbove127DrawNothing)
{
    // The list names after the font's 128 belong to whoever made them; here
    // one that would fill the window.
    const GLuint stranger = font->listBase() + 0xC8;
    // The name must be free, so the list made here is the only one under it.
    ASSERT_FALSE(glIsList(stranger));
    // This list fills the whole window with untextured colour, so any call to it while drawing
    // text would light every pixel.
    glNewList(stranger, GL_COMPILE);
    glDisable(GL_TEXTURE_2D);
    glRectf(0, 0, GLTestContext::kWidth, GLTestContext::kHeight);
    glEndList();
    auto text = [&](const char* bytes) {
        return drawn([&] {
            font->beginText();
            font->drawText(10, 40, bytes);
            font->endText();
        });
    };
    const Frame high = text("\xC8\xC8");
    const Frame highThenH = text("\xC8H");
    const Frame justH = text("H");
    // Deleted once the three frames that could call it have been drawn.
    glDeleteLists(stranger, 1);
    int lit = 0;
    for (int y = 0; y < GLTestContext::kHeight; ++y)
        for (int x = 0; x < GLTestContext::kWidth; ++x)
            lit += high.lit(x, y);
    EXPECT_EQ(lit, 0);
    EXPECT_EQ(highThenH.bytes, justH.bytes) << "no advance either";
}

// The face has no glyph for control codes: they all show its one "missing"
// glyph, rasterised once and shared, drawn and advanced like any other.
TEST_F(Fonts, CodesWithoutAGlyphShareOneRasterisedMissingGlyph)
{
    // Code 1 shows the missing glyph; codes 2, 9 and 31 must share its one texture name.
    const GLuint missing = font->glyphTexture(1);
    for (int c : {2, 9, 31})
        EXPECT_EQ(font->glyphTexture(c), missing) << c;
    EXPECT_TRUE(glIsTexture(missing));
    // Real glyphs get their own textures, distinct from the missing one and from each other.
    EXPECT_NE(font->glyphTexture('A'), missing);
    EXPECT_NE(font->glyphTexture('A'), font->glyphTexture('B'));
    EXPECT_EQ(font->charAdvance(31), font->charAdvance(1));
    EXPECT_GT(font->charAdvance(1), 0);

    auto text = [&](const char* bytes) {
        return drawn([&] {
            font->beginText();
            font->drawText(4, 40, bytes);
            font->endText();
        });
    };
    // The two strings differ only in their control code and must draw the same; both must differ
    // from "A" alone.
    const Frame first = text("\x01" "A");
    const Frame last = text("\x1f" "A");
    const Frame justA = text("A");
    EXPECT_EQ(first.bytes, last.bytes);
    EXPECT_NE(first.bytes, justA.bytes) << "the missing glyph is drawn, and moves the A";
}

TEST(FontErrors, UnloadedOrUnreadableFontsFailClearly)
{
    // Before any load, both the advance lookup and measuring throw the same error.
    Ref<Font> unloaded(new Font);
    EXPECT_EQ(errorOf([&] { unloaded->charAdvance('a'); }), "font width lookup error");
    int32_t width = 0, height = 0;
    EXPECT_EQ(errorOf([&] { unloaded->measureText("a", width, height); }), "font width lookup error");

    // Unrecognised bytes, an empty file and the first 600 bytes of a real font all give this one
    // message.
    const char* refused = "FT_New_Face failed (there is probably a problem with your font file)";
    EXPECT_EQ(errorOf([] { Ref<Font>(new Font)->load(*fontResource("not a font at all"), 12); }), refused);
    EXPECT_EQ(errorOf([] { Ref<Font>(new Font)->load(*fontResource(""), 12); }), refused);
    if (std::filesystem::exists(kFontPath)) {
        const std::string cut = TestFiles::readFile(kFontPath).substr(0, 600);
        EXPECT_EQ(errorOf([&] { Ref<Font>(new Font)->load(*fontResource(cut), 12); }), refused);
    }
    // "x" is not a font, yet the error is about size, so the size check runs before the face is
    // created.
    EXPECT_EQ(errorOf([] { Ref<Font>(new Font)->load(*fontResource("x"), 100000); }), "font size out of range");
}

// Bitmap fonts hand out glyphs 1, 2, 4 or 8 bits deep; each depth must end
// up as coverage 0..255 in the glyph texture, and nothing beyond the glyph.
TEST_F(BitmapFonts, EveryPixelDepthBecomesFullRangeCoverage)
{
    struct Case {
        int bitsPerPixel;
        std::vector<std::string> hexRows;  // two rows of ten pixels
        std::vector<int> coverage;         // the twenty texels expected
    };
    // Each case holds one 10 x 2 glyph at a given depth; coverage lists the expected first row,
    // then the second, texel by texel.
    const Case cases[] = {
        {1, {"FFC0", "8040"},
         {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255}},
        {2, {"1BE400", "FFFFF0"},
         {0, 85, 170, 255, 255, 170, 85, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
        {4, {"0123456789", "FEDCBA9876"},
         {0, 17, 34, 51, 68, 85, 102, 119, 136, 153, 255, 238, 221, 204, 187, 170, 153, 136, 119, 102}},
        {8, {"00102030405060708090", "FFEEDDCCBBAA99887766"},
         {0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 255, 238, 221, 204, 187, 170, 153, 136, 119, 102}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bitsPerPixel) + " bits per pixel");
        Ref<Font> font(new Font);
        // Glyph 'A' has a 10 x 2 box, x offset 1, y offset 0 and advance 12.
        font->load(*fontResource(bdfFont(c.bitsPerPixel, {{'A', 10, 2, 1, 0, 12, c.hexRows}})), 12);
        EXPECT_EQ(font->charAdvance('A'), 12);
        // 'z' is absent, so it takes the 4-pixel advance of the space named by DEFAULT_CHAR.
        EXPECT_EQ(font->charAdvance('z'), 4); // drawn as the font's space

        glBindTexture(GL_TEXTURE_2D, font->glyphTexture('A'));
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        // The 10-pixel width is padded to 16 in the texture; the height of 2 is kept.
        ASSERT_EQ(width, 16);
        ASSERT_EQ(height, 2);
        std::vector<GLubyte> rgba(16 * 2 * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // With pack alignment 1, each row is read as exactly 16 * 4 bytes.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 16; ++column) {
                // Columns 10 to 15 are padding and must be zero; the others index coverage as row
                // * 10 + column, so column 3 of row 1 is entry 13.
                const int expected = column < 10 ? c.coverage[size_t(row * 10 + column)] : 0;
                const size_t at = size_t(row * 16 + column) * 4;
                // Red and alpha must both carry the coverage.
                EXPECT_EQ(int(rgba[at]), expected) << "luminance at " << column << "," << row;
                EXPECT_EQ(int(rgba[at + 3]), expected) << "alpha at " << column << "," << row;
            }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Rows of a 1-bit glyph are padded to whole bytes: the drawn text must show
// exactly the glyphs' pixels, inside the box that measureText gives.
TEST_F(BitmapFonts, OneBitGlyphsDrawTheirPixelsInTheMeasuredBox)
{
    // An 11 x 12 outline with a bar across it: columns 0 and 10 and rows 0, 5 and 11 are set.
    const Shape frameWithBar = [](int column, int row) {
        return column == 0 || column == 10 || row == 0 || row == 11 || row == 5;
    };
    // A 2 x 2 checker: a pixel is set when column / 2 + row / 2 is even, so (2, 0) gives 1 and
    // stays dark.
    const Shape checker = [](int column, int row) { return (column / 2 + row / 2) % 2 == 0; };
    Ref<Font> font(new Font);
    // A is 11 wide with advance 13, and B is 9 wide with advance 9; both use two bytes per row.
    font->load(*fontResource(bdfFont(1, {monoGlyph('A', 11, 12, 13, frameWithBar), monoGlyph('B', 9, 12, 9, checker)})),
               12);
    int32_t width = 0, height = 0;
    font->measureText("AB", width, height);
    // Width is the sum of the advances, 13 + 9 = 22; the height is the load size of 12.
    EXPECT_EQ(width, 13 + 9);
    EXPECT_EQ(height, 12);

    const int x = 5, y = 30;
    Frame frame = drawn([&] {
        font->beginText();
        font->drawText(float(x), float(y), "AB");
        font->endText();
    });
    // Glyphs stand on the line at y; B starts at A's advance.
    const auto expectedLit = [&](int px, int py) {
        // The 12-row box ends on the row before y, so with y 30, py 18 is glyph row 0 and py 29 is
        // row 11.
        const int row = py - (y - 12);
        if (row < 0 || row >= 12)
            return false;
        if (px - x >= 0 && px - x < 11)
            return frameWithBar(px - x, row);
        // B starts at A's advance of 13, so columns 11 and 12 after x stay dark between the
        // glyphs.
        if (px - x - 13 >= 0 && px - x - 13 < 9)
            return checker(px - x - 13, row);
        return false;
    };
    int wrong = 0, left = GLTestContext::kWidth, right = -1, top = GLTestContext::kHeight, bottom = -1;
    for (int py = 0; py < GLTestContext::kHeight; ++py)
        for (int px = 0; px < GLTestContext::kWidth; ++px) {
            // Every mismatch is counted, but only the first five are reported.
            if (frame.lit(px, py) != expectedLit(px, py) && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << px << "," << py << (frame.lit(px, py) ? " lit" : " dark");
            if (frame.lit(px, py)) {
                left = std::min(left, px);
                right = std::max(right, px);
                top = std::min(top, py);
                bottom = std::max(bottom, py);
            }
        }
    EXPECT_EQ(wrong, 0);
    // Lit edges: left is A's column 0 at x; right is B's column 8 at x + 13 + 8 = 26, which equals
    // x + 22 - 1; top is 18 and bottom is 29.
    EXPECT_EQ(left, x);
    EXPECT_EQ(right, x + width - 1);
    EXPECT_EQ(top, y - height);
    EXPECT_EQ(bottom, y - 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
