/*
 * Builds picture bytes for image-loading tests and reads PNGs back. The full encodePng drives
 * libpng through a write callback that appends to a std::string, and the shorter overloads fill in
 * a PngPicture or a component count before calling the full encoders. kindsOfPicture combines
 * these encoders with hand-made headers into named cases with the loader's expected reason.
 * withPngSize patches an encoded PNG's header, and readPngFile decodes a file to RGBA with
 * libpng's simplified API.
 */
#include "ImageFiles.h"
#include <cstdio>
#include <cstring>
#include <png.h>
#include <stdexcept>
#include <jpeglib.h>
#include <zlib.h>

namespace ImageFiles {

namespace {
// libpng write callback. The io pointer is the std::string that encodePng registers with
// png_set_write_fn, so each chunk libpng emits is appended to it.
void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void flushNothing(png_structp) {}
} // namespace

std::string encodePng(const PngPicture& picture)
{
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by longjmp back to here, including the png_error raised below for
    // wrongly sized rows. The structs are freed and the failure becomes an exception.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("encodePng failed");
    }
    png_set_write_fn(png, &bytes, appendBytes, flushNothing);
    png_set_IHDR(png, info, picture.width, picture.height, picture.bitDepth, picture.colorType,
                 picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Only whole triples become entries: 7 bytes give 2 colours and the last byte is ignored. An
    // empty vector writes no PLTE chunk.
    for (size_t i = 0; i + 2 < picture.palette.size(); i += 3)
        palette.push_back(png_color{picture.palette[i], picture.palette[i + 1], picture.palette[i + 2]});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!picture.paletteAlpha.empty())
        png_set_tRNS(png, info, picture.paletteAlpha.data(), int(picture.paletteAlpha.size()), nullptr);
    if (picture.hasTransparentColour) {
        png_color_16 colour{};
        colour.gray = picture.transparentGrey;
        colour.red = picture.transparentRGB[0];
        colour.green = picture.transparentRGB[1];
        colour.blue = picture.transparentRGB[2];
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    png_write_info(png, info);
    // Read after the header is set, so it follows width, colour type and bit depth. 2 pixels of
    // 8-bit RGB give 6 bytes, so a 2 x 2 picture must supply exactly 12.
    const size_t rowBytes = png_get_rowbytes(png, info);
    if (picture.rows.size() != rowBytes * size_t(picture.height))
        png_error(png, "row data of the wrong size");
    std::vector<png_bytep> rows;
    for (int y = 0; y < picture.height; ++y)
        rows.push_back(const_cast<png_bytep>(picture.rows.data() + rowBytes * size_t(y)));
    png_write_image(png, rows.data()); // in passes when interlaced
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

std::string encodePng(int width, int height, int channels, const std::vector<uint8_t>& pixels,
                      bool interlaced)
{
    PngPicture picture;
    picture.width = width;
    picture.height = height;
    // Any channel count other than 4 is encoded as RGB, always at the default 8-bit depth.
    picture.colorType = channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    picture.rows = pixels;
    picture.interlaced = interlaced;
    return encodePng(picture);
}

std::string encodeJpeg(int width, int height, const std::vector<uint8_t>& rgb, int quality)
{
    return encodeJpeg(width, height, rgb, 3, quality);
}

std::string encodeJpeg(int width, int height, const std::vector<uint8_t>& samples, int components, int quality)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    // libjpeg requires in_color_space to be set before jpeg_set_defaults, which derives the JPEG
    // colour space from it, so these two steps must stay in this order.
    cinfo.in_color_space = components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    for (int y = 0; y < height; ++y) {
        // Rows are packed with no padding: row y starts at y * width * components, so row 1 of a
        // 2-wide RGB picture starts at byte 6.
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(y) * size_t(width) * size_t(components));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // jpeg_mem_dest allocated the buffer and filled in size by jpeg_finish_compress. The bytes are
    // copied out before the buffer is freed.
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&cinfo);
    free(buffer);
    return bytes;
}

std::vector<KindOfPicture> kindsOfPicture()
{
    const std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    const std::string png = encodePng(2, 2, 3, rgb);
    std::vector<uint8_t> noise(size_t(16) * 64 * 3);
    // Each byte is i * 7919 mod 251, so values stay in 0..250. Byte 1 is 7919 - 31 * 251 = 138.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = uint8_t(i * 7919 % 251);
    const std::string tall = encodePng(16, 64, 3, noise);
    std::string tga(18, '\0');
    tga[2] = 2; // uncompressed true colour, 2 x 2, 24 bits
    tga[12] = 2;
    tga[14] = 2;
    tga[16] = 24;
    tga += std::string(12, '\x7f');
    // Each entry holds the name, the bytes, the expected reason and the loader word. logo.Png and
    // sun.jpg reuse the good PNG's bytes under other names. cut.png keeps only the first half of
    // the 16 x 64 picture's bytes.
    return {
        {"good.png", png, "", "PNG "},
        {"good.jpg", encodeJpeg(2, 2, rgb), "", "JPEG "},
        {"logo.gif", std::string("GIF89a\x02\0\x02\0\x80\0\0", 13) + std::string(20, '\0'),
         "GIF pictures are not supported (PNG or JPEG)", ""},
        {"wall.bmp", "BM" + std::string(60, '\0'), "BMP pictures are not supported (PNG or JPEG)", ""},
        {"wall.tga", tga, "TGA pictures are not supported (PNG or JPEG)", ""},
        {"scan.tiff", std::string("II*\0\x08\0\0\0", 8) + std::string(40, '\0'),
         "TIFF pictures are not supported (PNG or JPEG)", ""},
        {"logo.Png", png,
         "the extension \".Png\" is no loader's (PNG: .png or .PNG; JPEG: .jpg, .JPG, .jpeg or .JPEG; the case "
         "counts)",
         ""},
        {"cut.png", tall.substr(0, tall.size() / 2), "the data ends after 0 of its 64 rows", "PNG "},
        // The reason is libjpeg's own.
        {"cmyk.jpg", encodeJpeg(2, 2, std::vector<uint8_t>(16, 100), 4, 90),
         "Unsupported color conversion request (the picture is CMYK)", "JPEG "},
        {"sun.jpg", png, "not a JPEG file (it is a PNG)", "JPEG "},
    };
}

std::string withPngSize(std::string png, uint32_t width, uint32_t height)
{
    // Signature (8), IHDR length (4), "IHDR" (4), width, height, ... CRC.
    auto put32 = [&](size_t at, uint32_t value) {
        // Big-endian, as PNG stores integers: 0x01020304 is written as the bytes 01 02 03 04.
        for (int i = 0; i < 4; ++i)
            png[at + size_t(i)] = char(value >> (24 - 8 * i));
    };
    put32(16, width);
    put32(20, height);
    // The chunk CRC covers the 4 type bytes and the 13 data bytes, starting at offset 12 (17 bytes
    // in all). It is stored right after them, at 12 + 17 = 29.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
    put32(29, uint32_t(crc));
    return png;
}

} // namespace ImageFiles

namespace ImageFiles {

bool readPngFile(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // Set after the header is read, so libpng converts any colour type and depth to 8-bit RGBA. It
    // must also come before PNG_IMAGE_SIZE, which sizes the buffer from it: a 3 x 2 picture needs
    // 24 bytes.
    image.format = PNG_FORMAT_RGBA;
    rgba.assign(PNG_IMAGE_SIZE(image), 0);
    // A zero row stride asks for packed rows. On failure rgba has already been resized, while
    // width and height are left untouched.
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

} // namespace ImageFiles
