#include "rend/PBuffer.h"

namespace Rend {

// The off-screen buffers of this platform. None exist yet: render targets
// are not created and drawing meant for them stays on the window.
Ref<PBuffer> createPlatformPBuffer() { return Ref<PBuffer>(); }

} // namespace Rend
