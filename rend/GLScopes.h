#pragma once

// Scopes that own one piece of GL state for their lifetime. Each reads the
// value it is about to change and puts exactly that value back when it
// ends, whatever it was: drawing code that sets its state through them
// leaves the GL as it found it. Nest them in the order the state is set
// up; they end in reverse.
namespace Rend {

// Every enable, those of all texture units included (the attribute stack).
class EnableScope {
public:
    EnableScope();
    ~EnableScope();
    EnableScope(const EnableScope&) = delete;
    EnableScope& operator=(const EnableScope&) = delete;
};

// Depth writes, switched to `write` for the lifetime.
class DepthWriteScope {
public:
    explicit DepthWriteScope(bool write);
    ~DepthWriteScope();
    DepthWriteScope(const DepthWriteScope&) = delete;
    DepthWriteScope& operator=(const DepthWriteScope&) = delete;

private:
    unsigned char previous_ = 1;
};

// The current colour (glColor), kept as found or set to (r, g, b, a).
class ColorScope {
public:
    ColorScope();
    ColorScope(float r, float g, float b, float a);
    ~ColorScope();
    ColorScope(const ColorScope&) = delete;
    ColorScope& operator=(const ColorScope&) = delete;

private:
    float previous_[4] = {1, 1, 1, 1};
};

// The colour buffer clear value, set to (r, g, b, a).
class ClearColorScope {
public:
    ClearColorScope(float r, float g, float b, float a);
    ~ClearColorScope();
    ClearColorScope(const ClearColorScope&) = delete;
    ClearColorScope& operator=(const ClearColorScope&) = delete;

private:
    float previous_[4] = {0, 0, 0, 1};
};

// The current normal (glNormal), kept as found.
class NormalScope {
public:
    NormalScope();
    ~NormalScope();
    NormalScope(const NormalScope&) = delete;
    NormalScope& operator=(const NormalScope&) = delete;

private:
    float previous_[3] = {0, 0, 1};
};

// Line width and smoothing (the line attributes). The width is set only
// when it is positive: the GL refuses 0 or less with an error that the
// player would print every frame.
class LineScope {
public:
    LineScope(float width, bool smooth);
    ~LineScope();
    LineScope(const LineScope&) = delete;
    LineScope& operator=(const LineScope&) = delete;
};

// Point size and smoothing (the point attributes).
class PointScope {
public:
    PointScope(float size, bool smooth);
    ~PointScope();
    PointScope(const PointScope&) = delete;
    PointScope& operator=(const PointScope&) = delete;
};

// Client vertex arrays: their enables and pointers, the client active
// texture unit and the array buffer binding. Inside, arrays point into
// client memory (no array buffer bound) and texture coordinates go to
// unit 0.
class ClientArrayScope {
public:
    ClientArrayScope();
    ~ClientArrayScope();
    ClientArrayScope(const ClientArrayScope&) = delete;
    ClientArrayScope& operator=(const ClientArrayScope&) = delete;
};

// Blending: the enable, the equations, the factors, and the colour mask.
// Drawing modes and anything else that blends change these.
class BlendScope {
public:
    BlendScope();
    ~BlendScope();
    BlendScope(const BlendScope&) = delete;
    BlendScope& operator=(const BlendScope&) = delete;

private:
    bool enabled_ = false;
    int equationRGB_ = 0;
    int equationAlpha_ = 0;
    int sourceRGB_ = 0;
    int destinationRGB_ = 0;
    int sourceAlpha_ = 0;
    int destinationAlpha_ = 0;
    unsigned char colorMask_[4] = {1, 1, 1, 1};
};

// The blending that drawing modes which set none of their own start from.
// Such a mode blends with what was last left in the GL's blending: the
// (ADD; ONE, ZERO) that the end of a drawing mode sets, or the factors a
// zoom blur or the spline brush blended with last. Drawing modes and those
// effects now put back the blending they found, so that inheritance is
// kept here instead of in the GL: they record what they would have left,
// and whatever sets blending itself (a blend state, a state reset, text)
// ends it, the GL's blending then being what such a mode starts from.
namespace InheritedBlend {
// A drawing mode has ended: (ADD; ONE, ZERO).
void recordDrawingModeEnd();
// Something blended with these factors, or this equation, and would have
// left them behind; what it did not set stays as recorded before.
void recordFactors(unsigned source, unsigned destination);
void recordEquation(unsigned equation);
// Blending was set by other means.
void forget();
// Sets what is recorded; what is not recorded stays as the GL has it.
void apply();
} // namespace InheritedBlend

// Viewport and scissor box.
class ViewportScope {
public:
    ViewportScope();
    ~ViewportScope();
    ViewportScope(const ViewportScope&) = delete;
    ViewportScope& operator=(const ViewportScope&) = delete;

    // The viewport found: x, y, width, height.
    const int* viewport() const { return viewport_; }

private:
    int viewport_[4] = {0, 0, 0, 0};
    int scissor_[4] = {0, 0, 0, 0};
};

// An orthographic drawing space: the projection is pushed and replaced by
// glOrtho(left, right, bottom, top, nearZ, farZ), the modelview pushed and
// reset to identity, and the matrix mode is the modelview inside. Both
// matrices and the matrix mode found are put back.
class OrthoScope {
public:
    OrthoScope(double left, double right, double bottom, double top, double nearZ, double farZ);
    ~OrthoScope();
    OrthoScope(const OrthoScope&) = delete;
    OrthoScope& operator=(const OrthoScope&) = delete;

private:
    int matrixMode_ = 0;
};

// Which ARB vertex and fragment programs are bound, enabled or not. The
// renderer binds and unbinds GPU programs; unbinding an ARB program only
// disables its target, and this puts back the binding it leaves behind.
class ARBProgramBindingScope {
public:
    ARBProgramBindingScope();
    ~ARBProgramBindingScope();
    ARBProgramBindingScope(const ARBProgramBindingScope&) = delete;
    ARBProgramBindingScope& operator=(const ARBProgramBindingScope&) = delete;

private:
    int vertexProgram_ = 0;
    int fragmentProgram_ = 0;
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

} // namespace Rend
