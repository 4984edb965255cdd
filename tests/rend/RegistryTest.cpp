// The font, texture and shader registries.
#include "core/BinaryStream.h"
#include "core/CreatorRegistry.h"
#include "rend/RendClasses.h"
#include "rend/Registries.h"
#include "TestFiles.h"
#include <gtest/gtest.h>
#include <sstream>

namespace {

// A texture that answers to its own stored name; no GL involved.
struct NamedTexture : Rend::Texture {
    std::string ownName;
    // The name follows the base texture's fields, the order in which textureObject writes the
    // filter and then the name.
    void fields(Core::FieldVisitor& v) override { Rend::Texture::fields(v); v.string("name", ownName); }
    // Exact, case-sensitive comparison with the stored name.
    bool hasName(const std::string& name) const override { return name == ownName; }
    // The GL hooks do nothing, so the registry can be exercised without a context.
    void bind() override {}
    void unbind() override {}
    void createGL() override {}
    void deleteGL() override {}
    std::string name() const override { return ownName; }
};
ZORVO_CREATOR(NamedTexture);

// An image texture stand-in: without an image it answers to no name.
struct ImageLike : NamedTexture {
    // An empty stored name matches nothing, not even an empty query, so a TextureImage stored
    // without a name cannot be found.
    bool hasName(const std::string& name) const override { return !ownName.empty() && name == ownName; }
};
ZORVO_CREATOR(ImageLike);

struct Registries : ::testing::Test {
    void SetUp() override
    {
        // A fresh class registry with the render classes, then the stored class names
        // InternalTexture and TextureImage mapped to the test types, so reading a texture list
        // builds NamedTexture and ImageLike objects.
        CreatorRegistry::destroyInstance();
        Rend::registerRendClasses();
        CreatorRegistry::instance().registerClass<NamedTexture, NamedTextureCreator>("InternalTexture");
        CreatorRegistry::instance().registerClass<ImageLike, ImageLikeCreator>("TextureImage");
    }
    void TearDown() override
    {
        // Each singleton is destroyed so registered classes and listed items do not carry into the
        // next test.
        CreatorRegistry::destroyInstance();
        Rend::TextureRegistry::destroyInstance();
        Rend::ShaderRegistry::destroyInstance();
        Rend::FontRegistry::destroyInstance();
    }
};

// Lays out one texture as readList reads it: class name, 32-bit filter, name; for example
// ("TextureImage", 0, "logo.png").
std::string textureObject(const std::string& cls, int filter, const std::string& name)
{
    std::ostringstream out;
    Core::Binary::writeString(out, cls);
    Core::Binary::writeI32(out, filter);
    Core::Binary::writeString(out, name);
    return out.str();
}

} // namespace

TEST_F(Registries, FontsAreListedOnceAndFoundByExactName)
{
    Rend::FontRegistry& fonts = Rend::FontRegistry::instance();
    Ref<Rend::Font> a(new Rend::Font);
    a->name = "arial.ttf";
    fonts.add(a);
    // Adding the same Ref twice keeps one entry.
    fonts.add(a);
    EXPECT_EQ(fonts.fonts().size(), 1u);
    EXPECT_EQ(fonts.find("arial.ttf"), a);
    // find compares whole names exactly: a prefix or a change of case finds nothing.
    EXPECT_FALSE(fonts.find("arial.tt"));
    EXPECT_FALSE(fonts.find("Arial.ttf"));
}

TEST_F(Registries, TextureListReadsInOrderAndDropsImagesWithoutImage)
{
    std::ostringstream stored;
    Core::Binary::writeU32(stored, 3);
    stored << textureObject("InternalTexture", 1, "glow") << textureObject("TextureImage", 2, "")
           << textureObject("TextureImage", 0, "logo.png");
    Rend::TextureRegistry& textures = Rend::TextureRegistry::instance();
    textures.add(Ref<Rend::Texture>(new NamedTexture)); // cleared by the read
    std::istringstream in(stored.str());
    // Of three stored textures the unnamed TextureImage is dropped, since ImageLike answers to no
    // name; the other two keep their order and filters.
    textures.readList(in);
    ASSERT_EQ(textures.textures().size(), 2u);
    EXPECT_EQ(textures.textures()[0]->name(), "glow");
    EXPECT_EQ(textures.textures()[1]->name(), "logo.png");
    EXPECT_EQ(textures.find("logo.png")->filter, 0);
    EXPECT_FALSE(textures.find("nothing"));

    std::ostringstream written;
    // Writing back gives count 2 and exactly the bytes of the two kept textures.
    textures.writeList(written);
    std::ostringstream expected;
    Core::Binary::writeU32(expected, 2);
    expected << textureObject("InternalTexture", 1, "glow") << textureObject("TextureImage", 0, "logo.png");
    EXPECT_EQ(TestFiles::hex(written.str()), TestFiles::hex(expected.str()));
}

TEST_F(Registries, ShaderListRoundTripsAndAWrongClassKeepsWhatWasRead)
{
    Rend::ShaderRegistry& shaders = Rend::ShaderRegistry::instance();
    Ref<Rend::Shader> first(new Rend::Shader("first"));
    first->add(Ref<Rend::State>(new Rend::FogState));
    shaders.add(first);
    shaders.add(Ref<Rend::Shader>(new Rend::Shader("second")));
    std::ostringstream out;
    shaders.writeList(out);

    std::istringstream in(out.str());
    // Reading replaces the two shaders with new objects of the same names, keeping the FogState in
    // first.
    shaders.readList(in);
    ASSERT_EQ(shaders.shaders().size(), 2u);
    EXPECT_NE(shaders.find("first"), first); // a fresh object read from the stream
    EXPECT_EQ(shaders.find("first")->states.size(), 1u);
    EXPECT_TRUE(shaders.find("second"));

    // Count 2, a shader, then an object of another class.
    std::ostringstream bad;
    Core::Binary::writeU32(bad, 2);
    Core::Binary::writeString(bad, "Shader");
    Core::Binary::writeString(bad, "only");
    Core::Binary::writeU32(bad, 0);
    Core::Binary::writeString(bad, "DitherState");
    Core::Binary::writeU8(bad, 0);
    std::istringstream badIn(bad.str());
    // The throw leaves what was read before the bad object: the list holds only "only", not the
    // two shaders from before.
    EXPECT_THROW(shaders.readList(badIn), std::runtime_error);
    ASSERT_EQ(shaders.shaders().size(), 1u);
    EXPECT_EQ(shaders.shaders()[0]->name, "only");

    // A count far beyond the data ends in an error, not a long loop.
    std::ostringstream huge;
    Core::Binary::writeU32(huge, 0x7fffffff);
    std::istringstream hugeIn(huge.str());
    // The count claims 0x7fffffff entries but the stream ends right after it, so the read must
    // fail on the missing data.
    EXPECT_THROW(shaders.readList(hugeIn), std::runtime_error);
}
