#include "img/ImageRegistry.h"
#include "core/CreatorRegistry.h"
#include "img/ImageLoaderJPEG.h"
#include "img/ImageLoaderPNG.h"
#include "img/ImageResource.h"

namespace Img {

namespace {
ImageRegistry* theRegistry = nullptr;
}

ImageRegistry& ImageRegistry::instance()
{
    if (!theRegistry)
        theRegistry = new ImageRegistry;
    return *theRegistry;
}

void ImageRegistry::destroyInstance()
{
    delete theRegistry;
    theRegistry = nullptr;
}

ImageRegistry::ImageRegistry()
{
    loaders_.emplace_back(new ImageLoaderJPEG);
    loaders_.emplace_back(new ImageLoaderPNG);
    loaders_.emplace_back(new ImageLoaderTARGA);
    loaders_.emplace_back(new ImageLoaderTIFF);
    CreatorRegistry::instance().registerClass<ImageResource, ImageResourceCreator>("ImageResource");
}

Ref<Image> ImageRegistry::findImage(const std::string& text) const
{
    for (const Ref<Image>& image : images_)
        if (image->name() == text || image->alias() == text)
            return image;
    return Ref<Image>();
}

ImageLoader* ImageRegistry::loaderFor(const std::string& fileName) const
{
    for (const std::unique_ptr<ImageLoader>& loader : loaders_)
        if (loader->canLoad(fileName))
            return loader.get();
    return nullptr;
}

Ref<Image> ImageRegistry::keep(Ref<Image> image, const Core::Resource& resource)
{
    if (image) {
        image->setName(resource.name());
        images_.push_back(image);
    }
    return image;
}

Ref<Image> ImageRegistry::load1D(const Core::Resource& resource, int32_t format)
{
    ImageLoader* loader = loaderFor(resource.name());
    return loader ? keep(loader->load1D(resource, format), resource) : Ref<Image>();
}

Ref<Image> ImageRegistry::load2D(const Core::Resource& resource, int32_t format)
{
    ImageLoader* loader = loaderFor(resource.name());
    return loader ? keep(loader->load2D(resource, format), resource) : Ref<Image>();
}

Ref<Image> ImageRegistry::load3D(const Core::Resource& resource, int32_t format)
{
    ImageLoader* loader = loaderFor(resource.name());
    return loader ? keep(loader->load3D(resource, format), resource) : Ref<Image>();
}

} // namespace Img
