#include "core/CreatorRegistry.h"
#include "core/Node.h"
#include <istream>
#include <ostream>
#include <stdexcept>

namespace {
CreatorRegistry* registryInstance = nullptr;

// Counts nested object reads so that a package of endlessly nested objects
// ends in an error rather than a stack overflow.
int objectDepth = 0;
struct DepthGuard {
    DepthGuard()
    {
        if (objectDepth >= Core::kMaxObjectDepth)
            throw std::runtime_error("Objects are nested too deeply");
        ++objectDepth;
    }
    ~DepthGuard() { --objectDepth; }
};
} // namespace

CreatorRegistry& CreatorRegistry::instance()
{
    if (!registryInstance)
        registryInstance = new CreatorRegistry;
    return *registryInstance;
}

void CreatorRegistry::destroyInstance()
{
    delete registryInstance;
    registryInstance = nullptr;
}

void CreatorRegistry::registerClass(std::type_index type, const std::string& name, Ref<Core::Creator> creator)
{
    typeNames_[type] = name;
    if (creators_.find(name) == creators_.end())
        order_.push_back(name);
    Ref<Core::Creator>& slot = creators_[name];
    slot.reset();
    slot = creator;
}

Ref<Core::Creator> CreatorRegistry::findCreator(const std::string& name) const
{
    auto found = creators_.find(name);
    return found == creators_.end() ? Ref<Core::Creator>() : found->second;
}

Ref<Core::Streamable> CreatorRegistry::create(const std::string& name) const
{
    Ref<Core::Creator> creator = findCreator(name);
    return creator ? creator->create() : Ref<Core::Streamable>();
}

std::string CreatorRegistry::nameOf(const Core::Streamable& object) const
{
    auto found = typeNames_.find(typeid(object));
    return found == typeNames_.end() ? std::string() : found->second;
}

Ref<Core::Streamable> CreatorRegistry::readObject(std::istream& in, Core::BinaryReader::Mode mode)
{
    DepthGuard guard;
    const std::string name = Core::Binary::readString(in);
    Ref<Core::Streamable> object = create(name);
    if (!object)
        return object;
    try {
        if (mode == Core::BinaryReader::Mode::Live) {
            object->read(in);
        } else {
            Core::BinaryReader reader(in, mode);
            object->fields(reader);
        }
    } catch (...) {
        // A tree cut short by an error goes with this reference: its back
        // references alone would keep it.
        Core::releaseTreeOf(object.get());
        throw;
    }
    return object;
}

Ref<Core::Streamable> CreatorRegistry::readTyped(std::istream& in, const Core::ObjectType& type,
                                                 Core::BinaryReader::Mode mode)
{
    Ref<Core::Streamable> object = readObject(in, mode);
    if (!object || !type.accepts(object.get())) {
        // A whole tree of the wrong class is dropped here, and its back
        // references alone would keep it.
        Core::releaseTreeOf(object.get());
        throw std::runtime_error(Core::typedReadError(type));
    }
    return object;
}

void CreatorRegistry::writeObject(std::ostream& out, Core::Streamable* object)
{
    // A missing object has no class name a reader could accept.
    if (!object)
        throw std::logic_error("cannot write a missing object");
    Core::Binary::writeString(out, nameOf(*object));
    object->write(out);
}

namespace Core {
std::string typedReadError(const ObjectType& type)
{
    return std::string("unable to read class ") + type.name + " but found class Core::Streamable *";
}
} // namespace Core
