#include "efx/AllClasses.h"
#include "anim/CoreClasses.h"
#include "core/CreatorRegistry.h"
#include "efx/EFXClasses.h"
#include "img/ImageResource.h"
#include "math/MathClasses.h"
#include "rend/RendClasses.h"
#include "sg/SGClasses.h"

void registerAllClasses()
{
    Core::registerCoreClasses();
    Math::registerMathClasses();
    SG::registerSGClasses();
    EFX::registerEFXClasses();
    Rend::registerRendClasses();
    // The image registry registers ImageResource when it is first created;
    // registering it here as well keeps tools that need no images (and a
    // registry made again after destroyInstance) complete.
    CreatorRegistry::instance().registerClass<Img::ImageResource, Img::ImageResourceCreator>("ImageResource");
}

