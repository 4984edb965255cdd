#pragma once
#include "img/ImageLoader.h"
#include <memory>
#include <string>
#include <vector>

namespace Img {

// The process-wide list of decoded images, in load order, and the loaders
// that decode them (JPEG, PNG, TARGA, TIFF, tried in that order).
class ImageRegistry {
public:
    // Created on first call; creating it also registers ImageResource.
    static ImageRegistry& instance();
    static void destroyInstance();

    // The first image whose name or alias is `text`, or null.
    Ref<Image> findImage(const std::string& text) const;

    // Decode with the first loader that claims the resource's name; a decoded
    // image is named after the resource and kept. Null when nothing decodes.
    Ref<Image> load1D(const Core::Resource& resource, int32_t format);
    Ref<Image> load2D(const Core::Resource& resource, int32_t format);
    Ref<Image> load3D(const Core::Resource& resource, int32_t format);
    // These three say on the standard error stream, naming the resource,
    // why a picture made no image: a show author would otherwise see only
    // a white square.

    // What the loader that the resource's name picks makes of it, in
    // `dimensions` (1, 2 or 3), without naming or keeping the image. Null
    // when it makes none, with the reason in `why`: "not a JPEG file (it
    // is a PNG)", "GIF pictures are not supported (PNG or JPEG)", the
    // decoder's own reason... The data's first bytes are looked at before
    // any decoder: a picture of another kind is told as such.
    Ref<Image> decode(const Core::Resource& resource, int dimensions, int32_t format, std::string& why) const;

    const std::vector<Ref<Image>>& images() const { return images_; }
    const std::vector<std::unique_ptr<ImageLoader>>& loaders() const { return loaders_; }

private:
    ImageRegistry();
    ImageLoader* loaderFor(const std::string& fileName) const;
    Ref<Image> keep(Ref<Image> image, const Core::Resource& resource);
    Ref<Image> loadAndKeep(const Core::Resource& resource, int dimensions, int32_t format);

    std::vector<std::unique_ptr<ImageLoader>> loaders_;
    std::vector<Ref<Image>> images_;
};

} // namespace Img
