#pragma once
#include <cmath>

namespace Math {

// A point or direction in 3D: three float32, a plain value. Products are
// componentwise; dot and cross are named.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x, float y, float z) : x(x), y(y), z(z) {}

    Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator*(const Vector3& o) const { return {x * o.x, y * o.y, z * o.z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vector3& o) const { return !(*this == o); }

    float* data() { return &x; }
    const float* data() const { return &x; }

    float dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vector3 cross(const Vector3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float length() const { return std::sqrt(dot(*this)); }
    float distance(const Vector3& o) const { return (*this - o).length(); }

    // Unit length; a zero vector stays zero (face normals of degenerate
    // triangles must not turn into NaN).
    Vector3 normalised() const
    {
        const float len = length();
        return len > 0.0f ? *this * (1.0f / len) : *this;
    }
    void normalise() { *this = normalised(); }
};

static_assert(sizeof(Vector3) == 12, "Vector3 is three packed floats (vertex records rely on it)");

} // namespace Math
