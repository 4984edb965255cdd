#pragma once
#include "core/Countable.h"
#include <cstdint>
#include <string>
#include <vector>

namespace Img {

// Pixel formats, shared with the texture upload: 0 red, 1 green, 2 blue,
// 3 alpha, 4 luminance, 5 intensity, 6 luminance-alpha, 7 RGB, 8 RGBA,
// 9 BGR, 10 BGRA. Any other index stores nothing.
enum PixelFormat : int32_t {
    kRed = 0, kGreen, kBlue, kAlpha, kLuminance, kIntensity,
    kLuminanceAlpha, kRGB, kRGBA, kBGR, kBGRA
};

// Bytes of one pixel in a format; 0 for an unknown format.
int32_t bytesPerPixel(int32_t format);

// Largest width, height or depth a decoder accepts, and the largest pixel
// count of one image: a damaged header must not make us allocate gigabytes.
constexpr uint32_t kMaxImageSide = 16384;
constexpr uint64_t kMaxImagePixels = uint64_t(1) << 26;

// An uncompressed picture in memory. A packed pixel value holds the
// channels most significant first; in memory the first byte is the most
// significant one.
class Image : public Core::Countable {
public:
    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& alias() const { return alias_; }
    void setAlias(const std::string& alias) { alias_ = alias; }
    int32_t format() const { return format_; }

protected:
    explicit Image(int32_t format) : format_(format) {}

    std::string name_;
    std::string alias_;
    int32_t format_;
};

class Image1D : public Image {
public:
    Image1D(int32_t width, int32_t format);

    int32_t width() const { return width_; }
    int32_t bytesPerPixel() const { return bytesPerPixel_; }
    const uint8_t* pixels() const { return pixels_.empty() ? nullptr : pixels_.data(); }

    void setPixel(int32_t x, uint32_t value);
    uint32_t getPixel(int32_t x) const;

private:
    int32_t width_;
    int32_t bytesPerPixel_;
    std::vector<uint8_t> pixels_;
};

// Rows follow each other, the top row of the picture first.
class Image2D : public Image {
public:
    Image2D(int32_t width, int32_t height, int32_t format);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t bytesPerPixel() const { return bytesPerPixel_; }
    const uint8_t* pixels() const { return pixels_.empty() ? nullptr : pixels_.data(); }

    void setPixel(int32_t x, int32_t y, uint32_t value);
    uint32_t getPixel(int32_t x, int32_t y) const;

private:
    int32_t width_;
    int32_t height_;
    int32_t bytesPerPixel_;
    std::vector<uint8_t> pixels_;
};

// Slices follow each other, each laid out like an Image2D.
class Image3D : public Image {
public:
    Image3D(int32_t width, int32_t height, int32_t depth, int32_t format);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t depth() const { return depth_; }
    int32_t bytesPerPixel() const { return bytesPerPixel_; }
    const uint8_t* pixels() const { return pixels_.empty() ? nullptr : pixels_.data(); }

    void setPixel(int32_t x, int32_t y, int32_t z, uint32_t value);
    uint32_t getPixel(int32_t x, int32_t y, int32_t z) const;

private:
    int32_t width_;
    int32_t height_;
    int32_t depth_;
    int32_t bytesPerPixel_;
    std::vector<uint8_t> pixels_;
};

// Six square faces in the GL's order: +X, -X, +Y, -Y, +Z, -Z.
class ImageCubeMap : public Image {
public:
    explicit ImageCubeMap(int32_t format) : Image(format) {}

    const Ref<Image2D>& face(int index) const { return faces_[index]; }
    void setFace(int index, const Ref<Image2D>& image) { faces_[index] = image; }

private:
    Ref<Image2D> faces_[6];
};

} // namespace Img
