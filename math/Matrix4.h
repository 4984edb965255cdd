#pragma once
#include "math/Vector3.h"

namespace Math {

// A 4x4 transform stored row by row: the element of row r, column c is
// m[4r + c]. It acts on column vectors, so A * B applies B first. A new
// matrix is all zeros, not the identity. The GL reads column order: hand
// it toGL().
struct Matrix4 {
    float m[16] = {};

    static Matrix4 identity();
    static Matrix4 translation(const Vector3& v);
    static Matrix4 scaling(const Vector3& v);
    // Rotations by an angle in radians about one axis.
    static Matrix4 RotX(float angle);
    static Matrix4 RotY(float angle);
    static Matrix4 RotZ(float angle);
    // Heading about Y, pitch about X, bank about Z: RotY(h) * RotX(p) * RotZ(b).
    static Matrix4 hpbRotation(float heading, float pitch, float bank);
    static Matrix4 hpbRotation(const Vector3& hpb) { return hpbRotation(hpb.x, hpb.y, hpb.z); }
    // From sixteen floats in the GL's column order.
    static Matrix4 fromGL(const float* columnOrder);

    float& at(int row, int column) { return m[4 * row + column]; }
    float at(int row, int column) const { return m[4 * row + column]; }

    Matrix4 operator*(const Matrix4& other) const;
    bool operator==(const Matrix4& other) const;
    Matrix4 transpose() const;
    // The sixteen floats in column order, for glLoadMatrixf / glMultMatrixf.
    void toGL(float* columnOrder) const;

    // The point moved by the whole transform (translation included).
    Vector3 transformPoint(const Vector3& p) const;
    // The direction turned and scaled, without the translation.
    Vector3 transformDirection(const Vector3& d) const;
    Vector3 translationPart() const { return {m[3], m[7], m[11]}; }
};

} // namespace Math
