/*
 * Serialises a property list and keeps it free of null and duplicate objects; lookup returns the
 * first property with a matching name.
 */
#include "core/PropertyList.h"
#include <algorithm>

namespace Core {

void PropertyList::fields(FieldVisitor& v)
{
    // Clearing before a read keeps loaded properties from being appended to the existing entries.
    if (v.reading())
        properties_.clear();
    objectListField<Property>(v, "properties", properties_, [this](const Ref<Property>& p) { add(p); });
}

void PropertyList::add(const Ref<Property>& property)
{
    if (!property || std::find(properties_.begin(), properties_.end(), property) != properties_.end())
        return;
    properties_.push_back(property);
}

Ref<Property> PropertyList::find(const std::string& name) const
{
    for (const Ref<Property>& property : properties_)
        if (property->name == name)
            return property;
    return Ref<Property>();
}

} // namespace Core
