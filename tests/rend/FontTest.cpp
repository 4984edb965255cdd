#include "GLTestContext.h"
#include "TestFiles.h"
#include "core/Resource.h"
#include "rend/Font.h"
#include <GL/glew.h>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>

using namespace Rend;

namespace {

const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kSize = 16;

Ref<Core::Resource> fontResource(const std::string& bytes)
{
    Ref<Core::Resource> resource(new Core::Resource);
    resource->setName("sans.ttf");
    resource->setData(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return resource;
}

struct Fonts : GLTestContext::Fixture {
    void SetUp() override
    {
        GLTestContext::Fixture::SetUp();
        if (IsSkipped())
            return;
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
    bool lit(int x, int y) const
    {
        const int row = GLTestContext::kHeight - 1 - y;
        return bytes[size_t(row * GLTestContext::kWidth + x) * 4] > 128;
    }
};

Frame drawn(const std::function<void()>& draw)
{
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, GLTestContext::kWidth, GLTestContext::kHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1, 1, 1, 1);
    draw();
    Frame frame;
    frame.bytes.resize(size_t(GLTestContext::kWidth * GLTestContext::kHeight) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLTestContext::kWidth, GLTestContext::kHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.bytes.data());
    return frame;
}

std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(no error)";
}

} // namespace

TEST_F(Fonts, MeasuresLinesByTheirAdvances)
{
    ASSERT_EQ(font->advances().size(), 128u);
    EXPECT_EQ(font->name, "sans.ttf");
    EXPECT_EQ(font->size(), float(kSize));
    const int32_t a = font->charAdvance('a'), b = font->charAdvance('b');
    const int32_t c = font->charAdvance('c'), d = font->charAdvance('d'), e = font->charAdvance('e');
    EXPECT_GT(a, 0);
    EXPECT_GT(font->charAdvance('W'), font->charAdvance('i'));
    EXPECT_EQ(font->charAdvance(200), 0);
    EXPECT_EQ(font->charAdvance(char(200)), 0);
    EXPECT_EQ(font->charAdvance(256 + 'a'), a); // only the byte counts

    int32_t width = -1, height = -1;
    font->measureText("ab\ncde", width, height);
    EXPECT_EQ(width, std::max(a + b, c + d + e));
    EXPECT_EQ(height, 2 * kSize);
    font->measureText("", width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, kSize);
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
    const float x = 10, y = 40;
    int32_t width = 0, height = 0;
    font->measureText("Hi", width, height);
    Frame frame = drawn([&] {
        font->beginText();
        font->drawText(x, y, "Hi");
        font->endText();
    });
    int lit = 0;
    for (int py = 0; py < GLTestContext::kHeight; ++py)
        for (int px = 0; px < GLTestContext::kWidth; ++px)
            if (frame.lit(px, py)) {
                ++lit;
                EXPECT_GE(px, int(x)) << px << "," << py;
                EXPECT_LE(px, int(x) + width) << px << "," << py;
                // Glyphs stand on the line at y and rise above it.
                EXPECT_LE(py, int(y)) << px << "," << py;
                EXPECT_GE(py, int(y) - 2 * height) << px << "," << py;
            }
    EXPECT_GT(lit, 20);
    // The left stem of the H, half way up.
    EXPECT_TRUE(frame.lit(int(x) + 2, int(y) - 6));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Fonts, LinesFollowEachOtherAndFormattingDrawsTheSame)
{
    const float spacing = kSize / 0.63f;
    Frame twoLines = drawn([&] {
        font->beginText();
        font->drawText(4, 20, "I\nI");
        font->endText();
    });
    const int stemX = 4 + 2;
    EXPECT_TRUE(twoLines.lit(stemX, 20 - 6));
    EXPECT_TRUE(twoLines.lit(stemX, int(20 + spacing) - 6));

    Frame plain = drawn([&] {
        font->beginText();
        font->drawText(4, 30, "42 %");
        font->endText();
    });
    Frame formatted = drawn([&] {
        font->beginText();
        font->drawTextFormat(4, 30, "%d %s", 42, "%");
        font->drawTextFormat(4, 30, nullptr);
        font->endText();
    });
    EXPECT_EQ(plain.bytes, formatted.bytes);
}

TEST_F(Fonts, LoadingAgainReplacesTheGlyphListsAndTextures)
{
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
        if (std::find(newTextures.begin(), newTextures.end(), texture) == newTextures.end()) {
            EXPECT_FALSE(glIsTexture(texture)) << "glyph texture " << texture;
        }
    }
    EXPECT_TRUE(glIsList(font->listBase() + 'H'));
}

TEST_F(Fonts, BytesAbove127DrawNothing)
{
    // The list names after the font's 128 belong to whoever made them; here
    // one that would fill the window.
    const GLuint stranger = font->listBase() + 0xC8;
    ASSERT_FALSE(glIsList(stranger));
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
    glDeleteLists(stranger, 1);
    int lit = 0;
    for (int y = 0; y < GLTestContext::kHeight; ++y)
        for (int x = 0; x < GLTestContext::kWidth; ++x)
            lit += high.lit(x, y);
    EXPECT_EQ(lit, 0);
    EXPECT_EQ(highThenH.bytes, justH.bytes) << "no advance either";
}

TEST(FontErrors, UnloadedOrUnreadableFontsFailClearly)
{
    Ref<Font> unloaded(new Font);
    EXPECT_EQ(errorOf([&] { unloaded->charAdvance('a'); }), "font width lookup error");
    int32_t width = 0, height = 0;
    EXPECT_EQ(errorOf([&] { unloaded->measureText("a", width, height); }), "font width lookup error");

    const char* refused = "FT_New_Face failed (there is probably a problem with your font file)";
    EXPECT_EQ(errorOf([] { Ref<Font>(new Font)->load(*fontResource("not a font at all"), 12); }), refused);
    EXPECT_EQ(errorOf([] { Ref<Font>(new Font)->load(*fontResource(""), 12); }), refused);
    if (std::filesystem::exists(kFontPath)) {
        const std::string cut = TestFiles::readFile(kFontPath).substr(0, 600);
        EXPECT_EQ(errorOf([&] { Ref<Font>(new Font)->load(*fontResource(cut), 12); }), refused);
    }
    EXPECT_EQ(errorOf([] { Ref<Font>(new Font)->load(*fontResource("x"), 100000); }), "font size out of range");
}
