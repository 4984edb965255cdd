/*
 * Fills the process-wide creator registry with the Math classes that can be created by name,
 * pairing each class with the creator its header declares.
 */
#include "math/MathClasses.h"
#include "math/Envelope.h"
#include "math/FFTFunction.h"
#include "math/PeriodicFunctions.h"
#include "math/RandomFunction.h"

namespace Math {

void registerMathClasses()
{
    CreatorRegistry& registry = CreatorRegistry::instance();
    // The names given here are bare, without the "Math::" prefix that the envelope classes carry
    // in kTypeName. The four envelope types come first, then the functions.
    registry.registerClass<Envelope, EnvelopeCreator>("Envelope");
    registry.registerClass<Vector2Envelope, Vector2EnvelopeCreator>("Vector2Envelope");
    registry.registerClass<Vector3Envelope, Vector3EnvelopeCreator>("Vector3Envelope");
    registry.registerClass<Vector4Envelope, Vector4EnvelopeCreator>("Vector4Envelope");
    registry.registerClass<RandomFunction, RandomFunctionCreator>("RandomFunction");
    registry.registerClass<SinusFunction, SinusFunctionCreator>("SinusFunction");
    registry.registerClass<SawToothFunction, SawToothFunctionCreator>("SawToothFunction");
    registry.registerClass<InvSawToothFunction, InvSawToothFunctionCreator>("InvSawToothFunction");
    registry.registerClass<TriangleFunction, TriangleFunctionCreator>("TriangleFunction");
    registry.registerClass<QuadFunction, QuadFunctionCreator>("QuadFunction");
    registry.registerClass<FFTFunction, FFTFunctionCreator>("FFTFunction");
}

} // namespace Math
