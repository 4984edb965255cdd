#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ImageFiles {

// A PNG picture to encode: `rows` holds the packed row bytes exactly as the
// PNG colour type and bit depth lay them out (16-bit samples big-endian).
struct PngPicture {
    int width = 1;
    int height = 1;
    int colorType = 2; // PNG_COLOR_TYPE_RGB
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint8_t> rows;
    std::vector<uint8_t> palette;    // r, g, b triples for palette pictures
    std::vector<uint8_t> paletteAlpha; // tRNS entries for palette pictures
    bool hasTransparentColour = false; // tRNS for grey or RGB pictures
    uint16_t transparentGrey = 0;
    uint16_t transparentRGB[3] = {0, 0, 0};
};

// Encoded with libpng.
std::string encodePng(const PngPicture& picture);
// An 8-bit RGB or RGBA PNG from tightly packed pixels.
std::string encodePng(int width, int height, int channels, const std::vector<uint8_t>& pixels,
                      bool interlaced = false);
// A baseline JPEG encoded with libjpeg from RGB pixels.
std::string encodeJpeg(int width, int height, const std::vector<uint8_t>& rgb, int quality = 95);
// The same from samples of `components` each: 3 for RGB, 4 for CMYK.
std::string encodeJpeg(int width, int height, const std::vector<uint8_t>& samples, int components, int quality);

// Pictures that make no image, one of each kind a show author may put in
// an image resource, with the reason the loader gives ("" for the two
// that load: a good PNG and a good JPEG) and the loader's word for its
// message ("PNG ", "JPEG " or "" when no PNG or JPEG loader is picked).
struct KindOfPicture {
    std::string name;
    std::string bytes;
    std::string reason;
    std::string loader;
};
std::vector<KindOfPicture> kindsOfPicture();

// Rewrites a PNG's IHDR size and fixes its CRC, for damaged-header tests.
std::string withPngSize(std::string png, uint32_t width, uint32_t height);

} // namespace ImageFiles

namespace ImageFiles {
// Decodes a PNG file to 8-bit RGBA rows, top row first; false when it cannot.
bool readPngFile(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba);
} // namespace ImageFiles
