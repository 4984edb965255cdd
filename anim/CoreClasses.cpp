/*
 * Makes each Core class listed here creatable by name. Every call files one class, together with
 * its creator type, in the registry returned by CreatorRegistry::instance(), under the given
 * string.
 */
#include "anim/CoreClasses.h"
#include "core/Property.h"
#include "core/Resource.h"
#include "anim/SEL.h"
#include "anim/Variable.h"
#include "anim/VariableMap.h"

namespace Core {

void registerCoreClasses()
{
    CreatorRegistry& registry = CreatorRegistry::instance();
    // Each string spells its class's own name exactly; changing one changes the name the class is
    // filed under.
    registry.registerClass<FloatProperty, FloatPropertyCreator>("FloatProperty");
    registry.registerClass<IntegerProperty, IntegerPropertyCreator>("IntegerProperty");
    registry.registerClass<StringProperty, StringPropertyCreator>("StringProperty");
    registry.registerClass<Resource, ResourceCreator>("Resource");
    registry.registerClass<StringVariable, StringVariableCreator>("StringVariable");
    registry.registerClass<IntegerVariable, IntegerVariableCreator>("IntegerVariable");
    registry.registerClass<FloatVariable, FloatVariableCreator>("FloatVariable");
    registry.registerClass<Vector2Variable, Vector2VariableCreator>("Vector2Variable");
    registry.registerClass<Vector3Variable, Vector3VariableCreator>("Vector3Variable");
    registry.registerClass<Vector4Variable, Vector4VariableCreator>("Vector4Variable");
    registry.registerClass<VariableMap, VariableMapCreator>("VariableMap");
    registry.registerClass<SEL, SELCreator>("SEL");
}

} // namespace Core
