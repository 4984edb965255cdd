#pragma once
#include "core/Countable.h"
#include <cstdint>
#include <string>
#include <vector>

namespace Core {

class Streamable;

// A required base class for a nested object: its qualified name (for the
// error text) and a test that an object is of that class.
struct ObjectType {
    const char* name;
    bool (*accepts)(Streamable*);
};

// Every serialisable class describes its body once, field by field, base
// first, in Streamable::fields(). Readers fill the fields, writers emit
// them; the binary stream and the JSON text form are both visitors.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    // True while filling fields from a source, false while emitting them.
    virtual bool reading() const = 0;
    // False once a reader's input has run out; loops over stored counts stop there.
    virtual bool more() const { return true; }
    // True while a package is being loaded to play: reading may then decode,
    // register and look things up. Tools walk bodies as plain data.
    virtual bool live() const { return false; }

    virtual void u8(const char* name, uint8_t& value) = 0;
    virtual void boolean(const char* name, bool& value) = 0;
    virtual void u16(const char* name, uint16_t& value) = 0;
    virtual void i32(const char* name, int32_t& value) = 0;
    virtual void u32(const char* name, uint32_t& value) = 0;
    virtual void f32(const char* name, float& value) = 0;
    // vector2/3/4 and colours: count consecutive float32.
    virtual void floats(const char* name, float* values, int count) = 0;
    virtual void string(const char* name, std::string& value) = 0;
    // Four characters stored as they are (file and section magics).
    virtual void tag(const char* name, char (&value)[4]) = 0;
    virtual void bytes(const char* name, std::vector<uint8_t>& value) = 0;
    // A nested object of the required class. Readers replace `object` with
    // what they read and throw the typed-read error when it is not a `type`.
    virtual void object(const char* name, Ref<Streamable>& object, const ObjectType& type) = 0;

    // A counted list. Writers pass the list's length; readers return the
    // stored count. Plain (non-object) items are framed by beginItem/endItem.
    virtual uint32_t beginList(const char* name, uint32_t count) = 0;
    virtual void endList() {}
    virtual void beginItem() {}
    virtual void endItem() {}
};

} // namespace Core
