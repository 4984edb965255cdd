#pragma once
#include "img/ImageLoader.h"

namespace Img {

// PNG over libpng. Palette, grey and transparency are expanded, 16-bit
// channels stripped, so every picture arrives as RGB or RGBA bytes.
class ImageLoaderPNG : public ImageLoader {
public:
    ImageLoaderPNG() : ImageLoader("png:PNG") {}

    // The first row only.
    Ref<Image> load1D(const Core::Resource& resource, int32_t format) override;
    Ref<Image> load2D(const Core::Resource& resource, int32_t format) override;
    Ref<Image> load3D(const Core::Resource&, int32_t) override { return Ref<Image>(); }

    // The packed value of one decoded pixel in a pixel format.
    static uint32_t packPixel(const uint8_t* rgba, bool hasAlpha, int32_t format);
};

} // namespace Img
