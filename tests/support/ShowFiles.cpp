/*
 * Assembles show packages for tests: helpers make music, image, renderer, font and track
 * resources, and packageBytes writes them through QXCFormat. rendererResource and packageBytes
 * share the texture and shader registries. Textures added by rendererResource wait there until
 * packageBytes writes the package and then destroys both registries, so for each package the two
 * calls must come in that order.
 */
#include "ShowFiles.h"
#include "ImageFiles.h"
#include "MusicFixtures.h"
#include "TestFiles.h"
#include "core/QXCFormat.h"
#include "efx/TrackResource.h"
#include "img/ImageRegistry.h"
#include "efx/AllClasses.h"
#include "img/ImageResource.h"
#include "rend/RendResources.h"
#include "rend/Registries.h"
#include "rend/Textures.h"
#include <filesystem>
#include <sstream>

namespace ShowFiles {

void registerClasses()
{
    // Both registries are destroyed first, so registerAllClasses starts from empty ones rather
    // than adding to an earlier test's registrations.
    CreatorRegistry::destroyInstance();
    Img::ImageRegistry::destroyInstance();
    registerAllClasses();
}

const char* fontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }
bool haveFont() { return std::filesystem::exists(fontPath()); }

namespace {
// Looks up a resource property by name and returns it as P, or null when it is absent or of
// another type.
template <class P>
P* property(Core::Resource& resource, const char* name)
{
    return dynamic_cast<P*>(resource.find(name).get());
}
} // namespace

Ref<Core::Resource> musicResource(const std::string& name, double seconds, double hertz)
{
    // ".mp3" anywhere in the name picks MP3, so "song.mp3.bak" is MP3 too. Every other name is
    // encoded as Ogg. The tone is a sine at 44100 Hz with amplitude 0.5.
    const auto codec = name.find(".mp3") != std::string::npos ? MusicFixtures::Codec::Mp3 : MusicFixtures::Codec::Ogg;
    return MusicFixtures::resource(name, MusicFixtures::encode(MusicFixtures::sine(hertz, seconds, 44100, 0.5f), 44100, codec));
}

Ref<Core::Resource> imageResource(const std::string& name, const std::string& alias, int width, int height,
                                  const std::vector<uint8_t>& rgba)
{
    Ref<Img::ImageResource> image = fileResource<Img::ImageResource>(name, ImageFiles::encodePng(width, height, 4, rgba));
    property<Core::StringProperty>(*image, "Alias")->value = alias;
    // Matches the 4-channel PNG encoded above.
    property<Core::IntegerProperty>(*image, "Format")->value = Img::kRGBA;
    return image;
}

Ref<Core::Resource> rendererResource(const std::vector<std::string>& textureAliases)
{
    // Starting from empty registries means the package lists only the aliases given here.
    Rend::TextureRegistry::destroyInstance();
    Rend::ShaderRegistry::destroyInstance();
    for (const std::string& alias : textureAliases) {
        // Each texture holds a 1 x 1 RGBA image whose name is the alias.
        Ref<Img::Image2D> named(new Img::Image2D(1, 1, Img::kRGBA));
        named->setName(alias);
        Ref<Rend::TextureImage> texture(new Rend::TextureImage);
        texture->filter = 1;
        texture->setImage(named);
        Rend::TextureRegistry::instance().add(texture);
    }
    // The renderer resource writes the registries' lists; writePackage
    // empties them again once the package is written.
    return Ref<Core::Resource>(new Rend::RendResource);
}

Ref<Core::Resource> fontResource(const std::string& name, int height)
{
    Ref<Rend::FontResource> font = fileResource<Rend::FontResource>(name, TestFiles::readFile(fontPath()));
    property<Core::IntegerProperty>(*font, "Height")->value = height;
    return font;
}

Ref<Core::Resource> trackResource(const Ref<EFX::Track>& track)
{
    Ref<EFX::TrackResource> resource(new EFX::TrackResource);
    resource->track = track;
    return resource;
}

std::string packageBytes(const std::vector<Ref<Core::Resource>>& resources)
{
    Ref<Core::QXCFormat> format(new Core::QXCFormat);
    for (const auto& resource : resources)
        format->add(resource);
    std::ostringstream out;
    format->write(out);
    // Emptied so that the next package does not carry this one's textures and shaders.
    Rend::TextureRegistry::destroyInstance();
    Rend::ShaderRegistry::destroyInstance();
    return out.str();
}

void writePackage(const std::string& path, const std::vector<Ref<Core::Resource>>& resources)
{
    const std::string bytes = packageBytes(resources);
    // The compression is chosen by Core::isCompressedPackageName; the package bytes are the same
    // either way.
    if (Core::isCompressedPackageName(path))
        TestFiles::writeGzipFile(path, bytes);
    else
        TestFiles::writeFile(path, bytes);
}



} // namespace ShowFiles
