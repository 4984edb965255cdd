#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A message drawn across the top of the window over whatever the show drew:
// white text on a dark band, wrapped to the window's width. The text is set
// in a system font through cairo rather than in a font of the show, since
// the show being edited may have none, or a broken one.
class ErrorOverlay {
public:
    // Empty: nothing is drawn.
    void setText(const std::string& text);
    const std::string& text() const { return text_; }
    // Draws into the current GL context's window of that size, leaving the
    // GL state as it found it.
    void draw(int windowWidth, int windowHeight);

private:
    void render(int windowWidth, int windowHeight);

    std::string text_;
    // The picture of the text for the window size it was made for, as GL
    // rows (bottom first) of premultiplied BGRA.
    int madeForWidth_ = 0;
    int madeForHeight_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};
