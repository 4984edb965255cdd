/*
 * Lists every environment setting under its stored name, in the order the header declares them,
 * for a visitor that both reads and writes. The same single visit serves both directions, so
 * writing and reading a body see the same sequence of fields.
 */
#include "rend/TextureEnv.h"

namespace Rend {

void TextureEnv::fields(Core::FieldVisitor& v)
{
    v.i32("mode", mode);
    // The wrap modes are one set of bit flags rather than one value per axis, built with
    // TextureEnv::wrapBit; the default 0x18 has the repeat bits of S and T.
    v.u16("wrap", wrap);
    v.i32("texGen", texGen);
    v.floats("planeS", planeS, 4);
    v.floats("planeT", planeT, 4);
    v.floats("planeR", planeR, 4);
    v.floats("planeQ", planeQ, 4);
    v.floats("reservedColor", reservedColor, 4);
    v.floats("color", color, 4);
    v.i32("combineRGB", combineRGB);
    v.i32("combineAlpha", combineAlpha);
    v.i32("source0RGB", source0RGB);
    v.i32("source0Alpha", source0Alpha);
    v.i32("source1RGB", source1RGB);
    v.i32("source1Alpha", source1Alpha);
    v.i32("source2RGB", source2RGB);
    v.i32("source2Alpha", source2Alpha);
    v.i32("operand0RGB", operand0RGB);
    v.i32("operand0Alpha", operand0Alpha);
    v.i32("operand1RGB", operand1RGB);
    v.i32("operand1Alpha", operand1Alpha);
    v.i32("operand2RGB", operand2RGB);
    v.i32("operand2Alpha", operand2Alpha);
    v.i32("rgbScale", rgbScale);
    v.i32("reserved", reserved);
}

} // namespace Rend
