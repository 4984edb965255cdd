/*
 * Builds and combines 4x4 transforms kept in row order and acting on column vectors. The factory
 * functions set single elements of an identity or zero matrix, and operator* composes them. toGL
 * and fromGL transpose to and from the GL's column order.
 */
#include "math/Matrix4.h"
#include <cmath>

namespace Math {

Matrix4 Matrix4::identity()
{
    Matrix4 result;
    // Indices 0, 5, 10 and 15 are the diagonal, since row r, column r sits at 5r.
    result.m[0] = result.m[5] = result.m[10] = result.m[15] = 1.0f;
    return result;
}

Matrix4 Matrix4::translation(const Vector3& v)
{
    Matrix4 result = identity();
    // The offset goes in column 3, which transformPoint adds as if the point's w were 1.
    result.m[3] = v.x;
    result.m[7] = v.y;
    result.m[11] = v.z;
    return result;
}

Matrix4 Matrix4::scaling(const Vector3& v)
{
    Matrix4 result;
    result.m[0] = v.x;
    result.m[5] = v.y;
    result.m[10] = v.z;
    result.m[15] = 1.0f;
    return result;
}

Matrix4 Matrix4::RotX(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix4 result = identity();
    // y' = c*y + s*z and z' = -s*y + c*z, so an angle of pi/2 takes +Y to -Z.
    result.m[5] = c;
    result.m[6] = s;
    result.m[9] = -s;
    result.m[10] = c;
    return result;
}

Matrix4 Matrix4::RotY(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix4 result = identity();
    result.m[0] = c;
    // x' = c*x - s*z and z' = s*x + c*z, so pi/2 takes +X to +Z.
    result.m[2] = -s;
    result.m[8] = s;
    result.m[10] = c;
    return result;
}

Matrix4 Matrix4::RotZ(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix4 result = identity();
    result.m[0] = c;
    // x' = c*x + s*y and y' = -s*x + c*y, so pi/2 takes +X to -Y.
    result.m[1] = s;
    result.m[4] = -s;
    result.m[5] = c;
    return result;
}

Matrix4 Matrix4::hpbRotation(float heading, float pitch, float bank)
{
    // With column vectors the rightmost factor acts first: bank, then pitch, then heading.
    return RotY(heading) * RotX(pitch) * RotZ(bank);
}

Matrix4 Matrix4::fromGL(const float* columnOrder)
{
    // Row r, column c is read from index 4c + r of the column-ordered input.
    Matrix4 result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result.m[4 * row + column] = columnOrder[4 * column + row];
    return result;
}

Matrix4 Matrix4::operator*(const Matrix4& other) const
{
    Matrix4 result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            // Each element is the dot product of a row of this matrix with a column of other.
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += m[4 * row + k] * other.m[4 * k + column];
            result.m[4 * row + column] = sum;
        }
    return result;
}

bool Matrix4::operator==(const Matrix4& other) const
{
    for (int i = 0; i < 16; ++i)
        if (m[i] != other.m[i])
            return false;
    return true;
}

Matrix4 Matrix4::transpose() const
{
    Matrix4 result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result.m[4 * column + row] = m[4 * row + column];
    return result;
}

void Matrix4::toGL(float* columnOrder) const
{
    const Matrix4 transposed = transpose();
    for (int i = 0; i < 16; ++i)
        columnOrder[i] = transposed.m[i];
}

Vector3 Matrix4::transformPoint(const Vector3& p) const
{
    // The bottom row is never read, so there is no perspective divide.
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
            m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

Vector3 Matrix4::transformDirection(const Vector3& d) const
{
    return {m[0] * d.x + m[1] * d.y + m[2] * d.z, m[4] * d.x + m[5] * d.y + m[6] * d.z,
            m[8] * d.x + m[9] * d.y + m[10] * d.z};
}

} // namespace Math
