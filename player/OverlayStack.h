#pragma once

// Where the player's overlays go down the top of the window, so that none
// covers another: the GL error line, then the watch's band, then the
// rehearsal's panels. Each draws below the stack's top and moves the top
// past what it drew. Kept in window pixels from the top; the text of the
// GL error line and the panels is drawn in the 640 x 480 overlay of the
// picture area (Rend::ScreenOverlay), which may be letterboxed, so the
// stack converts between the two.
class OverlayStack {
public:
    // `viewport` is x, y, width, height from the window's bottom left: the
    // area the 640 x 480 overlay fills.
    OverlayStack(int windowHeight, const int viewport[4]);

    // Window pixels from the top taken so far.
    int top() const { return top_; }
    // The top in the 640 x 480 overlay (0 while nothing is taken above the
    // picture's own top).
    float overlayTop() const;
    // Takes the window down to `pixels` from its top.
    void takeTo(int pixels);
    // Takes the window down to `y` of the 640 x 480 overlay.
    void takeToOverlay(float y);

private:
    int windowHeight_;
    int viewportTop_; // window pixels from the top to the overlay's top
    int viewportHeight_;
    int top_ = 0;
};
