/*
 * Draws a message as a band of pixels over the GL window. setText stores the text and tone and
 * clears the remembered window size. draw calls render only when the window size differs from the
 * one the picture was made for, so cairo lays out and paints the text once per text and size.
 * render wraps the text, paints band and text into a cairo image and copies its rows upside down
 * into pixels_. draw then puts pixels_ on the window with glDrawPixels, inside the Rend scopes and
 * the pushed attributes.
 */
#include "player/ErrorOverlay.h"
#include "rend/GLScopes.h"
#include <GL/glew.h>
#include <algorithm>
#include <cairo.h>
#include <cstring>
#include <memory>
#include <sstream>

namespace {

// wrap drops wrapped lines past this count, which bounds the band's height whatever the length of
// the text.
constexpr int kMaxLines = 6;

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// The advance is how far the pen moves after the text, so it measures where the next word would
// start rather than the ink's bounding box.
double textWidth(cairo_t* cairo, const std::string& text)
{
    cairo_text_extents_t extents;
    cairo_text_extents(cairo, text.c_str(), &extents);
    return extents.x_advance;
}

// Greedy word wrap of each line of the text; a word wider than a line
// stands on its own (and is cut at the window's edge), and lines past the
// last shown are dropped.
std::vector<std::string> wrap(cairo_t* cairo, const std::string& text, double lineWidth)
{
    std::vector<std::string> lines;
    std::istringstream paragraphs(text);
    std::string paragraph;
    while (std::getline(paragraphs, paragraph)) {
        std::istringstream words(paragraph);
        std::string word, line;
        while (words >> word) {
            const std::string longer = line.empty() ? word : line + " " + word;
            // The first word of a line is taken whatever its width, so a word wider than lineWidth
            // makes a line of its own instead of leaving an empty line before it.
            if (!line.empty() && textWidth(cairo, longer) > lineWidth) {
                lines.push_back(line);
                line = word;
            } else {
                line = longer;
            }
        }
        // A blank or all-space paragraph yields no line, so empty lines in the text leave no gap
        // in the band.
        if (!line.empty())
            lines.push_back(line);
    }
    if (lines.size() > kMaxLines)
        lines.resize(kMaxLines);
    return lines;
}

void setFont(cairo_t* cairo, double size)
{
    cairo_select_font_face(cairo, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cairo, size);
}

} // namespace

void ErrorOverlay::setText(const std::string& text, Tone tone)
{
    // The same text and tone keep the picture already made.
    if (text == text_ && tone == tone_)
        return;
    text_ = text;
    tone_ = tone;
    // draw returns early for sizes of 0 or less, so zero never matches a size it renders for, and
    // the next draw renders again.
    madeForWidth_ = madeForHeight_ = 0;
}

void ErrorOverlay::render(int windowWidth, int windowHeight)
{
    madeForWidth_ = windowWidth;
    madeForHeight_ = windowHeight;
    // Example: a 720 pixel high window gives 720 / 36 = 20 point text and a 10 pixel margin; any
    // window under 432 pixels high stays at 12.
    const double fontSize = std::max(12, windowHeight / 36);
    const double margin = fontSize / 2;

    // Measure on a scratch surface to know the band's height.
    Surface scratch(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1), cairo_surface_destroy);
    // The measuring context only needs some surface, so a 1 x 1 one does. The font set on it must
    // match the one set for drawing below, or the wrapped lines would not fit the width they were
    // measured for.
    Context measure(cairo_create(scratch.get()), cairo_destroy);
    setFont(measure.get(), fontSize);
    const std::vector<std::string> lines = wrap(measure.get(), text_, windowWidth - 2 * margin);
    cairo_font_extents_t font;
    cairo_font_extents(measure.get(), &font);

    width_ = windowWidth;
    // Example: 3 lines at a font height of 24 with a margin of 10 give 3 * 24 + 20 = 92 rows,
    // capped at the window's height.
    height_ = std::min(windowHeight, static_cast<int>(lines.size() * font.height + 2 * margin));
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_), cairo_surface_destroy);
    Context cairo(cairo_create(surface.get()), cairo_destroy);
    if (tone_ == Tone::Error)
        cairo_set_source_rgba(cairo.get(), 0.1, 0, 0, 0.8);
    else
        cairo_set_source_rgba(cairo.get(), 0.25, 0.15, 0, 0.8);
    // Fills the whole surface with the translucent band colour before the text goes on it.
    cairo_paint(cairo.get());
    setFont(cairo.get(), fontSize);
    cairo_set_source_rgba(cairo.get(), 1, 1, 1, 1);
    for (size_t i = 0; i < lines.size(); ++i) {
        // The first baseline is one ascent below the top margin, so the tallest glyphs stay inside
        // the band; each later one is a font height lower.
        cairo_move_to(cairo.get(), margin, margin + font.ascent + i * font.height);
        cairo_show_text(cairo.get(), lines[i].c_str());
    }
    // Finishes cairo's pending drawing before the image data is read directly.
    cairo_surface_flush(surface.get());

    // Cairo's rows go down, the GL's up.
    const int stride = cairo_image_surface_get_stride(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    // pixels_ is tightly packed at width * 4 bytes a row, while cairo's stride may be wider, so
    // rows are copied one at a time. Cairo's top row lands in the last row, which glDrawPixels
    // draws topmost.
    pixels_.resize(static_cast<size_t>(width_) * height_ * 4);
    for (int row = 0; row < height_; ++row)
        std::memcpy(&pixels_[static_cast<size_t>(height_ - 1 - row) * width_ * 4], data + row * stride,
                    static_cast<size_t>(width_) * 4);
}

int ErrorOverlay::draw(int windowWidth, int windowHeight, int top)
{
    if (text_.empty() || windowWidth <= 0 || windowHeight <= 0)
        return top;
    // setText clears the remembered size, so a new text is also rendered here.
    if (windowWidth != madeForWidth_ || windowHeight != madeForHeight_)
        render(windowWidth, windowHeight);
    if (height_ <= 0)
        return top;
    // Below what is over it, but never off the window's bottom.
    top = std::max(0, std::min(top, windowHeight - height_));

    Rend::EnableScope enables;
    Rend::BlendScope blending;
    // Pixels drawn go through texturing, depth and the other fragment
    // stages like any fragment: only blending stays on.
    for (GLenum stage : {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP, GL_DEPTH_TEST, GL_LIGHTING,
                         GL_FOG, GL_ALPHA_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST})
        glDisable(stage);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); // cairo's colours are premultiplied
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPushAttrib(GL_CURRENT_BIT); // the raster position
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // These settings describe pixels_: rows of width * 4 bytes, always a multiple of 4, one after
    // another with nothing skipped. The client pixel state pushed above restores whatever the show
    // had set.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    // Window positions count from the bottom: the band's bottom edge, top + height_ rows below the
    // window's top, is windowHeight - top - height_ above its bottom. Example: window 720, top 0
    // and band 92 give y = 628.
    glWindowPos2i(0, windowHeight - top - height_);
    glDrawPixels(width_, height_, GL_BGRA, GL_UNSIGNED_BYTE, pixels_.data());
    glPopClientAttrib();
    glPopAttrib();
    // The band's bottom edge, which can be passed as the top of a band drawn below it.
    return top + height_;
}
