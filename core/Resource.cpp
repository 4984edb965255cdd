/*
 * Visits the base properties, then the name, then the bytes; reading follows the same order.
 */
#include "core/Resource.h"

namespace Core {

void Resource::fields(FieldVisitor& v)
{
    PropertyList::fields(v);
    v.string("name", name_);
    v.bytes("data", data_);
}

} // namespace Core
