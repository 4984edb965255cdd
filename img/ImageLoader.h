#pragma once
#include "img/Image.h"
#include <string>

namespace Core { class Resource; }

namespace Img {

// Decodes the encoded picture held in a resource's data block. A loader
// claims the file-name extensions it lists; a failed decode returns null
// and leaves why in failure(), for the message that names the picture.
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
    // Why the last load made no image ("the data ends after 3 of its 64
    // rows"); empty after one that made an image.
    const std::string& failure() const { return failure_; }

protected:
    std::string failure_;

private:
    std::string extensions_;
};

// TARGA and TIFF files are recognised but not decoded: they make no image.
class ImageLoaderUnsupported : public ImageLoader {
public:
    ImageLoaderUnsupported(std::string extensions, const char* kind)
        : ImageLoader(std::move(extensions))
    {
        failure_ = std::string(kind) + " pictures are not supported (PNG or JPEG)";
    }
    Ref<Image> load1D(const Core::Resource&, int32_t) override { return Ref<Image>(); }
    Ref<Image> load2D(const Core::Resource&, int32_t) override { return Ref<Image>(); }
    Ref<Image> load3D(const Core::Resource&, int32_t) override { return Ref<Image>(); }
};

class ImageLoaderTARGA : public ImageLoaderUnsupported {
public:
    ImageLoaderTARGA() : ImageLoaderUnsupported("tga:TGA", "TGA") {}
};

class ImageLoaderTIFF : public ImageLoaderUnsupported {
public:
    ImageLoaderTIFF() : ImageLoaderUnsupported("tiff:TIFF", "TIFF") {}
};

} // namespace Img
