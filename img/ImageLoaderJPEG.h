#pragma once
#include "img/ImageLoader.h"

namespace Img {

// JPEG over libjpeg (6b interface), decoded to RGB.
class ImageLoaderJPEG : public ImageLoader {
public:
    ImageLoaderJPEG() : ImageLoader("jpg:JPG:jpeg:JPEG") {}

    // The first scanline only.
    Ref<Image> load1D(const Core::Resource& resource, int32_t format) override;
    Ref<Image> load2D(const Core::Resource& resource, int32_t format) override;
    Ref<Image> load3D(const Core::Resource&, int32_t) override { return Ref<Image>(); }

    static uint32_t packPixel(uint8_t r, uint8_t g, uint8_t b, int32_t format);
};

} // namespace Img
