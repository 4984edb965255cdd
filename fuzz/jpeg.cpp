// The JPEG loader.
#include "ImageLoaderInput.h"
#include "img/ImageLoaderJPEG.h"

// Decodes each input twice: as a 2D image, then one row.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return decodeImageInput<Img::ImageLoaderJPEG>(data, size);
}
