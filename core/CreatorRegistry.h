#pragma once
#include "core/BinaryStream.h"
#include "core/Streamable.h"
#include <iosfwd>
#include <map>
#include <string>
#include <typeindex>

namespace Core {

// Makes a new, default-constructed instance of one registered class.
class Creator : public Countable {
public:
    virtual Ref<Streamable> create() = 0;
};

} // namespace Core

// Declares the creator of Class, named ClassCreator, in the current namespace.
#define ZORVO_CREATOR(Class)                                                   \
    class Class##Creator : public ::Core::Creator {                           \
    public:                                                                    \
        Ref<::Core::Streamable> create() override { return Ref<::Core::Streamable>(new Class); } \
    }

// Maps registered class names (the class name without its namespace) to
// their creators, and concrete types back to names for writing.
class CreatorRegistry {
public:
    static CreatorRegistry& instance();
    static void destroyInstance();

    void registerClass(std::type_index type, const std::string& name, Ref<Core::Creator> creator);
    template <class T, class TCreator>
    void registerClass(const std::string& name) { registerClass(typeid(T), name, Ref<Core::Creator>(new TCreator)); }

    Ref<Core::Creator> findCreator(const std::string& name) const;
    Ref<Core::Streamable> create(const std::string& name) const;
    // The registered name of an object's concrete class, empty if none.
    std::string nameOf(const Core::Streamable& object) const;
    // Registered names in the order they were first registered.
    const std::vector<std::string>& registrationOrder() const { return order_; }

    // Class name, then the body; null for an unregistered name.
    Ref<Core::Streamable> readObject(std::istream& in,
                                     Core::BinaryReader::Mode mode = Core::BinaryReader::Mode::Live);
    // readObject, then the class check: throws "unable to read class <T> but
    // found class Core::Streamable *" when the object is missing or not a T.
    Ref<Core::Streamable> readTyped(std::istream& in, const Core::ObjectType& type,
                                    Core::BinaryReader::Mode mode = Core::BinaryReader::Mode::Live);
    template <class T>
    Ref<T> readTyped(std::istream& in) { return refCast<T>(readTyped(in, Core::objectTypeOf<T>())); }
    void writeObject(std::ostream& out, Core::Streamable* object);

private:
    CreatorRegistry() = default;
    std::map<std::type_index, std::string> typeNames_;
    std::map<std::string, Ref<Core::Creator>> creators_;
    std::vector<std::string> order_;
};

namespace Core {
// The typed-read error text for a required class.
std::string typedReadError(const ObjectType& type);
// How deep objects may nest inside one another before reading gives up.
constexpr int kMaxObjectDepth = 256;
} // namespace Core
