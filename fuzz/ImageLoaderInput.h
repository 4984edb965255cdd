#pragma once
// Shared by the image loader targets: a picture's bytes as an image resource
// holds them, decoded in one of the pixel formats textures ask for.
#include "core/Resource.h"
#include "img/Image.h"
#include <cstdint>
#include <vector>

template <class Loader>
int decodeImageInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses the format (including unknown ones), the rest
    // is the file.
    const int32_t format = data[0] % 12;
    Ref<Core::Resource> resource(new Core::Resource);
    resource->setData(std::vector<uint8_t>(data + 1, data + size));
    Loader loader;
    loader.load2D(*resource, format);
    loader.load1D(*resource, format);
    return 0;
}
