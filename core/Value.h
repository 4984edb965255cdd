#pragma once
#include <cstdint>
#include <string>

namespace Core {

// Caller-filled holders for the value of a variable. The caller puts a
// fallback in before asking a map to evaluate a variable; when the map has
// no variable of that name the fallback stays.
class Value {
public:
    virtual ~Value() = default;
};

class IntegerValue final : public Value {
public:
    explicit IntegerValue(int32_t value = 0) : value(value) {}
    int32_t value;
};

class FloatValue final : public Value {
public:
    explicit FloatValue(float value = 0.0f) : value(value) {}
    float value;
};

class StringValue final : public Value {
public:
    explicit StringValue(const std::string& value = std::string()) : value(value) {}
    std::string value;
};

class Vector2Value final : public Value {
public:
    Vector2Value(float x = 0.0f, float y = 0.0f) : x(x), y(y) {}
    float x, y;
};

class Vector3Value final : public Value {
public:
    Vector3Value(float x = 0.0f, float y = 0.0f, float z = 0.0f) : x(x), y(y), z(z) {}
    float x, y, z;
};

class Vector4Value final : public Value {
public:
    Vector4Value(float x = 0.0f, float y = 0.0f, float z = 0.0f, float w = 1.0f) : x(x), y(y), z(z), w(w) {}
    float x, y, z, w;
};

} // namespace Core
