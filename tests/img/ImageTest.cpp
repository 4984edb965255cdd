/*
 * Tests of the image layer: how Image1D and Image2D pack and guard pixels, how loaders match file
 * names, how ImageRegistry picks a loader and keeps loaded images findable, and how the PNG and
 * JPEG loaders cope with colour variants, cut files, oversized claims and malformed bytes. The
 * Images fixture rebuilds both registries around each test, so images loaded in one test never
 * reach the next. imageResource builds a resource in memory, and roundTrip writes it out and reads
 * it back through the class registry, which is the path on which reading a resource loads its
 * image. Encoded files come from ImageFiles, and AllocationProbe records the largest allocation
 * made during a load.
 */
#include "AllocationProbe.h"
#include "anim/CoreClasses.h"
#include "core/CreatorRegistry.h"
#include "img/Image.h"
#include "img/ImageLoaderJPEG.h"
#include "img/ImageLoaderPNG.h"
#include "img/ImageRegistry.h"
#include "img/ImageResource.h"
#include "ImageFiles.h"
#include <gtest/gtest.h>
#include <png.h>
#include <regex>
#include <sstream>

using namespace Img;

namespace {

struct Images : ::testing::Test {
    void SetUp() override
    {
        // The class registry is emptied and given the core classes before the image registry is
        // rebuilt, because building the image registry registers ImageResource into it; the
        // reverse order would lose that registration.
        CreatorRegistry::destroyInstance();
        Core::registerCoreClasses();
        ImageRegistry::destroyInstance();
        ImageRegistry::instance(); // registers ImageResource
    }
    void TearDown() override
    {
        // The image registry goes first, while the class registry it registered into still exists.
        ImageRegistry::destroyInstance();
        CreatorRegistry::destroyInstance();
    }
};

// The casts take for granted that a fresh resource has the three properties with these names and
// types, which the ResourceTypesDecideWhatIsLoaded test checks; the format number is stored
// unchanged for the loader.
Ref<ImageResource> imageResource(const std::string& name, const std::string& bytes,
                                 const std::string& type = "2D", int32_t format = 7,
                                 const std::string& alias = "alias-name")
{
    Ref<ImageResource> resource(new ImageResource);
    resource->setName(name);
    resource->setData(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    static_cast<Core::StringProperty*>(resource->find("Type").get())->value = type;
    static_cast<Core::IntegerProperty*>(resource->find("Format").get())->value = format;
    static_cast<Core::StringProperty*>(resource->find("Alias").get())->value = alias;
    return resource;
}

// Writes the resource as an object and reads it back through the class
// registry, which decodes it as a side effect.
Ref<Core::Streamable> roundTrip(const Ref<ImageResource>& resource)
{
    std::stringstream stream;
    CreatorRegistry::instance().writeObject(stream, resource.get());
    return CreatorRegistry::instance().readObject(stream);
}

Ref<Image2D> load2D(const std::string& name, const std::string& bytes, int32_t format)
{
    // Goes straight to the registry rather than through roundTrip, so the requested format is
    // given here and not read from the resource's property.
    return refCast<Image2D>(ImageRegistry::instance().load2D(*imageResource(name, bytes), format));
}

// A 3 x 2 RGB picture with distinct pixels.
const std::vector<uint8_t> kRgb = {255, 0, 0, 0, 255, 0, 0, 0, 255,
                                   10, 20, 30, 40, 50, 60, 70, 80, 90};

} // namespace

TEST(Image, PixelsArePackedMostSignificantByteFirst)
{
    // Each case gives a value and the bytes it must leave in memory, most significant first, cut
    // to the format's bytes per pixel.
    struct Case { int32_t format; uint32_t value; std::vector<uint8_t> bytes; };
    const Case cases[] = {
        {kRed, 0xAB, {0xAB}},
        {kIntensity, 0x1234, {0x34}},
        {kLuminanceAlpha, 0x1234, {0x12, 0x34}},
        {kRGB, 0x112233, {0x11, 0x22, 0x33}},
        {kBGR, 0x112233, {0x11, 0x22, 0x33}},
        {kRGBA, 0x11223344, {0x11, 0x22, 0x33, 0x44}},
        {kBGRA, 0x11223344, {0x11, 0x22, 0x33, 0x44}},
    };
    for (const Case& c : cases) {
        // A fresh image starts zero-filled, so reading pixel (0, 0) afterwards shows that only the
        // target pixel was written.
        Image2D image(2, 2, c.format);
        ASSERT_EQ(image.bytesPerPixel(), int32_t(c.bytes.size()));
        image.setPixel(1, 1, c.value);
        // Pixel (1, 1) of a 2 x 2 image is the fourth pixel, so it starts 3 x bytesPerPixel bytes
        // in. For kIntensity one byte is kept and it is the low one: 0x1234 leaves 0x34. The BGR
        // formats keep the given byte order with no swap.
        const uint8_t* pixel = image.pixels() + 3 * c.bytes.size();
        EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + c.bytes.size()), c.bytes) << c.format;
        EXPECT_EQ(image.getPixel(0, 0), 0u);
    }
}

TEST(Image, OutsideAccessesAreIgnored)
{
    // 2 x 3 pixels of 4 bytes each make the 24 bytes checked below.
    Image2D image(2, 3, kRGBA);
    for (int i = 0; i < 24; ++i)
        ASSERT_EQ(image.pixels()[i], 0);
    // One past each edge and one below zero on each axis; every such write is dropped and every
    // such read gives 0.
    const int outside[][2] = {{2, 0}, {0, 3}, {-1, 0}, {0, -1}};
    for (const auto& p : outside) {
        image.setPixel(p[0], p[1], 0xFFFFFFFF);
        EXPECT_EQ(image.getPixel(p[0], p[1]), 0u);
    }
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(image.pixels()[i], 0);

    // Format 11 has no size, so the image holds no pixel memory and setPixel and getPixel do
    // nothing.
    Image2D unknown(2, 2, 11);
    EXPECT_EQ(unknown.bytesPerPixel(), 0);
    EXPECT_EQ(unknown.pixels(), nullptr);
    unknown.setPixel(0, 0, 7);
    EXPECT_EQ(unknown.getPixel(0, 0), 0u);

    Image1D line(4, kLuminanceAlpha);
    line.setPixel(3, 0xBEEF);
    // Index 4 is one past the last of 4 pixels, so it is outside like the 2D cases.
    line.setPixel(4, 0xFFFF);
    EXPECT_EQ(line.getPixel(3), 0xBEEFu);
    EXPECT_EQ(line.getPixel(4), 0u);
}

TEST(ImageLoader, ExtensionsAreMatchedExactlyAfterTheLastDot)
{
    // canLoad compares only the text after the last dot with the loader's list, case-sensitively:
    // "Png" is not listed, "png.bak" ends in "bak", a name without a dot has no extension, and a
    // trailing dot leaves an empty one.
    ImageLoaderPNG png;
    ImageLoaderJPEG jpeg;
    EXPECT_TRUE(png.canLoad("logo.png"));
    EXPECT_TRUE(png.canLoad("logo.PNG"));
    EXPECT_TRUE(png.canLoad("archive.jpg.png"));
    EXPECT_FALSE(png.canLoad("logo.Png"));
    EXPECT_FALSE(png.canLoad("logo.png.bak"));
    EXPECT_FALSE(png.canLoad("png"));
    EXPECT_FALSE(png.canLoad("logo."));
    EXPECT_TRUE(jpeg.canLoad("a.JPEG"));
    EXPECT_TRUE(jpeg.canLoad("a.jpg"));
    EXPECT_FALSE(jpeg.canLoad("a.jpe"));
    EXPECT_FALSE(jpeg.canLoad("a.pg"));
}

TEST_F(Images, RegistryPicksTheLoaderByExtensionAndFindsByNameOrAlias)
{
    const std::string png = ImageFiles::encodePng(3, 2, 3, kRgb);
    const std::string jpeg = ImageFiles::encodeJpeg(3, 2, kRgb);
    ImageRegistry& registry = ImageRegistry::instance();
    // Loaders are kept in a fixed order, with JPEG first and TIFF last; the first whose extension
    // matches is the only one tried.
    ASSERT_EQ(registry.loaders().size(), 4u);
    EXPECT_EQ(registry.loaders()[0]->extensions(), "jpg:JPG:jpeg:JPEG");
    EXPECT_EQ(registry.loaders()[3]->extensions(), "tiff:TIFF");

    EXPECT_TRUE(registry.load2D(*imageResource("photo.JPG", jpeg), 7));
    EXPECT_TRUE(registry.load2D(*imageResource("logo.PNG", png), 7));
    // The first loader that claims the name decides; no other is tried.
    EXPECT_FALSE(registry.load2D(*imageResource("logo.jpg", png), 7));
    // No loader lists "tga"; the TIFF loader claims "logo.tiff" but cannot read PNG bytes, and a
    // name without an extension matches none.
    EXPECT_FALSE(registry.load2D(*imageResource("logo.tga", png), 7));
    EXPECT_FALSE(registry.load2D(*imageResource("logo.tiff", png), 7));
    EXPECT_FALSE(registry.load2D(*imageResource("logo", png), 7));
    // A PNG loader gives no 3D image, so the request fails.
    EXPECT_FALSE(registry.load3D(*imageResource("logo.png", png), 7));
    // Only successful loads join the registry's list, in the order they were made.
    ASSERT_EQ(registry.images().size(), 2u);
    EXPECT_EQ(registry.images()[0]->name(), "photo.JPG");
    EXPECT_EQ(registry.images()[1]->name(), "logo.PNG");

    // Reading the resource back loads it as a side effect with alias "wall", and findImage then
    // matches either the name or the alias to the same image; the format number 8 on the resource
    // comes back as kRGBA.
    roundTrip(imageResource("tex.png", png, "2D", 8, "wall"));
    Ref<Image> byName = registry.findImage("tex.png");
    ASSERT_TRUE(byName);
    EXPECT_EQ(registry.findImage("wall"), byName);
    EXPECT_EQ(byName->alias(), "wall");
    EXPECT_EQ(byName->format(), kRGBA);
    EXPECT_FALSE(registry.findImage("nothing"));
}

TEST_F(Images, ResourceTypesDecideWhatIsLoaded)
{
    const std::string png = ImageFiles::encodePng(3, 2, 3, kRgb);
    Ref<ImageResource> fresh(new ImageResource);
    // Properties are listed in the order Type, Format, Alias, which is also the order
    // imageResource relies on finding them by name.
    ASSERT_EQ(fresh->properties().size(), 3u);
    EXPECT_EQ(fresh->properties()[0]->name, "Type");
    EXPECT_EQ(fresh->properties()[1]->name, "Format");
    EXPECT_EQ(fresh->properties()[2]->name, "Alias");
    EXPECT_EQ(fresh->writeOrder(), 0);

    // Type "1D" loads only the first row: the three pixels of kRgb's top row, the second of which
    // is pure green.
    roundTrip(imageResource("line.png", png, "1D", 7));
    Ref<Image1D> line = refCast<Image1D>(ImageRegistry::instance().findImage("line.png"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->width(), 3);
    EXPECT_EQ(line->getPixel(1), 0x00FF00u);

    roundTrip(imageResource("volume.png", png, "3D"));
    roundTrip(imageResource("other.png", png, "Sphere"));
    // "3D" and "Sphere" types load nothing, so the 1D line is still the only image.
    EXPECT_EQ(ImageRegistry::instance().images().size(), 1u);

    // A cube map does not just fail to load: the runtime_error escapes readObject, so the caller
    // must catch it.
    try {
        roundTrip(imageResource("sky.png", png, "CubeMap"));
        FAIL() << "a cube map must not load";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "CubeMap loading is not implemented yet!");
    }

    // Missing or mistyped properties: no image.
    Ref<ImageResource> bare = imageResource("bare.png", png);
    std::stringstream stream;
    CreatorRegistry::instance().writeObject(stream, bare.get());
    std::string bytes = stream.str();
    // Renaming the property inside the written bytes keeps the object readable but leaves it
    // without a Format, so no image is made for it; find assumes the written stream contains the
    // word.
    const size_t at = bytes.find("Format");
    bytes.replace(at, 6, "Formax");
    std::istringstream in(bytes);
    EXPECT_TRUE(CreatorRegistry::instance().readObject(in));
    EXPECT_FALSE(ImageRegistry::instance().findImage("bare.png"));
}

TEST_F(Images, PngVariantsArriveAsEightBitRgbOrRgba)
{
    using ImageFiles::PngPicture;
    // Cases that set no width or colour type lean on ImageFiles defaults that the expected rows
    // imply: one pixel wide, RGB, eight bits.
    struct Case {
        const char* what;
        PngPicture picture;
        int32_t format;
        std::vector<uint32_t> expected; // first row
    };
    PngPicture grey;
    grey.width = 2; grey.colorType = PNG_COLOR_TYPE_GRAY; grey.rows = {0x40, 0xC0};
    PngPicture grey1;
    // Row byte 0xA0 is the bits 1010 0000, so the three one-bit pixels are 1, 0, 1 and scale to
    // 0xFF, 0x00, 0xFF.
    grey1.width = 3; grey1.colorType = PNG_COLOR_TYPE_GRAY; grey1.bitDepth = 1; grey1.rows = {0xA0};
    PngPicture palette;
    palette.width = 2; palette.colorType = PNG_COLOR_TYPE_PALETTE;
    // Palette entries are (10, 20, 30) and (200, 100, 50); the row's indices 1 then 0 give
    // 0xC86432 then 0x0A141E.
    palette.palette = {10, 20, 30, 200, 100, 50}; palette.rows = {1, 0};
    PngPicture paletteAlpha = palette;
    // The tRNS table has an entry only for index 0, so index 0 gets alpha 0x80 and index 1, past
    // the table, stays opaque.
    paletteAlpha.paletteAlpha = {128};
    PngPicture rgb16;
    // Sixteen-bit samples keep their high bytes: 0x12, 0x34 and 0x56.
    rgb16.colorType = PNG_COLOR_TYPE_RGB; rgb16.bitDepth = 16; rgb16.rows = {0x12, 0xFF, 0x34, 0x00, 0x56, 0x99};
    PngPicture rgbKey;
    rgbKey.width = 2; rgbKey.rows = {1, 2, 3, 4, 5, 6};
    // The transparent colour (4, 5, 6) is the second pixel, which therefore arrives with alpha 0
    // while the first gets 255.
    rgbKey.hasTransparentColour = true; rgbKey.transparentRGB[0] = 4; rgbKey.transparentRGB[1] = 5; rgbKey.transparentRGB[2] = 6;
    PngPicture greyAlpha;
    greyAlpha.colorType = PNG_COLOR_TYPE_GRAY_ALPHA; greyAlpha.rows = {0x33, 0x77};
    PngPicture rgba;
    rgba.colorType = PNG_COLOR_TYPE_RGB_ALPHA; rgba.rows = {1, 2, 3, 4};

    // The last three rows show the single-channel and swapped formats: alpha from RGBA takes the
    // alpha byte 4, alpha from grey expanded to RGB takes the red byte 0x40, and BGRA receives the
    // bytes in file order.
    const Case cases[] = {
        {"grey in RGB", grey, kRGB, {0x404040, 0xC0C0C0}},
        {"1-bit grey", grey1, kLuminance, {0xFF, 0x00, 0xFF}},
        {"palette", palette, kRGB, {0xC86432, 0x0A141E}},
        {"palette with tRNS", paletteAlpha, kRGBA, {0xC86432FF, 0x0A141E80}},
        {"16-bit keeps the high bytes", rgb16, kRGB, {0x123456}},
        {"RGB gets alpha 255", rgbKey, kRGBA, {0x010203FF, 0x04050600}},
        {"grey-alpha", greyAlpha, kLuminanceAlpha, {0x3377}},
        {"RGBA in alpha", rgba, kAlpha, {4}},
        {"RGB in alpha uses red", grey, kAlpha, {0x40, 0xC0}},
        {"RGBA in BGRA keeps the bytes", rgba, kBGRA, {0x01020304}},
    };
    for (const Case& c : cases) {
        Ref<Image2D> image = load2D("p.png", ImageFiles::encodePng(c.picture), c.format);
        ASSERT_TRUE(image) << c.what;
        ASSERT_EQ(image->width(), int32_t(c.expected.size())) << c.what;
        for (size_t x = 0; x < c.expected.size(); ++x)
            EXPECT_EQ(image->getPixel(int32_t(x), 0), c.expected[x]) << c.what << " x=" << x;
    }
}

TEST_F(Images, PngRowsKeepTheirOrderPlainOrInterlaced)
{
    Ref<Image2D> image = load2D("p.png", ImageFiles::encodePng(3, 2, 3, kRgb), kRGB);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->height(), 2);
    EXPECT_EQ(image->getPixel(0, 0), 0xFF0000u);
    // Pixel (2, 1) is the last of kRgb: bytes 70, 80, 90, that is 0x46505A.
    EXPECT_EQ(image->getPixel(2, 1), 0x46505Au);
    EXPECT_EQ(std::vector<uint8_t>(image->pixels(), image->pixels() + 18), kRgb);

    // Interlaced pictures arrive in seven passes; 11 x 9 has pixels in all.
    std::vector<uint8_t> rgba(11 * 9 * 4);
    // The byte pattern i * 37 % 253 makes neighbouring bytes differ, so any pixel put in the wrong
    // place changes the comparison.
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = uint8_t(i * 37 % 253);
    for (bool interlaced : {false, true}) {
        const std::string png = ImageFiles::encodePng(11, 9, 4, rgba, interlaced);
        Ref<Image2D> picture = load2D("i.png", png, kRGBA);
        ASSERT_TRUE(picture) << interlaced;
        EXPECT_EQ(std::vector<uint8_t>(picture->pixels(), picture->pixels() + rgba.size()), rgba) << interlaced;
        // A 1D load of the same file must give exactly the picture's first row, 11 pixels of 4
        // bytes.
        Ref<Image1D> line = refCast<Image1D>(ImageRegistry::instance().load1D(*imageResource("i.png", png), kRGBA));
        ASSERT_TRUE(line) << interlaced;
        EXPECT_EQ(std::vector<uint8_t>(line->pixels(), line->pixels() + 11 * 4),
                  std::vector<uint8_t>(rgba.begin(), rgba.begin() + 11 * 4)) << interlaced;
    }
}

namespace {

struct PngChunk {
    size_t offset; // of its length field
    size_t size;   // length, type, data and CRC
    std::string type;
};

std::vector<PngChunk> pngChunks(const std::string& png)
{
    std::vector<PngChunk> chunks;
    // Chunks start after the 8-byte signature; each is a big-endian length, a 4-byte type, the
    // data and a 4-byte CRC, hence length + 12. The walk stops when fewer than 12 bytes remain,
    // and a chunk whose length runs past the end is still listed before the loop ends.
    for (size_t at = 8; at + 12 <= png.size();) {
        const auto byte = [&](size_t i) { return uint32_t(uint8_t(png[at + i])); };
        const size_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        chunks.push_back({at, length + 12, png.substr(at + 4, 4)});
        at += length + 12;
    }
    return chunks;
}

// The offset of the n-th chunk of a type.
size_t chunkOffset(const std::string& png, const std::string& type, int n = 0)
{
    for (const PngChunk& chunk : pngChunks(png))
        if (chunk.type == type && n-- == 0)
            return chunk.offset;
    ADD_FAILURE() << "no " << type << " chunk";
    // Returning the file's size makes a following substr keep the whole file while the failure is
    // reported.
    return png.size();
}

} // namespace

// A picture is its rows: one whose rows are all there loads without what
// follows them, and a line needs only the first row. Noise does not
// compress, so its rows spread over several IDAT chunks, of which libpng
// reads one at a time.
TEST_F(Images, CutPngFilesLoadWhatTheirRowsHold)
{
    std::vector<uint8_t> noise(128 * 128 * 3);
    uint32_t state = 1;
    for (uint8_t& byte : noise) {
        // A linear congruential generator whose top byte gives noise that deflate cannot shrink,
        // so the encoded rows spread over many IDAT chunks.
        state = state * 1664525u + 1013904223u;
        byte = uint8_t(state >> 24);
    }
    // The first 64 x 128 x 3 bytes are encoded as a picture 64 pixels wide and 128 rows tall.
    const std::vector<uint8_t> tall(noise.begin(), noise.begin() + 64 * 128 * 3);
    const std::string plain = ImageFiles::encodePng(64, 128, 3, tall);
    const std::string interlaced = ImageFiles::encodePng(128, 128, 3, noise, true);
    ASSERT_GE(pngChunks(plain).size(), 6u) << "rows over several IDAT chunks";
    // The 8 bytes skipped are the first IDAT's length and type, so the cut 40 bytes further on
    // falls inside compressed data that is shorter than one row of 64 x 3 bytes plus its filter
    // byte.
    const size_t firstData = chunkOffset(plain, "IDAT") + 8;

    struct Case {
        const char* what;
        std::string bytes;
        int width;
        bool line, picture;
        // The error is matched as a regular expression, so "[1-9][0-9]?" accepts any count from 1
        // to 99 rows.
        const char* error; // of the picture, when it is refused (a regular expression)
    };
    const Case cases[] = {
        {"whole", plain, 64, true, true, nullptr},
        {"without IEND", plain.substr(0, chunkOffset(plain, "IEND")), 64, true, true, nullptr},
        {"cut after its first rows", plain.substr(0, chunkOffset(plain, "IDAT", 1)), 64, true, false,
         "the data ends after [1-9][0-9]? of its 128 rows"},
        {"cut inside its first row", plain.substr(0, firstData + 40), 64, false, false,
         "the data ends after 0 of its 128 rows"},
        {"interlaced without IEND", interlaced.substr(0, chunkOffset(interlaced, "IEND")), 128, true, true, nullptr},
        // The seventh pass, the odd rows, is the second half of the data.
        {"interlaced, cut in its last pass", interlaced.substr(0, chunkOffset(interlaced, "IDAT", 4)), 128, true,
         false, "the data ends inside its interlaced rows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The width tells which source the case was encoded from: 64 for tall, 128 for the
        // interlaced noise.
        const std::vector<uint8_t>& pixels = c.width == 64 ? tall : noise;
        Ref<ImageResource> resource = imageResource("cut.png", c.bytes);
        ::testing::internal::CaptureStderr();
        Ref<Image2D> picture = refCast<Image2D>(ImageRegistry::instance().load2D(*resource, kRGB));
        // Only the 2D load's standard error is captured and checked; the 1D load that follows may
        // print freely.
        const std::string error = ::testing::internal::GetCapturedStderr();
        Ref<Image1D> line = refCast<Image1D>(ImageRegistry::instance().load1D(*resource, kRGB));

        EXPECT_EQ(bool(picture), c.picture);
        if (picture) {
            EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), picture->pixels()));
        }
        if (c.error) {
            EXPECT_TRUE(std::regex_match(error, std::regex(std::string("zorvo: PNG image \"cut.png\" is not loaded: ") +
                                                           c.error + "\n")))
                << error;
        } else {
            EXPECT_EQ(error, "");
        }
        // The interlaced file cut in its last pass still gives a line, because row 0 is even and
        // the seventh pass holds only odd rows.
        ASSERT_EQ(bool(line), c.line);
        if (line) {
            EXPECT_TRUE(std::equal(pixels.begin(), pixels.begin() + c.width * 3, line->pixels()));
        }
    }
}

// A header within the limits that claims far more than its few bytes could
// inflate to is refused before the picture is allocated.
TEST_F(Images, PngClaimingMoreThanItsDataHoldsAllocatesNothingForIt)
{
    for (bool interlaced : {false, true}) {
        const std::string png =
            ImageFiles::withPngSize(ImageFiles::encodePng(3, 2, 3, kRgb, interlaced), 8192, 8192);
        Ref<ImageResource> resource = imageResource("claims.png", png);
        using namespace AllocationProbe;
        largestAllocation = 0;
        // Tracking is on only around the load, so the fixture and the resource do not count.
        trackAllocations = true;
        Ref<Image> image = ImageRegistry::instance().load2D(*resource, kRGBA);
        trackAllocations = false;
        EXPECT_FALSE(image) << interlaced;
        EXPECT_LT(largestAllocation.load(), size_t(1) << 20) << interlaced;
    }
}

// libpng would allocate the whole declared length of a chunk ahead of the
// rows before reading it: one that claims more than the file holds is
// refused first (the fuzz seed "long-splt-chunk" claims 1.9 GB).
TEST_F(Images, PngChunkLongerThanItsFileIsRefusedBeforeLibpngReadsIt)
{
    const std::string good = ImageFiles::encodePng(3, 2, 3, kRgb, false);
    std::string png = good;
    // Offset 8 + 25 is just past the signature and the 25-byte IHDR chunk, so the inserted sPLT
    // comes before any IDAT and declares a length far beyond the file's end.
    png.insert(8 + 25, std::string("\x70\x00\x00\x00sPLTpalette", 15));
    Ref<ImageResource> resource = imageResource("long-chunk.png", png);
    ImageLoaderPNG loader;
    EXPECT_FALSE(loader.load2D(*resource, kRGBA));
    // failure() gives the reason for the last refusal, and the same loader then reads a
    // well-formed file, so a refusal leaves no state that blocks later loads.
    EXPECT_EQ(loader.failure(), "a chunk before its rows is longer than the file holds");
    EXPECT_TRUE(loader.load2D(*imageResource("good.png", good), kRGBA)) << "chunks that fit are read";
}

TEST(ImageLoaderPNG, PackPixelTable)
{
    const uint8_t p[4] = {0x11, 0x22, 0x33, 0x44};
    // Indexed by format number; each entry shows which bytes of {0x11, 0x22, 0x33, 0x44} that
    // format packs. Without alpha the fourth byte is replaced: by 0xFF in the four-byte formats
    // and by the first byte at index 3. Format 11 packs 0.
    const uint32_t withAlpha[] = {0x11, 0x22, 0x33, 0x44, 0x33, 0x33, 0x3344, 0x112233, 0x11223344,
                                  0x112233, 0x11223344, 0};
    const uint32_t withoutAlpha[] = {0x11, 0x22, 0x33, 0x11, 0x33, 0x33, 0x3311, 0x112233, 0x112233FF,
                                     0x112233, 0x112233FF, 0};
    for (int32_t format = 0; format < 12; ++format) {
        EXPECT_EQ(ImageLoaderPNG::packPixel(p, true, format), withAlpha[format]) << format;
        EXPECT_EQ(ImageLoaderPNG::packPixel(p, false, format), withoutAlpha[format]) << format;
    }
}

TEST(ImageLoaderJPEG, PackPixelTable)
{
    // JPEG samples have no alpha, so the table matches PNG's without-alpha row except at index 6,
    // which packs red then blue (0x1133) where PNG gives 0x3311.
    const uint32_t expected[] = {0x11, 0x22, 0x33, 0x11, 0x33, 0x33, 0x1133, 0x112233, 0x112233FF,
                                 0x112233, 0x112233FF, 0};
    for (int32_t format = 0; format < 12; ++format)
        EXPECT_EQ(ImageLoaderJPEG::packPixel(0x11, 0x22, 0x33, format), expected[format]) << format;
}

TEST_F(Images, JpegDecodesToRgbInTheRequestedFormat)
{
    // A flat colour survives JPEG compression almost exactly.
    std::vector<uint8_t> flat;
    for (int i = 0; i < 16 * 8; ++i)
        flat.insert(flat.end(), {200, 100, 40});
    const std::string jpeg = ImageFiles::encodeJpeg(16, 8, flat);
    Ref<Image2D> image = load2D("flat.jpg", jpeg, kLuminanceAlpha);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 16);
    EXPECT_EQ(image->height(), 8);
    // The tolerance of 3 allows for JPEG's loss on a flat colour; the first two bytes of this
    // two-byte format are red and then blue, as in the JPEG pack table.
    EXPECT_NEAR(image->pixels()[0], 200, 3); // red first
    EXPECT_NEAR(image->pixels()[1], 40, 3);  // then blue

    Ref<Image2D> rgba = load2D("flat.jpeg", jpeg, kRGBA);
    ASSERT_TRUE(rgba);
    EXPECT_EQ(rgba->getPixel(15, 7) & 0xFF, 0xFFu);
    // In RGBA the low byte is the added opaque alpha and the top byte is red.
    EXPECT_NEAR(int(rgba->getPixel(15, 7) >> 24), 200, 3);

    Ref<Image1D> line = refCast<Image1D>(ImageRegistry::instance().load1D(*imageResource("flat.JPEG", jpeg), kRGB));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->width(), 16);
    // In RGB the middle byte is green, 100 here.
    EXPECT_NEAR(int(line->getPixel(0) >> 8 & 0xFF), 100, 3);
}

TEST_F(Images, MalformedFilesMakeNoImage)
{
    const std::string png = ImageFiles::encodePng(3, 2, 3, kRgb);
    const std::string interlaced = ImageFiles::encodePng(3, 2, 3, kRgb, true);
    std::vector<uint8_t> noise(64 * 64 * 3);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = uint8_t(i * 7919 % 251);
    const std::string jpeg = ImageFiles::encodeJpeg(64, 64, noise);
    std::string badSignature = png;
    badSignature[1] = 'X';
    std::string badJpeg = jpeg;
    badJpeg[0] = 0;
    // The SOF0 marker's height and width follow its length and precision.
    std::string hugeJpeg = jpeg;
    // The offsets below count from the marker: marker 2 bytes, length 2, precision 1, so height is
    // at 5 and 6 and width at 7 and 8, big-endian. 0x7FF0 makes both 32752, and 0x2000 makes both
    // 8192.
    const size_t sof = hugeJpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    hugeJpeg[sof + 5] = hugeJpeg[sof + 7] = char(0x7F);
    hugeJpeg[sof + 6] = hugeJpeg[sof + 8] = char(0xF0);
    std::string claimsJpeg = jpeg;
    claimsJpeg[sof + 5] = claimsJpeg[sof + 7] = char(0x20);
    claimsJpeg[sof + 6] = claimsJpeg[sof + 8] = 0;

    const std::pair<const char*, std::string> cases[] = {
        {"empty.png", ""},
        {"cut.png", png.substr(0, png.size() / 2)},
        {"cut-header.png", png.substr(0, 20)},
        {"signature.png", badSignature},
        {"huge.png", ImageFiles::withPngSize(png, 1000000, 1000000)},
        {"wide.png", ImageFiles::withPngSize(png, 16384, 16384)},
        {"cut-interlaced.png", interlaced.substr(0, interlaced.size() - 20)},
        {"jpeg-as.png", jpeg},
        {"empty.jpg", ""},
        {"cut-header.jpg", jpeg.substr(0, 30)},
        {"cut.jpg", jpeg.substr(0, jpeg.size() / 2)},
        {"signature.jpg", badJpeg},
        {"huge.jpg", hugeJpeg},
        {"claims-8192.jpg", claimsJpeg},
        {"png-as.jpg", png},
    };
    for (const auto& [name, bytes] : cases) {
        // Every case must fail as a picture; each case but "cut.jpg" must also fail as a line.
        EXPECT_FALSE(ImageRegistry::instance().load2D(*imageResource(name, bytes), kRGBA)) << name;
        // A cut JPEG still holds its first scanline.
        if (std::string(name) != "cut.jpg") {
            EXPECT_FALSE(ImageRegistry::instance().load1D(*imageResource(name, bytes), kRGBA)) << name;
        }
    }
    // None of the loads above succeeded, so the registry holds no image.
    EXPECT_TRUE(ImageRegistry::instance().images().empty());
}

// A picture that makes no image is named on the standard error stream, once
// and with the reason, when its resource is read: the show would draw a
// white square in its place without a word. One that loads says nothing.
TEST_F(Images, APictureThatMakesNoImageIsNamedWithTheReason)
{
    // Each kind of picture carries its bytes, the loader's name as it prefixes the message, and
    // the expected reason, which is empty for those that load.
    for (const ImageFiles::KindOfPicture& picture : ImageFiles::kindsOfPicture()) {
        SCOPED_TRACE(picture.name);
        ::testing::internal::CaptureStderr();
        roundTrip(imageResource(picture.name, picture.bytes));
        const std::string error = ::testing::internal::GetCapturedStderr();
        const Ref<Image> image = ImageRegistry::instance().findImage(picture.name);
        if (picture.reason.empty()) {
            EXPECT_TRUE(image);
            EXPECT_EQ(error, "");
        } else {
            EXPECT_FALSE(image);
            // The message is exactly one line: the prefix, the loader's name, the quoted picture
            // name and the reason.
            EXPECT_EQ(error, "zorvo: " + picture.loader + "image \"" + picture.name + "\" is not loaded: " +
                                 picture.reason + "\n");
        }
    }
}
