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

    const std::vector<Ref<Image>>& images() const { return images_; }
    const std::vector<std::unique_ptr<ImageLoader>>& loaders() const { return loaders_; }

private:
    ImageRegistry();
    ImageLoader* loaderFor(const std::string& fileName) const;
    Ref<Image> keep(Ref<Image> image, const Core::Resource& resource);

    std::vector<std::unique_ptr<ImageLoader>> loaders_;
    std::vector<Ref<Image>> images_;
};

} // namespace Img
