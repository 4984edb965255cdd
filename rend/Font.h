#pragma once
#include "core/Countable.h"
#include <cstdint>
#include <string>
#include <vector>

namespace Core { class Resource; }

namespace Rend {

// A font rasterised into ready-to-draw glyphs: one display list per
// character code 0..127, one texture per glyph they show, and their advances. Text is drawn with
// one glCallLists per line; the drawing space has y growing downwards
// (normally glOrtho(0, 640, 480, 0, -1, 1)). The FontRegistry finds fonts
// by name.
class Font : public Core::Countable {
public:
    static constexpr int kGlyphCount = 128;
    // Largest pixel size load() accepts.
    static constexpr int32_t kMaxSize = 512;

    Font() = default;
    ~Font() override;

    // Rasterises the font file held in the resource at `size` pixels,
    // replacing glyphs loaded before; the GL context must be current. Throws "FT_Init_FreeType failed",
    // "FT_New_Face failed (there is probably a problem with your font file)",
    // "FT_Load_Glyph failed", "FT_Get_Glyph failed" or, above kMaxSize,
    // "font size out of range".
    void load(const Core::Resource& resource, int32_t size);

    // Advance of a character byte in pixels; 0 for bytes 128..255. Throws
    // "font width lookup error" when the font was never loaded.
    int32_t charAdvance(int c) const;
    // Widest line (lines split at '\n') and (line count) * size.
    void measureText(const std::string& text, int32_t& width, int32_t& height) const;

    // Text state: blending, alpha test, no depth test, the font's lists.
    // Drawing modes that set no blending of their own blend as text does.
    void beginText() const;
    // Draws each line of `text` below the previous one (size / 0.63 apart).
    // Bytes 128..255 draw nothing.
    void drawText(float x, float y, const std::string& text) const;
    void drawText(float x, float y, const char* text) const;
    void drawText(float x, float y, const char* text, size_t size) const;
    // printf-style formatting into 256 bytes (longer output is cut). The
    // format is program text: pass data through drawText, or as "%s".
    void drawTextFormat(float x, float y, const char* format, ...) const __attribute__((format(printf, 4, 5)));
    // Puts back everything beginText and the glyphs changed.
    void endText() const;

    float size() const { return size_; }
    uint32_t listBase() const { return listBase_; }
    uint32_t glyphTexture(int c) const { return textures_.empty() ? 0 : textures_[size_t(c)]; }
    const std::vector<int32_t>& advances() const { return advances_; }

    std::string name;

private:
    // Rasterises glyph `glyphIndex` of the face as the glyph of code c.
    void buildGlyph(void* face, unsigned glyphIndex, int c);
    // Code c shows the glyph already built for code `from`.
    void shareGlyph(int from, int c);
    // Deletes the glyph lists and textures; the GL context must be current.
    void deleteGL();

    // Glyph texture of character c at index c; codes that show the same
    // glyph share one texture.
    std::vector<uint32_t> textures_;
    uint32_t listBase_ = 0;
    float size_ = 0.0f;
    std::vector<int32_t> advances_;
};

} // namespace Rend
