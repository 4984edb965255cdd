/*
 * Registers the three property classes and Resource with the shared creator registry under their
 * unqualified names, so readers can create them by name.
 */
#include "core/CoreClasses.h"
#include "core/Property.h"
#include "core/Resource.h"

namespace Core {

void registerCoreClasses()
{
    CreatorRegistry& registry = CreatorRegistry::instance();
    registry.registerClass<FloatProperty, FloatPropertyCreator>("FloatProperty");
    registry.registerClass<IntegerProperty, IntegerPropertyCreator>("IntegerProperty");
    registry.registerClass<StringProperty, StringPropertyCreator>("StringProperty");
    registry.registerClass<Resource, ResourceCreator>("Resource");
}

} // namespace Core
