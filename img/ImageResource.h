#pragma once
#include "core/Resource.h"

namespace Img {

// A resource whose data block is an encoded image file. Reading it decodes
// the picture and files it in the ImageRegistry; the resource keeps no
// reference to the image. Its properties say how: "Type" ("1D", "2D", "3D"
// or "CubeMap"), "Format" (pixel format index) and "Alias" (a second name).
class ImageResource : public Core::Resource {
public:
    ImageResource();
    void read(std::istream& in) override;
};

ZORVO_CREATOR(ImageResource);

} // namespace Img
