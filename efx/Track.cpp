/*
 * Constructors only: Track declares a constant BPM variable defaulting to 60, and Sequence sets
 * its name.
 */
#include "efx/Track.h"
#include "anim/DeclareVariable.h"

namespace EFX {

Track::Track()
{
    bPMVar_ = Core::declareVariable<Core::IntegerVariable>(*this, "BPM", "Beats per minute", 60, Core::kConstant);
}

Sequence::Sequence()
{
    setName("Sequence");
}

} // namespace EFX
