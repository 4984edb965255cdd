/*
 * Converts between window pixels from the top and 640 x 480 overlay units, using the viewport's
 * top and height. The stack's top only moves down.
 */
#include "player/OverlayStack.h"
#include "rend/DrawingSpaces.h"
#include <algorithm>
#include <cmath>

OverlayStack::OverlayStack(int windowHeight, const int viewport[4])
    : windowHeight_(windowHeight), viewportTop_(windowHeight - (viewport[1] + viewport[3])),
      viewportHeight_(std::max(1, viewport[3]))
{
}

float OverlayStack::overlayTop() const
{
    const float y = static_cast<float>(top_ - viewportTop_) * static_cast<float>(Rend::ScreenOverlay::kHeight) /
                    static_cast<float>(viewportHeight_);
    return std::max(0.0f, y);
}

void OverlayStack::takeTo(int pixels)
{
    // The clamp keeps the top from rising or passing the window's bottom.
    top_ = std::clamp(pixels, top_, windowHeight_);
}

void OverlayStack::takeToOverlay(float y)
{
    const float pixels = viewportTop_ + y * static_cast<float>(viewportHeight_) /
                                            static_cast<float>(Rend::ScreenOverlay::kHeight);
    // Rounding up clears partial rows. For example, with viewport top 60 and height 360, y 101
    // gives 135.75, which becomes 136.
    takeTo(static_cast<int>(std::ceil(pixels)));
}
