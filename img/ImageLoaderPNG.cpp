#include "img/ImageLoaderPNG.h"
#include "core/Resource.h"
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <vector>

namespace Img {

namespace {

// Deflate never packs more than 1032 bytes into one: a picture whose
// declared size needs more than this many times the bytes the file has left
// cannot be there, and is refused before anything is allocated for it.
constexpr uint64_t kDeflateMaxRatio = 1032;

// Where the decoded rows go, the top row first, as 8-bit RGB or RGBA: packed
// into a picture of the requested format, or the first row into a line.
class ImageSink {
public:
    ImageSink(int32_t format, bool firstRowOnly) : format_(format), firstRowOnly_(firstRowOnly) {}

    bool firstRowOnly() const { return firstRowOnly_; }

    void begin(uint32_t width, uint32_t height, int channels)
    {
        if (firstRowOnly_)
            line_ = new Image1D(int32_t(width), format_);
        else
            picture_ = new Image2D(int32_t(width), int32_t(height), format_);
        width_ = int32_t(width);
        channels_ = channels;
    }

    void row(uint32_t y, const uint8_t* pixels)
    {
        for (int32_t x = 0; x < width_; ++x, pixels += channels_) {
            const uint32_t value = ImageLoaderPNG::packPixel(pixels, channels_ == 4, format_);
            if (firstRowOnly_)
                line_->setPixel(x, value);
            else
                picture_->setPixel(x, int32_t(y), value);
        }
    }

    Ref<Image> image() const { return firstRowOnly_ ? Ref<Image>(line_) : Ref<Image>(picture_); }

private:
    int32_t format_;
    bool firstRowOnly_;
    int32_t width_ = 0;
    int channels_ = 3;
    Ref<Image1D> line_;
    Ref<Image2D> picture_;
};

// Everything one decode touches lives here, reached through a pointer, so
// nothing the error jump skips over needs a destructor or goes stale.
struct PngDecode {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    ImageSink* sink = nullptr;
    std::vector<uint8_t> pixels; // one row, or the whole picture when interlaced
    std::vector<png_bytep> rows;
    // How far the rows got, to say where the data ended.
    bool readingRows = false;
    bool plainRows = false;
    uint32_t rowsDone = 0;
    uint32_t height = 0;
    char message[96] = {};
    std::string failure;
};

void readFromBlock(png_structp png, png_bytep target, png_size_t length)
{
    PngDecode* decode = static_cast<PngDecode*>(png_get_io_ptr(png));
    if (length <= decode->size - decode->position) {
        std::memcpy(target, decode->data + decode->position, length);
        decode->position += length;
        return;
    }
    if (decode->readingRows && decode->plainRows)
        std::snprintf(decode->message, sizeof(decode->message), "the data ends after %u of its %u rows",
                      unsigned(decode->rowsDone), unsigned(decode->height));
    else
        std::snprintf(decode->message, sizeof(decode->message), "the data ends %s",
                      decode->readingRows ? "inside its interlaced rows" : "before its rows");
    png_error(png, decode->message);
}

// An error is kept as the reason the picture is not loaded (the registry
// says it, naming the resource) and jumps back to decodePng; warnings are
// not kept.
void onError(png_structp png, png_const_charp message)
{
    PngDecode* decode = static_cast<PngDecode*>(png_get_error_ptr(png));
    decode->failure = message;
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Refuses a header whose size is out of bounds, or larger than the rest of
// the file could hold even at deflate's best.
void checkDeclaredSize(png_structp png, png_infop info, const PngDecode& decode)
{
    const uint32_t width = png_get_image_width(png, info);
    const uint32_t height = png_get_image_height(png, info);
    if (uint64_t(width) * height > kMaxImagePixels)
        png_error(png, "image too large");
    const uint64_t bitsPerPixel = uint64_t(png_get_bit_depth(png, info)) * png_get_channels(png, info);
    const uint64_t pixelBytes = uint64_t(width) * height * bitsPerPixel / 8;
    if (pixelBytes / kDeflateMaxRatio > decode.size - decode.position)
        png_error(png, "image data too short for its size");
}

// Plain pictures are read a row at a time, so memory follows the rows the
// data really holds, and a line reads its first row and stops there.
// Interlaced ones come in seven passes over the whole picture: a picture
// needs them all at once; a line has its first row complete after the
// sixth, the seventh holding odd rows only.
void readRows(png_structp png, PngDecode& decode, uint32_t width, uint32_t height, int channels, int passes)
{
    const size_t rowBytes = size_t(width) * size_t(channels);
    const bool firstRowOnly = decode.sink->firstRowOnly();
    decode.readingRows = true;
    decode.plainRows = passes == 1;
    decode.height = height;
    if (passes == 1) {
        decode.pixels.assign(rowBytes, 0);
        const uint32_t rows = firstRowOnly ? 1 : height;
        for (uint32_t y = 0; y < rows; ++y) {
            png_read_row(png, decode.pixels.data(), nullptr);
            decode.sink->row(y, decode.pixels.data());
            decode.rowsDone = y + 1;
        }
        return;
    }
    if (firstRowOnly) {
        decode.pixels.assign(2 * rowBytes, 0);
        png_bytep line = decode.pixels.data();
        png_bytep otherRows = line + rowBytes;
        for (int pass = 0; pass < std::min(passes, 6); ++pass)
            for (uint32_t y = 0; y < height; ++y)
                png_read_row(png, y == 0 ? line : otherRows, nullptr);
        decode.sink->row(0, line);
        return;
    }
    decode.pixels.assign(rowBytes * height, 0);
    decode.rows.resize(height);
    for (uint32_t y = 0; y < height; ++y)
        decode.rows[y] = decode.pixels.data() + size_t(y) * rowBytes;
    png_read_image(png, decode.rows.data());
    for (uint32_t y = 0; y < height; ++y)
        decode.sink->row(y, decode.rows[y]);
}

// libpng allocates the whole declared length of a chunk ahead of the rows
// before reading it (an sPLT claiming 1.9 GB in a file of 200 bytes), and
// its chunk size limit does not reach every chunk: a chunk before the first
// IDAT that claims more than the file has left is refused here first. The
// IDAT chunks are read in small pieces and need no such check.
bool chunkRunsPastFile(const uint8_t* data, size_t size)
{
    size_t at = 8;
    while (size - at >= 8) {
        const uint32_t length = uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 |
                                uint32_t(data[at + 2]) << 8 | uint32_t(data[at + 3]);
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0)
            return false;
        if (uint64_t(length) + 12 > size - at)
            return true;
        at += size_t(length) + 12;
    }
    return false;
}

// Reads the picture (or its first row) as 8-bit RGB or RGBA rows into the
// sink. What follows the rows (IEND and any chunk before it) is not read:
// a file whose rows are all there is whole enough. False on any error.
bool decodePng(PngDecode& decode)
{
    if (!decode.data || decode.size < 8 || png_sig_cmp(decode.data, 0, 8) != 0) {
        decode.failure = "not a PNG file";
        return false;
    }
    if (chunkRunsPastFile(decode.data, decode.size)) {
        decode.failure = "a chunk before its rows is longer than the file holds";
        return false;
    }
    PngDecode* state = &decode;
    // The read structure must be created with the linked library's own
    // version text: libpng 1.6 refuses any other.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state, onError, onWarning);
    if (!png) {
        decode.failure = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        decode.failure = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, state, readFromBlock);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_read_info(png, info);
    checkDeclaredSize(png, info, *state);

    const uint32_t width = png_get_image_width(png, info);
    const uint32_t height = png_get_image_height(png, info);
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
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const int channels = png_get_channels(png, info);
    if (channels != 3 && channels != 4)
        png_error(png, "unexpected channel count");
    if (png_get_rowbytes(png, info) != size_t(width) * size_t(channels))
        png_error(png, "unexpected row size");
    state->sink->begin(width, height, channels);
    readRows(png, *state, width, height, channels, passes);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool loadPng(const Core::Resource& resource, ImageSink& sink, std::string& failure)
{
    PngDecode decode;
    decode.data = resource.data();
    decode.size = resource.dataSize();
    decode.sink = &sink;
    const bool loaded = decodePng(decode);
    failure = loaded ? std::string() : decode.failure;
    return loaded;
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
    ImageSink sink(format, false);
    return loadPng(resource, sink, failure_) ? sink.image() : Ref<Image>();
}

Ref<Image> ImageLoaderPNG::load1D(const Core::Resource& resource, int32_t format)
{
    ImageSink sink(format, true);
    return loadPng(resource, sink, failure_) ? sink.image() : Ref<Image>();
}

} // namespace Img
