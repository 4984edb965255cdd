#include "img/ImageLoaderPNG.h"
#include "core/Resource.h"
#include <csetjmp>
#include <cstring>
#include <png.h>
#include <vector>

namespace Img {

namespace {

// Everything one decode touches lives here, reached through a pointer, so
// nothing the error jump skips over needs a destructor or goes stale.
struct PngDecode {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    int channels = 0;
    std::vector<uint8_t> pixels; // height rows of width * channels bytes
    std::vector<png_bytep> rows;
};

void readFromBlock(png_structp png, png_bytep target, png_size_t length)
{
    PngDecode* decode = static_cast<PngDecode*>(png_get_io_ptr(png));
    if (length > decode->size - decode->position)
        png_error(png, "read beyond the end of the image data");
    std::memcpy(target, decode->data + decode->position, length);
    decode->position += length;
}

// Errors jump back to decodePng; neither errors nor warnings are printed.
void onError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Reads the whole picture as 8-bit RGB or RGBA rows. False on any error.
bool decodePng(PngDecode& decode)
{
    if (decode.size < 8 || png_sig_cmp(decode.data, 0, 8) != 0)
        return false;
    // The read structure must be created with the linked library's own
    // version text: libpng 1.6 refuses any other.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngDecode* state = &decode;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, state, readFromBlock);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_read_info(png, info);

    const uint32_t width = png_get_image_width(png, info);
    const uint32_t height = png_get_image_height(png, info);
    if (uint64_t(width) * height > kMaxImagePixels)
        png_error(png, "image too large");
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (colorType == PNG_COLOR_TYPE_PALETTE && bitDepth <= 8)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const int channels = png_get_channels(png, info);
    if (channels != 3 && channels != 4)
        png_error(png, "unexpected channel count");
    if (png_get_rowbytes(png, info) != size_t(width) * size_t(channels))
        png_error(png, "unexpected row size");
    state->width = width;
    state->height = height;
    state->channels = channels;
    state->pixels.assign(size_t(width) * height * size_t(channels), 0);

    state->rows.resize(height);
    for (uint32_t y = 0; y < height; ++y)
        state->rows[y] = state->pixels.data() + size_t(y) * width * size_t(channels);
    png_read_image(png, state->rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

template <class MakeImage>
Ref<Image> loadPng(const Core::Resource& resource, MakeImage make)
{
    PngDecode decode;
    decode.data = resource.data();
    decode.size = resource.dataSize();
    if (!decode.data || !decodePng(decode))
        return Ref<Image>();
    return make(decode);
}

} // namespace

uint32_t ImageLoaderPNG::packPixel(const uint8_t* p, bool hasAlpha, int32_t format)
{
    const uint32_t r = p[0], g = p[1], b = p[2];
    const uint32_t a = hasAlpha ? p[3] : r;
    switch (format) {
    case kRed: return r;
    case kGreen: return g;
    case kBlue: case kLuminance: case kIntensity: return b;
    case kAlpha: return a;
    case kLuminanceAlpha: return (b << 8) | a;
    case kRGB: case kBGR: return (r << 16) | (g << 8) | b;
    case kRGBA: case kBGRA: return (r << 24) | (g << 16) | (b << 8) | (hasAlpha ? a : 255u);
    default: return 0;
    }
}

Ref<Image> ImageLoaderPNG::load2D(const Core::Resource& resource, int32_t format)
{
    return loadPng(resource, [format](const PngDecode& d) {
        Ref<Image2D> image(new Image2D(int32_t(d.width), int32_t(d.height), format));
        const bool hasAlpha = d.channels == 4;
        const uint8_t* pixel = d.pixels.data();
        for (uint32_t y = 0; y < d.height; ++y)
            for (uint32_t x = 0; x < d.width; ++x, pixel += d.channels)
                image->setPixel(int32_t(x), int32_t(y), packPixel(pixel, hasAlpha, format));
        return Ref<Image>(image);
    });
}

Ref<Image> ImageLoaderPNG::load1D(const Core::Resource& resource, int32_t format)
{
    return loadPng(resource, [format](const PngDecode& d) {
        Ref<Image1D> image(new Image1D(int32_t(d.width), format));
        const bool hasAlpha = d.channels == 4;
        const uint8_t* pixel = d.pixels.data();
        for (uint32_t x = 0; x < d.width; ++x, pixel += d.channels)
            image->setPixel(int32_t(x), packPixel(pixel, hasAlpha, format));
        return Ref<Image>(image);
    });
}

} // namespace Img
