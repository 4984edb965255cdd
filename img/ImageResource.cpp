#include "img/ImageResource.h"
#include "img/ImageRegistry.h"
#include <stdexcept>

namespace Img {

ImageResource::ImageResource()
{
    add(Ref<Core::Property>(new Core::StringProperty("Type", "2D")));
    add(Ref<Core::Property>(new Core::IntegerProperty("Format", 7)));
    add(Ref<Core::Property>(new Core::StringProperty("Alias", "alias-name")));
}

void ImageResource::read(std::istream& in)
{
    // The base read runs first, so values from the stream replace the defaults set in the
    // constructor.
    Core::Resource::read(in);

    // Without all three properties, of the right kinds, there is no image.
    auto* type = dynamic_cast<Core::StringProperty*>(find("Type").get());
    auto* alias = dynamic_cast<Core::StringProperty*>(find("Alias").get());
    auto* format = dynamic_cast<Core::IntegerProperty*>(find("Format").get());
    if (!type || !alias || !format)
        return;

    ImageRegistry& registry = ImageRegistry::instance();
    Ref<Image> image;
    // A Type other than the four known values makes no image and no message.
    if (type->value == "1D")
        image = registry.load1D(*this, format->value);
    else if (type->value == "2D")
        image = registry.load2D(*this, format->value);
    else if (type->value == "3D")
        image = registry.load3D(*this, format->value);
    else if (type->value == "CubeMap")
        throw std::runtime_error("CubeMap loading is not implemented yet!");
    // The alias is set after the registry has kept the image, which is what lets findImage find it
    // by alias.
    if (image)
        image->setAlias(alias->value);
}

} // namespace Img
