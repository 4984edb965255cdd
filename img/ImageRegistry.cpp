/*
 * Picks a loader for a resource by its name's extension, checks the data's first bytes against
 * that choice, decodes, and files each decoded image under the resource's name in a single lazily
 * created registry. A picture that makes no image is refused with a reason printed to the standard
 * error stream, and nothing is kept. decode does the checks and the decoding without keeping
 * anything; loadAndKeep adds the message and the keeping.
 */
#include "img/ImageRegistry.h"
#include "core/CreatorRegistry.h"
#include "img/ImageLoaderJPEG.h"
#include "img/ImageLoaderPNG.h"
#include "img/ImageResource.h"
#include "core/Resource.h"
#include <cstdio>
#include <cstring>

namespace Img {

namespace {
ImageRegistry* theRegistry = nullptr;

// What a picture file is by its first bytes. TARGA files have no signature.
const char* pictureKind(const uint8_t* data, size_t size)
{
    // True only when the data is at least as long as the signature, so a short block never
    // matches.
    auto startsWith = [data, size](const char* signature, size_t length) {
        return size >= length && std::memcmp(data, signature, length) == 0;
    };
    if (startsWith("\x89PNG\r\n\x1a\n", 8))
        return "PNG";
    if (startsWith("\xff\xd8\xff", 3))
        return "JPEG";
    if (startsWith("GIF87a", 6) || startsWith("GIF89a", 6))
        return "GIF";
    if (startsWith("BM", 2))
        return "BMP";
    if (startsWith("II*\0", 4) || startsWith("MM\0*", 4))
        return "TIFF";
    // "WEBP" sits at offset 8, behind the four-byte chunk size, so twelve bytes are needed.
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0)
        return "WebP";
    return nullptr;
}

// "png or PNG", "jpg, JPG, jpeg or JPEG": a loader's extensions in words.
std::string extensionWords(const std::string& extensions)
{
    std::vector<std::string> names;
    size_t start = 0;
    // `<=` makes a trailing or empty field count: "png:PNG" yields ".png" and ".PNG" and then
    // stops at start 8; an empty string yields a lone ".".
    while (start <= extensions.size()) {
        size_t end = extensions.find(':', start);
        if (end == std::string::npos)
            end = extensions.size();
        names.push_back("." + extensions.substr(start, end - start));
        start = end + 1;
    }
    std::string words;
    for (size_t i = 0; i < names.size(); ++i)
        words += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return words;
}

// Why the picture cannot make an image whatever its decoder would say, or
// empty when the decoder is to be asked.
std::string refusal(const Core::Resource& resource, const ImageLoader* loader)
{
    const char* kind = pictureKind(resource.data(), resource.dataSize());
    // Tested before anything else so that an empty block is never told as an unknown kind.
    if (resource.dataSize() == 0)
        return "the resource holds no picture data";
    const std::string kindText = kind ? kind : "";
    if (kind && kindText != "PNG" && kindText != "JPEG")
        return kindText + " pictures are not supported (PNG or JPEG)";
    // No loader claimed the name: the reason quotes the name's last extension and lists the PNG
    // and JPEG extensions built from temporary loaders.
    if (!loader) {
        const std::string& name = resource.name();
        const size_t dot = name.rfind('.');
        const std::string named = dot == std::string::npos
                                      ? std::string("the name has no extension")
                                      : "the extension \"" + name.substr(dot) + "\" is no loader's";
        return named + " (PNG: " + extensionWords(ImageLoaderPNG().extensions()) +
               "; JPEG: " + extensionWords(ImageLoaderJPEG().extensions()) + "; the case counts)";
    }
    const bool png = dynamic_cast<const ImageLoaderPNG*>(loader) != nullptr;
    const bool jpeg = dynamic_cast<const ImageLoaderJPEG*>(loader) != nullptr;
    if (!png && !jpeg)
        return loader->failure() + (kind ? std::string(" (the data is a ") + kind + ")" : std::string());
    const std::string expected = png ? "PNG" : "JPEG";
    // Only a recognised kind can contradict the loader; data with no known signature goes on to
    // the decoder.
    if (kind && kindText != expected)
        return "not a " + expected + " file (it is a " + kindText + ")";
    return std::string();
}

const char* loaderKind(const ImageLoader* loader)
{
    // The trailing space lets the result be put straight in front of "image" in the message, and
    // "" leaves no gap.
    if (dynamic_cast<const ImageLoaderPNG*>(loader))
        return "PNG ";
    if (dynamic_cast<const ImageLoaderJPEG*>(loader))
        return "JPEG ";
    return "";
}
}

ImageRegistry& ImageRegistry::instance()
{
    // The registry is created on the first call; after destroyInstance the next call builds a new
    // one and registers ImageResource again.
    if (!theRegistry)
        theRegistry = new ImageRegistry;
    return *theRegistry;
}

void ImageRegistry::destroyInstance()
{
    delete theRegistry;
    theRegistry = nullptr;
}

ImageRegistry::ImageRegistry()
{
    // loaderFor returns the first loader that claims a name, so this order decides which loader
    // wins when two claim the same extension.
    loaders_.emplace_back(new ImageLoaderJPEG);
    loaders_.emplace_back(new ImageLoaderPNG);
    loaders_.emplace_back(new ImageLoaderTARGA);
    loaders_.emplace_back(new ImageLoaderTIFF);
    CreatorRegistry::instance().registerClass<ImageResource, ImageResourceCreator>("ImageResource");
}

Ref<Image> ImageRegistry::findImage(const std::string& text) const
{
    // Images are kept in load order and never deduplicated, so the earliest image with that name
    // or alias wins.
    for (const Ref<Image>& image : images_)
        if (image->name() == text || image->alias() == text)
            return image;
    return Ref<Image>();
}

ImageLoader* ImageRegistry::loaderFor(const std::string& fileName) const
{
    for (const std::unique_ptr<ImageLoader>& loader : loaders_)
        if (loader->canLoad(fileName))
            return loader.get();
    return nullptr;
}

Ref<Image> ImageRegistry::keep(Ref<Image> image, const Core::Resource& resource)
{
    // A null image passes through unnamed and unkept.
    if (image) {
        image->setName(resource.name());
        images_.push_back(image);
    }
    return image;
}

Ref<Image> ImageRegistry::decode(const Core::Resource& resource, int dimensions, int32_t format,
                                 std::string& why) const
{
    ImageLoader* loader = loaderFor(resource.name());
    why = refusal(resource, loader);
    if (!why.empty())
        return Ref<Image>();
    // Any dimension other than 1 or 2 goes to load3D.
    Ref<Image> image = dimensions == 1   ? loader->load1D(resource, format)
                       : dimensions == 2 ? loader->load2D(resource, format)
                                         : loader->load3D(resource, format);
    if (!image)
        why = dimensions == 3 ? std::string("no loader makes a 3D image") : loader->failure();
    return image;
}

Ref<Image> ImageRegistry::loadAndKeep(const Core::Resource& resource, int dimensions, int32_t format)
{
    std::string why;
    Ref<Image> image = decode(resource, dimensions, format, why);
    if (!image)
        std::fprintf(stderr, "zorvo: %simage \"%s\" is not loaded: %s\n", loaderKind(loaderFor(resource.name())),
                     resource.name().c_str(), why.c_str());
    return keep(image, resource);
}

Ref<Image> ImageRegistry::load1D(const Core::Resource& resource, int32_t format)
{
    return loadAndKeep(resource, 1, format);
}

Ref<Image> ImageRegistry::load2D(const Core::Resource& resource, int32_t format)
{
    return loadAndKeep(resource, 2, format);
}

Ref<Image> ImageRegistry::load3D(const Core::Resource& resource, int32_t format)
{
    return loadAndKeep(resource, 3, format);
}

} // namespace Img
