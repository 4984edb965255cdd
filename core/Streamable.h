#pragma once
#include "core/Countable.h"
#include "core/FieldVisitor.h"
#include <iosfwd>

namespace Core {

// A persistent object: it reads and writes its own body. The body is
// described once by fields(); read() and write() run it through the binary
// reader and writer. Classes whose reading has side effects (registration,
// decoding, header checks) override read(), call their base's read() first
// and act afterwards.
class Streamable : public virtual Countable {
public:
    virtual void read(std::istream& in);
    virtual void write(std::ostream& out);
    virtual void fields(FieldVisitor& visitor) = 0;
};

// The required-class record of T for typed reads. T names itself with a
// static `kTypeName` such as "Core::Resource".
template <class T>
const ObjectType& objectTypeOf()
{
    static const ObjectType type{T::kTypeName, [](Streamable* s) { return dynamic_cast<T*>(s) != nullptr; }};
    return type;
}

// A nested object held in a typed Ref.
template <class T>
void objectField(FieldVisitor& visitor, const char* name, Ref<T>& object)
{
    Ref<Streamable> generic(object.get());
    visitor.object(name, generic, objectTypeOf<T>());
    if (visitor.reading())
        object = refCast<T>(generic);
}

// An object list (count, then the objects). Readers hand each object to
// `add` in order; writers emit `items`.
template <class T, class Items, class Add>
void objectListField(FieldVisitor& visitor, const char* name, const Items& items, Add add)
{
    const uint32_t count = visitor.beginList(name, static_cast<uint32_t>(items.size()));
    for (uint32_t i = 0; i < count; ++i) {
        Ref<Streamable> generic;
        if (!visitor.reading())
            generic = Ref<Streamable>(items[i].get());
        visitor.object(nullptr, generic, objectTypeOf<T>());
        if (visitor.reading())
            add(refCast<T>(generic));
    }
    visitor.endList();
}

} // namespace Core
