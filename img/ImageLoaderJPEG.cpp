#include "img/ImageLoaderJPEG.h"
#include "core/Resource.h"
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <jerror.h>

namespace Img {

namespace {

constexpr size_t kRefillSize = 1024;
const JOCTET kEndOfImage[2] = {0xFF, 0xD9};

// One decode's state, reached through the decompressor's pointers so that
// the error jump skips nothing that needs a destructor.
struct JpegDecode {
    jpeg_decompress_struct cinfo{};
    jpeg_source_mgr source{};
    jpeg_error_mgr error{};
    jmp_buf jump;
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    // Set once the data ran out and an end-of-image marker had to be
    // supplied, or a marker came where the picture still needed data.
    bool dataEnded = false;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels; // rows of width * 3 bytes
    std::string failure;
    bool cmyk = false; // the header says so: libjpeg's reason does not
};

JpegDecode* decodeOf(j_decompress_ptr cinfo) { return static_cast<JpegDecode*>(cinfo->client_data); }

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

// Supplies the next at most 1024 bytes; past the end, an end-of-image marker.
boolean fillInputBuffer(j_decompress_ptr cinfo)
{
    JpegDecode* decode = decodeOf(cinfo);
    if (decode->position >= decode->size) {
        decode->dataEnded = true;
        decode->source.next_input_byte = kEndOfImage;
        decode->source.bytes_in_buffer = sizeof(kEndOfImage);
        return TRUE;
    }
    const size_t count = std::min(kRefillSize, decode->size - decode->position);
    decode->source.next_input_byte = decode->data + decode->position;
    decode->source.bytes_in_buffer = count;
    decode->position += count;
    return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count)
{
    JpegDecode* decode = decodeOf(cinfo);
    while (count > 0) {
        if (decode->source.bytes_in_buffer == 0)
            fillInputBuffer(cinfo);
        const size_t step = std::min(size_t(count), decode->source.bytes_in_buffer);
        decode->source.next_input_byte += step;
        decode->source.bytes_in_buffer -= step;
        count -= long(step);
        if (decode->position >= decode->size && decode->source.bytes_in_buffer == 0)
            break;
    }
}

// The library's message is kept as the reason the picture is not loaded
// (the registry says it, naming the resource), then control returns to
// decodeJpeg. The library never ends the process.
void errorExit(j_common_ptr cinfo)
{
    char message[JMSG_LENGTH_MAX] = {};
    (*cinfo->err->format_message)(cinfo, message);
    JpegDecode* decode = static_cast<JpegDecode*>(cinfo->client_data);
    decode->failure = message;
    longjmp(decode->jump, 1);
}

// The library fills a picture whose data stops at a marker with grey and
// only warns: that is data ending early too. Its other warnings are not
// printed: a picture that decodes is silent, one that does not is told once.
void emitMessage(j_common_ptr cinfo, int level)
{
    JpegDecode* decode = static_cast<JpegDecode*>(cinfo->client_data);
    if (level < 0 && cinfo->err->msg_code == JWRN_HIT_MARKER)
        decode->dataEnded = true;
}

// Decodes to RGB rows (the first `maxRows` only). False on any error.
bool decodeJpeg(JpegDecode& decode, uint32_t maxRows)
{
    JpegDecode* state = &decode;
    jpeg_decompress_struct& cinfo = state->cinfo;
    cinfo.err = jpeg_std_error(&state->error);
    state->error.error_exit = errorExit;
    state->error.emit_message = emitMessage;
    cinfo.client_data = state;
    if (setjmp(state->jump)) {
        jpeg_destroy_decompress(&state->cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.client_data = state;
    state->source.init_source = initSource;
    state->source.fill_input_buffer = fillInputBuffer;
    state->source.skip_input_data = skipInputData;
    state->source.resync_to_restart = jpeg_resync_to_restart;
    state->source.term_source = termSource;
    state->source.bytes_in_buffer = 0;
    state->source.next_input_byte = nullptr;
    cinfo.src = &state->source;

    jpeg_read_header(&cinfo, TRUE);
    state->cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (cinfo.image_width > kMaxImageSide || cinfo.image_height > kMaxImageSide
        || uint64_t(cinfo.image_width) * cinfo.image_height > kMaxImagePixels) {
        jpeg_destroy_decompress(&cinfo);
        state->failure = "image too large";
        return false;
    }
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        state->failure = "it does not decode to RGB";
        return false;
    }
    const uint32_t rows = std::min<uint32_t>(cinfo.output_height, maxRows);
    const size_t rowBytes = size_t(cinfo.output_width) * 3;
    state->width = cinfo.output_width;
    state->height = rows;
    state->pixels.assign(rowBytes * rows, 0);
    // Once the data has run out the picture is refused anyway: stop rather
    // than decode the grey rest of a size the header only claims.
    const uint32_t allRows = cinfo.output_height;
    uint32_t rowsDone = 0;
    for (uint32_t y = 0; y < rows && !state->dataEnded; ++y) {
        JSAMPROW row = state->pixels.data() + y * rowBytes;
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (!state->dataEnded)
            rowsDone = y + 1;
    }
    if (rows == cinfo.output_height && !state->dataEnded)
        jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // A picture whose data ended early was completed with grey: not an image.
    if (state->dataEnded)
        state->failure = "the data ends after " + std::to_string(rowsDone) + " of its " +
                         std::to_string(allRows) + " rows";
    return !state->dataEnded;
}

template <class MakeImage>
Ref<Image> loadJpeg(const Core::Resource& resource, uint32_t maxRows, std::string& failure, MakeImage make)
{
    JpegDecode decode;
    decode.data = resource.data();
    decode.size = resource.dataSize();
    failure.clear();
    if (!decode.data) {
        failure = "not a JPEG file";
        return Ref<Image>();
    }
    if (!decodeJpeg(decode, maxRows)) {
        failure = decode.failure + (decode.cmyk ? " (the picture is CMYK)" : "");
        return Ref<Image>();
    }
    return make(decode);
}

} // namespace

uint32_t ImageLoaderJPEG::packPixel(uint8_t red, uint8_t green, uint8_t blue, int32_t format)
{
    const uint32_t r = red, g = green, b = blue;
    switch (format) {
    case kRed: case kAlpha: return r;
    case kGreen: return g;
    case kBlue: case kLuminance: case kIntensity: return b;
    case kLuminanceAlpha: return (r << 8) | b;
    case kRGB: case kBGR: return (r << 16) | (g << 8) | b;
    case kRGBA: case kBGRA: return (r << 24) + (g << 16) + (b << 8) + 255u;
    default: return 0;
    }
}

Ref<Image> ImageLoaderJPEG::load2D(const Core::Resource& resource, int32_t format)
{
    return loadJpeg(resource, UINT32_MAX, failure_, [format](const JpegDecode& d) {
        Ref<Image2D> image(new Image2D(int32_t(d.width), int32_t(d.height), format));
        const uint8_t* pixel = d.pixels.data();
        for (uint32_t y = 0; y < d.height; ++y)
            for (uint32_t x = 0; x < d.width; ++x, pixel += 3)
                image->setPixel(int32_t(x), int32_t(y), packPixel(pixel[0], pixel[1], pixel[2], format));
        return Ref<Image>(image);
    });
}

Ref<Image> ImageLoaderJPEG::load1D(const Core::Resource& resource, int32_t format)
{
    return loadJpeg(resource, 1, failure_, [format](const JpegDecode& d) {
        Ref<Image1D> image(new Image1D(int32_t(d.width), format));
        const uint8_t* pixel = d.pixels.data();
        for (uint32_t x = 0; x < d.width; ++x, pixel += 3)
            image->setPixel(int32_t(x), packPixel(pixel[0], pixel[1], pixel[2], format));
        return Ref<Image>(image);
    });
}

} // namespace Img
