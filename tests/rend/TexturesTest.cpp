/*
 * Tests the texture kinds against a live GL context. Image textures upload their image only on
 * first bind and are checked by sampling drawn pixels. Internal and depth textures take their size
 * from fields and keep it once created, and render-target textures are built from stored bodies
 * and flip texture coordinates while bound. The fixture rebuilds the creator and image registries
 * around each test, so images decoded through a resource can be found by name or alias. Most tests
 * unbind after their checks so that texturing is off for the next step.
 */
#include "GLTestContext.h"
#include "anim/CoreClasses.h"
#include "ImageFiles.h"
#include "img/ImageRegistry.h"
#include "img/ImageResource.h"
#include "rend/RendClasses.h"
#include "rend/Textures.h"
#include <GL/glew.h>
#include <sstream>

using GLTestContext::readPixel;
using namespace Rend;

namespace {

struct Textures : GLTestContext::Fixture {
    void SetUp() override
    {
        GLTestContext::Fixture::SetUp();
        // Only core and rendering classes are registered, so the stream round trips can create
        // textures and image resources.
        CreatorRegistry::destroyInstance();
        Core::registerCoreClasses();
        registerRendClasses();
        Img::ImageRegistry::destroyInstance();
        // Creating the image registry afresh means only images loaded in this test can be found.
        Img::ImageRegistry::instance();
        // Rows are tightly packed, so a 2-pixel RGB row is 6 bytes and is not padded to 8.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }
    void TearDown() override
    {
        GLTestContext::Fixture::TearDown();
        Img::ImageRegistry::destroyInstance();
        CreatorRegistry::destroyInstance();
    }
};

// A 2 x 2 picture: red, green on the top row; blue, white below.
Ref<Img::Image2D> quadrants(int32_t format = Img::kRGBA)
{
    Ref<Img::Image2D> image(new Img::Image2D(2, 2, format));
    // For kRGBA the packed value reads as red, green, blue, alpha, so 0xFF0000FF is opaque red.
    image->setPixel(0, 0, 0xFF0000FF);
    image->setPixel(1, 0, 0x00FF00FF);
    image->setPixel(0, 1, 0x0000FFFF);
    image->setPixel(1, 1, 0xFFFFFFFF);
    image->setName("quadrants.png");
    // Both the name and the alias are set, so hasName can be checked against each.
    image->setAlias("quads");
    return image;
}

// Decodes a PNG of the quadrants through an image resource.
void loadImage(const std::string& name, const std::string& alias)
{
    // The same four quadrant colours as three-channel pixels: 2 x 2 x 3 = 12 bytes.
    std::vector<uint8_t> pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    const std::string png = ImageFiles::encodePng(2, 2, 3, pixels);
    Ref<Img::ImageResource> resource(new Img::ImageResource);
    resource->setName(name);
    resource->setData(std::vector<uint8_t>(png.begin(), png.end()));
    // Alias and Format are properties looked up by name; the casts depend on their types being
    // string and integer.
    static_cast<Core::StringProperty*>(resource->find("Alias").get())->value = alias;
    static_cast<Core::IntegerProperty*>(resource->find("Format").get())->value = Img::kRGBA;
    std::stringstream stream;
    CreatorRegistry::instance().writeObject(stream, resource.get());
    // The read result is discarded; the test that uses this helper relies on this step to make the
    // image findable under its alias.
    CreatorRegistry::instance().readObject(stream);
}

template <class T>
Ref<T> roundTrip(T* texture)
{
    std::stringstream stream;
    CreatorRegistry::instance().writeObject(stream, texture);
    // refCast yields an empty reference if the object read back is not a T.
    return refCast<T>(CreatorRegistry::instance().readObject(stream));
}

GLint levelWidth(GLenum target, int level)
{
    GLint width = 0;
    // Reads 0 for a level that was never uploaded, which is how the tests detect whether mipmaps
    // exist.
    glGetTexLevelParameteriv(target, level, GL_TEXTURE_WIDTH, &width);
    return width;
}

GLint textureParameter(GLenum name)
{
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

} // namespace

TEST_F(Textures, ImageTextureUploadsOnFirstBindAndSamples)
{
    Ref<TextureImage> texture(new TextureImage);
    texture->filter = 0;
    texture->setImage(quadrants());
    // No GL object exists until the first bind.
    EXPECT_EQ(texture->glName, 0u);
    EXPECT_TRUE(texture->hasName("quadrants.png"));
    EXPECT_TRUE(texture->hasName("quads"));
    EXPECT_FALSE(texture->hasName("other"));
    EXPECT_EQ(texture->name(), "quadrants.png");

    renderer().bindTexture(0, texture.get());
    ASSERT_NE(texture->glName, 0u);
    EXPECT_EQ(texture->target, GLenum(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(textureParameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    // Level 1 of a 2x2 texture would be 1 wide; 0 shows filter 0 built no mipmaps.
    EXPECT_EQ(levelWidth(GL_TEXTURE_2D, 1), 0); // no mipmaps for filter 0
    GLTestContext::drawViewportQuad();
    // Each sample point sits well inside one quadrant of the drawn quad, so nearest filtering
    // yields the pure colour.
    const struct { int x, y; unsigned char r, g, b; } expected[] = {
        {8, 8, 255, 0, 0}, {56, 8, 0, 255, 0}, {8, 56, 0, 0, 255}, {56, 56, 255, 255, 255}};
    for (const auto& e : expected) {
        GLTestContext::Pixel p = readPixel(e.x, e.y);
        EXPECT_EQ(p.r, e.r) << e.x << "," << e.y;
        EXPECT_EQ(p.g, e.g) << e.x << "," << e.y;
        EXPECT_EQ(p.b, e.b) << e.x << "," << e.y;
    }
    renderer().unbindTexture(0, texture.get());
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // A GL name that no longer names a texture is made again.
    GLuint old = texture->glName;
    // Deleting the name behind the texture's back; bind must notice the dead name and create a new
    // object.
    glDeleteTextures(1, &old);
    texture->bind();
    EXPECT_TRUE(glIsTexture(texture->glName));
    texture->unbind();
}

TEST_F(Textures, FiltersAboveOneBuildMipmaps)
{
    for (int filter : {1, 2, 5}) {
        Ref<TextureImage> texture(new TextureImage);
        texture->filter = filter;
        texture->setImage(quadrants());
        texture->bind();
        // Filter 1 builds no mipmaps; filters 2 and 5 do, and the 2x2 image's level 1 is 1 texel
        // wide.
        EXPECT_EQ(levelWidth(GL_TEXTURE_2D, 1), filter > 1 ? 1 : 0) << filter;
        texture->unbind();
    }
}

TEST_F(Textures, EveryImageKindAndFormatUploads)
{
    // BGRA bytes 11 22 33 44 are blue 0x11, green 0x22, red 0x33, alpha 0x44.
    Ref<TextureImage> bgra(new TextureImage);
    bgra->filter = 0;
    Ref<Img::Image2D> picture(new Img::Image2D(1, 1, Img::kBGRA));
    picture->setPixel(0, 0, 0x11223344);
    bgra->setImage(picture);
    bgra->bind();
    unsigned char texel[4] = {};
    // Reading back as RGBA reorders the BGRA bytes: 0x33 red, 0x22 green, 0x11 blue, 0x44 alpha.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    EXPECT_EQ(texel[0], 0x33);
    EXPECT_EQ(texel[1], 0x22);
    EXPECT_EQ(texel[2], 0x11);
    EXPECT_EQ(texel[3], 0x44);
    bgra->unbind();

    Ref<TextureImage> line(new TextureImage);
    // A one-dimensional image picks the 1D target with a level-0 width of 4.
    line->setImage(Ref<Img::Image>(new Img::Image1D(4, Img::kLuminance)));
    line->bind();
    EXPECT_EQ(line->target, GLenum(GL_TEXTURE_1D));
    EXPECT_EQ(levelWidth(GL_TEXTURE_1D, 0), 4);
    line->unbind();

    Ref<TextureImage> volume(new TextureImage);
    volume->filter = 5; // no mipmaps for volumes
    volume->setImage(Ref<Img::Image>(new Img::Image3D(2, 2, 2, Img::kRGB)));
    volume->bind();
    EXPECT_EQ(volume->target, GLenum(GL_TEXTURE_3D));
    EXPECT_EQ(levelWidth(GL_TEXTURE_3D, 0), 2);
    EXPECT_EQ(levelWidth(GL_TEXTURE_3D, 1), 0);
    volume->unbind();
    // A mipmap filter value is refused for magnification (GL_INVALID_ENUM).
    while (glGetError() != GL_NO_ERROR) {
    }

    // Every face must be set, as each of the six targets is checked for a 2-wide level 0.
    Ref<Img::ImageCubeMap> cube(new Img::ImageCubeMap(Img::kRGBA));
    for (int face = 0; face < 6; ++face)
        cube->setFace(face, quadrants());
    Ref<TextureImage> sky(new TextureImage);
    sky->setImage(cube);
    sky->bind();
    EXPECT_EQ(sky->target, GLenum(GL_TEXTURE_CUBE_MAP));
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(levelWidth(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0), 2) << face;
    sky->unbind();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Textures, ImageTextureWithoutImageIsInert)
{
    Ref<TextureImage> texture(new TextureImage);
    // Without an image, neither bind nor createGL makes a GL object or enables texturing.
    texture->bind();
    texture->createGL();
    EXPECT_EQ(texture->glName, 0u);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    // An empty name gets no match, even though name() itself returns empty.
    EXPECT_FALSE(texture->hasName(""));
    EXPECT_EQ(texture->name(), "");
}

TEST_F(Textures, ImageTextureFindsItsImageWhenRead)
{
    loadImage("wall.png", "bricks");
    std::stringstream body;
    Core::BinaryWriter writer(body);
    // Two bodies are written back to back, each a filter and an image name. The first names the
    // loaded alias "bricks"; the second names an image that does not exist.
    int32_t filter = 3;
    std::string imageName = "bricks";
    writer.i32("filter", filter);
    writer.string("image", imageName);
    writer.i32("filter", filter);
    imageName = "missing";
    writer.string("image", imageName);

    Ref<TextureImage> texture(new TextureImage);
    texture->read(body);
    // The alias "bricks" resolves to the image whose name is "wall.png".
    ASSERT_TRUE(texture->image());
    EXPECT_EQ(texture->name(), "wall.png");
    EXPECT_EQ(texture->filter, 3);
    // A name no image answers to keeps what the texture had.
    texture->read(body);
    EXPECT_EQ(texture->name(), "wall.png");

    std::stringstream written;
    texture->write(written);
    // 13 bytes: filter 3 as a 4-byte little-endian value, then "wall.png" and its NUL (9 bytes).
    // The image's name is written, not the alias the body used.
    EXPECT_EQ(written.str(), std::string("\x03\0\0\0wall.png\0", 13));

    Ref<TextureImage> lost(new TextureImage);
    // 12 bytes: filter 1, then "nothing" and its NUL; no image answers to that name.
    std::istringstream missing(std::string("\x01\0\0\0nothing\0", 12));
    lost->read(missing);
    EXPECT_FALSE(lost->image());
}

TEST_F(Textures, InternalTextureKeepsItsSizeOnceCreated)
{
    Ref<InternalTexture> texture(new InternalTexture);
    texture->setName("copy");
    texture->width = 16;
    texture->height = 8;
    texture->format = Img::kRGB;
    Ref<InternalTexture> read = roundTrip(texture.get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name(), "copy");
    EXPECT_TRUE(read->hasName("copy"));
    EXPECT_EQ(read->width, 16);
    EXPECT_EQ(read->format, Img::kRGB);

    // Binding creates the GL texture at the stored 16 width.
    read->bind();
    EXPECT_EQ(levelWidth(GL_TEXTURE_2D, 0), 16);
    read->unbind();
    texture->setName("renamed");
    texture->width = 32;
    texture->format = Img::kRGBA;
    std::stringstream body;
    texture->write(body);
    // Once created, the texture takes the new name from a read but keeps width 16 and kRGB.
    read->read(body);
    EXPECT_EQ(read->name(), "renamed");
    EXPECT_EQ(read->width, 16);
    EXPECT_EQ(read->format, Img::kRGB);
}

TEST_F(Textures, InternalTextureCopiesFromTheFramebuffer)
{
    Ref<InternalTexture> texture(new InternalTexture);
    texture->width = 16;
    texture->height = 16;
    texture->filter = 5;
    renderer().setClearColor(1, 0.5f, 0, 1);
    renderer().clearBuffers(1);
    // Copies a 16x16 block of the framebuffer, cleared just before to orange.
    texture->copyFromFramebuffer(0, 0, 0, 0, 16, 16);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glBindTexture(GL_TEXTURE_2D, texture->glName);
    std::vector<unsigned char> texels(16 * 16 * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(texels[0], 255);
    // Half green is stored in 8 bits as 127 or 128, hence the tolerance.
    EXPECT_NEAR(texels[1], 128, 1);
    EXPECT_EQ(texels[2], 0);
    // Filters above 1 keep mipmaps up to date.
    EXPECT_EQ(textureParameter(GL_GENERATE_MIPMAP), GL_TRUE);
    // Level 1 of a 16-wide texture is 8 wide, which shows mipmaps were generated during the copy.
    EXPECT_EQ(levelWidth(GL_TEXTURE_2D, 1), 8);
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(Textures, DepthTextureIsLinearAndClampedWhateverItsFilter)
{
    Ref<DepthTexture> texture(new DepthTexture);
    texture->setName("shadow");
    texture->width = texture->height = 8;
    texture->filter = 0;
    texture->bind();
    EXPECT_TRUE(glIsTexture(texture->glName));
    // Filter 0 would mean nearest elsewhere; the depth texture ignores it and uses linear for both
    // min and mag.
    EXPECT_EQ(textureParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(GL_TEXTURE_WRAP_S), GL_CLAMP);
    EXPECT_EQ(textureParameter(GL_DEPTH_TEXTURE_MODE), GL_INTENSITY);
    EXPECT_EQ(textureParameter(GL_TEXTURE_COMPARE_MODE), GL_COMPARE_R_TO_TEXTURE);
    GLint internalFormat = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
    // Any depth internal format is accepted, because the driver chooses the precision.
    EXPECT_TRUE(internalFormat == GL_DEPTH_COMPONENT || internalFormat == GL_DEPTH_COMPONENT16
                || internalFormat == GL_DEPTH_COMPONENT24 || internalFormat == GL_DEPTH_COMPONENT32);
    texture->unbind();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    Ref<DepthTexture> read = roundTrip(texture.get());
    EXPECT_EQ(read->name(), "shadow");
    EXPECT_EQ(read->width, 8);
}

TEST_F(Textures, RenderTargetTextureFlipsTextureCoordinates)
{
    Ref<PBufferTexture> none(new PBufferTexture);
    // 14 bytes: the value 1, an empty name and its NUL, 16 and 16, and a final zero byte. An empty
    // name yields no pbuffer, so bind enables nothing.
    std::istringstream empty(std::string("\x01\0\0\0\0\x10\0\0\0\x10\0\0\0\0", 14));
    none->read(empty);
    EXPECT_FALSE(none->pbuffer());
    none->bind();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

    // 18 bytes: the value 1, "glow" and its NUL, 32 (0x20) and 16, and a final byte 1 that sets
    // mipmap.
    std::istringstream named(std::string("\x01\0\0\0glow\0\x20\0\0\0\x10\0\0\0\x01", 18));
    Ref<PBufferTexture> texture(new PBufferTexture);
    texture->read(named);
    ASSERT_TRUE(texture->pbuffer());
    EXPECT_EQ(texture->name(), "glow");
    EXPECT_TRUE(texture->hasName("glow"));
    EXPECT_EQ(texture->pbuffer()->width, 32);
    EXPECT_EQ(texture->pbuffer()->mipmap, 1);

    renderer().bindTexture(0, texture.get());
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    float matrix[16];
    glGetFloatv(GL_TEXTURE_MATRIX, matrix);
    // While bound, the texture matrix scales t by -1 and moves it by 1, mapping t to 1 - t; the
    // matrix mode is back to modelview afterwards.
    EXPECT_EQ(matrix[5], -1.0f);
    EXPECT_EQ(matrix[13], 1.0f);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    renderer().unbindTexture(0, texture.get());
    glGetFloatv(GL_TEXTURE_MATRIX, matrix);
    // Unbinding restores an unflipped texture matrix.
    EXPECT_EQ(matrix[5], 1.0f);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

    std::stringstream written;
    texture->write(written);
    // Writing reproduces the 18 stored bytes exactly.
    EXPECT_EQ(written.str(), named.str());
}
