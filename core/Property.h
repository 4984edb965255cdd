/*
 * Defines property entries: a base that serialises a name, and integer, float and string kinds
 * that serialise the base name first and then a value. Each kind has a creator so that the
 * registry can build it by name.
 */
#pragma once
#include "core/CreatorRegistry.h"
#include "core/Streamable.h"
#include <string>

namespace Core {

// A named, typed entry of a property list.
class Property : public virtual Streamable {
public:
    static constexpr const char* kTypeName = "Core::Property";
    void fields(FieldVisitor& v) override { v.string("name", name); }
    std::string name;
};

class IntegerProperty : public Property {
public:
    // The default arguments make the class default-constructible, which its creator needs;
    // IntegerProperty() is named "Integer" and holds 0.
    IntegerProperty(const std::string& name = "Integer", int32_t value = 0) : value(value) { this->name = name; }
    void fields(FieldVisitor& v) override { Property::fields(v); v.i32("value", value); }
    int32_t value;
};

class FloatProperty : public Property {
public:
    FloatProperty(const std::string& name = "Float", float value = 0.0f) : value(value) { this->name = name; }
    void fields(FieldVisitor& v) override { Property::fields(v); v.f32("value", value); }
    float value;
};

class StringProperty : public Property {
public:
    StringProperty(const std::string& name = "String", const std::string& value = "") : value(value) { this->name = name; }
    void fields(FieldVisitor& v) override { Property::fields(v); v.string("value", value); }
    std::string value;
};

ZORVO_CREATOR(IntegerProperty);
ZORVO_CREATOR(FloatProperty);
ZORVO_CREATOR(StringProperty);

} // namespace Core
