// The PNG loader.
#include "ImageLoaderInput.h"
#include "img/ImageLoaderPNG.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Format byte taken modulo 12, so index 11 tests an unknown format.
    return decodeImageInput<Img::ImageLoaderPNG>(data, size);
}
