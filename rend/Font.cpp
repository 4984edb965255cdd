#include "rend/Font.h"
#include "core/Resource.h"
#include "rend/GLScopes.h"
#include <GL/glew.h>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <stdexcept>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_BITMAP_H

namespace Rend {

namespace {

int powerOfTwoAtLeast(int value)
{
    int result = 1;
    while (result < value)
        result <<= 1;
    return result;
}

void setGlyphTextureParameters()
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// Owns the FreeType library and face of one load, so that every error
// path releases them.
struct FreeTypeSession {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeTypeSession()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

// One coverage byte (0..255) per pixel of a glyph, rows `width` apart.
struct GlyphCoverage {
    int width = 0;
    int rows = 0;
    std::vector<GLubyte> bytes;
};

// Bitmap fonts and embedded bitmap strikes give 1-bit glyphs, rows padded to
// whole bytes; some give 2- or 4-bit grey levels. FreeType unpacks every
// depth to one byte per pixel, whose levels run 0..num_grays - 1.
GlyphCoverage coverageOf(FT_Library library, const FT_Bitmap& bitmap)
{
    GlyphCoverage coverage;
    FT_Bitmap unpacked;
    FT_Bitmap_Init(&unpacked);
    if (FT_Bitmap_Convert(library, &bitmap, &unpacked, 1) == 0 && unpacked.num_grays > 1) {
        coverage.width = int(unpacked.width);
        coverage.rows = int(unpacked.rows);
        coverage.bytes.resize(size_t(unpacked.width) * size_t(unpacked.rows));
        const unsigned topLevel = unpacked.num_grays - 1u;
        GLubyte* to = coverage.bytes.data();
        for (unsigned i = 0; i < unpacked.rows; ++i) {
            // A fresh target is stored top row first, `pitch` bytes apart.
            const unsigned char* row = unpacked.buffer + size_t(i) * size_t(unpacked.pitch);
            for (unsigned j = 0; j < unpacked.width; ++j)
                *to++ = GLubyte(std::min(255u, row[j] * 255u / topLevel));
        }
    }
    FT_Bitmap_Done(library, &unpacked);
    return coverage;
}

} // namespace

Font::~Font()
{
    deleteGL();
}

void Font::deleteGL()
{
    if (listBase_ != 0)
        glDeleteLists(listBase_, kGlyphCount);
    listBase_ = 0;
    if (!textures_.empty())
        glDeleteTextures(kGlyphCount, textures_.data());
    textures_.clear();
}

void Font::load(const Core::Resource& resource, int32_t size)
{
    // A damaged size must not ask for gigabytes of glyph textures.
    if (size > kMaxSize)
        throw std::runtime_error("font size out of range");
    size_ = float(size);

    FreeTypeSession session;
    if (FT_Init_FreeType(&session.library) != 0) {
        session.library = nullptr;
        throw std::runtime_error("FT_Init_FreeType failed");
    }
    if (!resource.data()
        || FT_New_Memory_Face(session.library, resource.data(), FT_Long(resource.dataSize()), 0, &session.face) != 0) {
        session.face = nullptr;
        throw std::runtime_error("FT_New_Face failed (there is probably a problem with your font file)");
    }
    FT_Set_Char_Size(session.face, FT_F26Dot6(size) * 64, FT_F26Dot6(size) * 64, 96, 96);

    // Loading again replaces the glyphs: the old lists and textures go first.
    deleteGL();
    listBase_ = glGenLists(kGlyphCount);
    textures_.assign(kGlyphCount, 0);
    glGenTextures(kGlyphCount, textures_.data());
    advances_.clear();
    advances_.reserve(kGlyphCount);
    // Codes the face has no glyph for all show its "missing" glyph, and a
    // face may map several codes to one glyph: each glyph is rasterised
    // once, and later codes that show it call the first one's list.
    std::map<FT_UInt, int> firstCodeOfGlyph;
    for (int c = 0; c < kGlyphCount; ++c) {
        advances_.push_back(0);
        const FT_UInt glyph = FT_Get_Char_Index(session.face, FT_ULong(c));
        const auto built = firstCodeOfGlyph.emplace(glyph, c);
        if (built.second)
            buildGlyph(session.face, glyph, c);
        else
            shareGlyph(built.first->second, c);
    }
    name = resource.name();
}

void Font::shareGlyph(int from, int c)
{
    glDeleteTextures(1, &textures_[size_t(c)]);
    textures_[size_t(c)] = textures_[size_t(from)];
    glNewList(listBase_ + GLuint(c), GL_COMPILE);
    glCallList(listBase_ + GLuint(from));
    glEndList();
    advances_[size_t(c)] = advances_[size_t(from)];
}

void Font::buildGlyph(void* facePointer, unsigned glyphIndex, int c)
{
    FT_Face face = static_cast<FT_Face>(facePointer);
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_DEFAULT) != 0)
        throw std::runtime_error("FT_Load_Glyph failed");
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0)
        throw std::runtime_error("FT_Get_Glyph failed");
    FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1);
    // A glyph that would not render is drawn empty but keeps its advance.
    FT_BitmapGlyph bitmapGlyph =
        glyph->format == FT_GLYPH_FORMAT_BITMAP ? reinterpret_cast<FT_BitmapGlyph>(glyph) : nullptr;
    const GlyphCoverage coverage = bitmapGlyph ? coverageOf(glyph->library, bitmapGlyph->bitmap) : GlyphCoverage();
    const int width = coverage.width;
    const int rows = coverage.rows;
    const int textureWidth = powerOfTwoAtLeast(width);
    const int textureHeight = powerOfTwoAtLeast(rows);

    // Luminance and alpha both carry the coverage.
    std::vector<GLubyte> texels(size_t(2) * size_t(textureWidth) * size_t(textureHeight), 0);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < width; ++j) {
            const size_t at = 2 * (size_t(i) * size_t(textureWidth) + size_t(j));
            texels[at] = texels[at + 1] = coverage.bytes[size_t(i) * size_t(width) + size_t(j)];
        }
    glBindTexture(GL_TEXTURE_2D, textures_[size_t(c)]);
    setGlyphTextureParameters();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth, textureHeight, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
                 texels.data());

    const float left = bitmapGlyph ? float(bitmapGlyph->left) : 0.0f;
    const float top = bitmapGlyph ? float(bitmapGlyph->top) : 0.0f;
    const int32_t advance = int32_t(face->glyph->advance.x >> 6);
    const float s = float(width) / float(textureWidth);
    const float t = float(rows) / float(textureHeight);
    glNewList(listBase_ + GLuint(c), GL_COMPILE);
    glBindTexture(GL_TEXTURE_2D, textures_[size_t(c)]);
    setGlyphTextureParameters();
    glPushMatrix();
    glTranslatef(left, 0.0f, 0.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, -top);
    glTexCoord2f(0.0f, t);
    glVertex2f(0.0f, float(rows) - top);
    glTexCoord2f(s, t);
    glVertex2f(float(width), float(rows) - top);
    glTexCoord2f(s, 0.0f);
    glVertex2f(float(width), -top);
    glEnd();
    glPopMatrix();
    glTranslatef(float(advance), 0.0f, 0.0f);
    glEndList();

    advances_[size_t(c)] = advance;
    FT_Done_Glyph(glyph);
}

int32_t Font::charAdvance(int c) const
{
    const uint8_t byte = uint8_t(c);
    if (advances_.size() < size_t(kGlyphCount)) {
        std::cerr << "SIZE: " << advances_.size() << " GLYPH:" << int(byte) << " " << char(byte) << "\n";
        throw std::runtime_error("font width lookup error");
    }
    if (byte & 0x80)
        return 0;
    return advances_[byte];
}

void Font::measureText(const std::string& text, int32_t& width, int32_t& height) const
{
    int32_t lines = 1;
    int32_t lineWidth = 0;
    width = 0;
    for (char c : text) {
        if (c == '\n') {
            ++lines;
            lineWidth = 0;
            continue;
        }
        lineWidth += charAdvance(c);
        width = std::max(width, lineWidth);
    }
    height = lines * int32_t(size_);
}

void Font::beginText() const
{
    // Besides the enables, colour and list base, the text changes the
    // blending and alpha test, and its glyph lists bind their textures and
    // set the environment: endText puts all of it back.
    glPushAttrib(GL_LIST_BIT | GL_ENABLE_BIT | GL_TRANSFORM_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT |
                 GL_TEXTURE_BIT);
    InheritedBlend::forget();
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glListBase(listBase_);
}

void Font::drawText(float x, float y, const std::string& text) const { drawText(x, y, text.data(), text.size()); }

void Font::drawText(float x, float y, const char* text) const
{
    if (text)
        drawText(x, y, text, std::strlen(text));
}

void Font::drawText(float x, float y, const char* text, size_t size) const
{
    const float spacing = size_ / 0.63f;
    const char* const end = text + size;
    const char* lineStart = text;
    for (int line = 0;; ++line) {
        const char* lineEnd = std::find(lineStart, end, '\n');
        glPushMatrix();
        glTranslatef(x, y + float(line) * spacing, 0.0f);
        // Only bytes 0..127 have lists of ours: the names after them may
        // belong to another font, so higher bytes draw nothing, as their
        // advance of 0 says. Each list moves the pen, so the runs between
        // them are called in place, one after the other, with no copy.
        const char* run = lineStart;
        for (const char* at = lineStart; at <= lineEnd; ++at) {
            if (at != lineEnd && !(uint8_t(*at) & 0x80))
                continue;
            if (at > run)
                glCallLists(GLsizei(at - run), GL_UNSIGNED_BYTE, run);
            run = at + 1;
        }
        glPopMatrix();
        if (lineEnd == end)
            break;
        lineStart = lineEnd + 1;
    }
}

void Font::drawTextFormat(float x, float y, const char* format, ...) const
{
    if (!format)
        return;
    char buffer[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    drawText(x, y, buffer, std::strlen(buffer));
}

void Font::endText() const { glPopAttrib(); }

} // namespace Rend
