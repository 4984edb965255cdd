#pragma once
#include "img/Image.h"
#include <string>

namespace Core { class Resource; }

namespace Img {

// Decodes the encoded picture held in a resource's data block. A loader
// claims the file-name extensions it lists; a failed decode returns null.
class ImageLoader {
public:
    explicit ImageLoader(std::string extensions) : extensions_(std::move(extensions)) {}
    virtual ~ImageLoader() = default;

    virtual Ref<Image> load1D(const Core::Resource& resource, int32_t format) = 0;
    virtual Ref<Image> load2D(const Core::Resource& resource, int32_t format) = 0;
    virtual Ref<Image> load3D(const Core::Resource& resource, int32_t format) = 0;

    // True when the text after the last "." of fileName is one of the
    // extensions, compared byte for byte.
    bool canLoad(const std::string& fileName) const;
    // Colon-separated, e.g. "png:PNG".
    const std::string& extensions() const { return extensions_; }

private:
    std::string extensions_;
};

// TARGA and TIFF files are recognised but not decoded: they make no image.
class ImageLoaderTARGA : public ImageLoader {
public:
    ImageLoaderTARGA() : ImageLoader("tga:TGA") {}
    Ref<Image> load1D(const Core::Resource&, int32_t) override { return Ref<Image>(); }
    Ref<Image> load2D(const Core::Resource&, int32_t) override { return Ref<Image>(); }
    Ref<Image> load3D(const Core::Resource&, int32_t) override { return Ref<Image>(); }
};

class ImageLoaderTIFF : public ImageLoader {
public:
    ImageLoaderTIFF() : ImageLoader("tiff:TIFF") {}
    Ref<Image> load1D(const Core::Resource&, int32_t) override { return Ref<Image>(); }
    Ref<Image> load2D(const Core::Resource&, int32_t) override { return Ref<Image>(); }
    Ref<Image> load3D(const Core::Resource&, int32_t) override { return Ref<Image>(); }
};

} // namespace Img
