#pragma once

// Scopes over the state that drawing geometry in space sets, in the manner
// of GLScopes.h: each reads what it is about to change and puts exactly
// that back when it ends.
namespace Rend {

// The line width. Only a width above 0 reaches the GL: the GL refuses
// others with an error (which the player would print every frame) and
// keeps the width it had, so they leave the width found in force.
class LineWidthScope {
public:
    explicit LineWidthScope(float width);
    ~LineWidthScope();
    LineWidthScope(const LineWidthScope&) = delete;
    LineWidthScope& operator=(const LineWidthScope&) = delete;

private:
    float previous_ = 1;
};

// The depth comparison (glDepthFunc), set to `function` for the lifetime.
class DepthFunctionScope {
public:
    explicit DepthFunctionScope(unsigned function);
    ~DepthFunctionScope();
    DepthFunctionScope(const DepthFunctionScope&) = delete;
    DepthFunctionScope& operator=(const DepthFunctionScope&) = delete;

private:
    int previous_ = 0;
};

// Vertex arrays drawn from client memory: the client array state (enables,
// pointers, the client active texture unit, the buffer bindings) is kept
// and put back. Inside, no buffer object is bound, so that pointers are
// addresses and not offsets into a buffer, and the client active unit is 0.
class ClientArraysScope {
public:
    ClientArraysScope();
    ~ClientArraysScope();
    ClientArraysScope(const ClientArraysScope&) = delete;
    ClientArraysScope& operator=(const ClientArraysScope&) = delete;
};

// A perspective drawing space: the projection is pushed and replaced by
// gluPerspective(fieldOfViewY, aspect, nearZ, farZ), the modelview pushed
// and reset to identity, and the matrix mode is the modelview inside. Both
// matrices and the matrix mode found are put back.
class PerspectiveScope {
public:
    PerspectiveScope(double fieldOfViewY, double aspect, double nearZ, double farZ);
    ~PerspectiveScope();
    PerspectiveScope(const PerspectiveScope&) = delete;
    PerspectiveScope& operator=(const PerspectiveScope&) = delete;

private:
    int matrixMode_ = 0;
};

} // namespace Rend
