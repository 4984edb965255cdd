/*
 * Gives the byte size of each pixel format and keeps 1D, 2D and 3D images as flat byte arrays
 * holding one packed value per pixel. Each constructor sizes its array from the side lengths times
 * bytesPerPixel, and setPixel and getPixel turn coordinates into a byte offset, then write or read
 * the value most significant byte first. A coordinate out of range, a non-positive side or an
 * unknown format leaves nothing to touch: set does nothing and get returns 0.
 */
#include "img/Image.h"

namespace Img {

int32_t bytesPerPixel(int32_t format)
{
    // An unknown format gives 0, so the constructors allocate no pixels for it.
    switch (format) {
    case kRed: case kGreen: case kBlue: case kAlpha: case kLuminance: case kIntensity:
        return 1;
    case kLuminanceAlpha:
        return 2;
    case kRGB: case kBGR:
        return 3;
    case kRGBA: case kBGRA:
        return 4;
    default:
        return 0;
    }
}

namespace {

// Pixel counts are clamped to zero for negative sizes, so a bad size makes
// an empty image rather than a huge allocation.
size_t pixelCount(int32_t a, int32_t b = 1, int32_t c = 1)
{
    if (a <= 0 || b <= 0 || c <= 0)
        return 0;
    // Multiplied in size_t rather than int32_t.
    return size_t(a) * size_t(b) * size_t(c);
}

void storePacked(uint8_t* pixel, int32_t size, uint32_t value)
{
    // Byte i takes bits from the top of the low size bytes: size 3 and value 0x112233 store 0x11,
    // 0x22, 0x33; bits above size * 8 are dropped.
    for (int32_t i = 0; i < size; ++i)
        pixel[i] = uint8_t(value >> (8 * (size - 1 - i)));
}

uint32_t loadPacked(const uint8_t* pixel, int32_t size)
{
    uint32_t value = 0;
    for (int32_t i = 0; i < size; ++i)
        value = (value << 8) | pixel[i];
    return value;
}

} // namespace

Image1D::Image1D(int32_t width, int32_t format)
    : Image(format), width_(width), bytesPerPixel_(Img::bytesPerPixel(format)),
      pixels_(pixelCount(width) * size_t(bytesPerPixel_), 0)
{
}

void Image1D::setPixel(int32_t x, uint32_t value)
{
    // The empty check covers an unknown format, where width_ is still positive but no bytes exist.
    if (x < 0 || x >= width_ || pixels_.empty())
        return;
    storePacked(&pixels_[size_t(x) * size_t(bytesPerPixel_)], bytesPerPixel_, value);
}

uint32_t Image1D::getPixel(int32_t x) const
{
    if (x < 0 || x >= width_ || pixels_.empty())
        return 0;
    return loadPacked(&pixels_[size_t(x) * size_t(bytesPerPixel_)], bytesPerPixel_);
}

Image2D::Image2D(int32_t width, int32_t height, int32_t format)
    : Image(format), width_(width), height_(height), bytesPerPixel_(Img::bytesPerPixel(format)),
      pixels_(pixelCount(width, height) * size_t(bytesPerPixel_), 0)
{
}

void Image2D::setPixel(int32_t x, int32_t y, uint32_t value)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty())
        return;
    // Rows follow each other: width 3 at 4 bytes per pixel puts (1, 1) at (1 * 3 + 1) * 4 = 16.
    storePacked(&pixels_[(size_t(y) * size_t(width_) + size_t(x)) * size_t(bytesPerPixel_)], bytesPerPixel_, value);
}

uint32_t Image2D::getPixel(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty())
        return 0;
    return loadPacked(&pixels_[(size_t(y) * size_t(width_) + size_t(x)) * size_t(bytesPerPixel_)], bytesPerPixel_);
}

Image3D::Image3D(int32_t width, int32_t height, int32_t depth, int32_t format)
    : Image(format), width_(width), height_(height), depth_(depth), bytesPerPixel_(Img::bytesPerPixel(format)),
      pixels_(pixelCount(width, height, depth) * size_t(bytesPerPixel_), 0)
{
}

void Image3D::setPixel(int32_t x, int32_t y, int32_t z, uint32_t value)
{
    if (x < 0 || y < 0 || z < 0 || x >= width_ || y >= height_ || z >= depth_ || pixels_.empty())
        return;
    // Slices follow each other, so z is outermost: the offset is ((z * height + y) * width + x) *
    // bytesPerPixel.
    size_t index = (size_t(z) * size_t(height_) + size_t(y)) * size_t(width_) + size_t(x);
    storePacked(&pixels_[index * size_t(bytesPerPixel_)], bytesPerPixel_, value);
}

uint32_t Image3D::getPixel(int32_t x, int32_t y, int32_t z) const
{
    if (x < 0 || y < 0 || z < 0 || x >= width_ || y >= height_ || z >= depth_ || pixels_.empty())
        return 0;
    size_t index = (size_t(z) * size_t(height_) + size_t(y)) * size_t(width_) + size_t(x);
    return loadPacked(&pixels_[index * size_t(bytesPerPixel_)], bytesPerPixel_);
}

} // namespace Img
