#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A message drawn across the window over whatever the show drew: white
// text on a dark band (red for an error, amber for warnings), each line of
// the text wrapped to the window's width. The text is set
// in a system font through cairo rather than in a font of the show, since
// the show being edited may have none, or a broken one.
class ErrorOverlay {
public:
    enum class Tone { Error, Warning };

    // Empty: nothing is drawn.
    void setText(const std::string& text, Tone tone = Tone::Error);
    const std::string& text() const { return text_; }
    Tone tone() const { return tone_; }
    // Draws into the current GL context's window of that size, `top`
    // window pixels below its top edge, leaving the GL state as it found
    // it. Returns the band's bottom edge in window pixels from the top
    // (`top` when nothing shows).
    int draw(int windowWidth, int windowHeight, int top = 0);

private:
    void render(int windowWidth, int windowHeight);

    std::string text_;
    Tone tone_ = Tone::Error;
    // The picture of the text for the window size it was made for, as GL
    // rows (bottom first) of premultiplied BGRA.
    int madeForWidth_ = 0;
    int madeForHeight_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};
