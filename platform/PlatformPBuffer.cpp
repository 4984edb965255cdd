#include "platform/PBufferFBO.h"

namespace Rend {

// The off-screen buffers of this platform: framebuffer objects.
Ref<PBuffer> createPlatformPBuffer() { return Ref<PBuffer>(new PBufferFBO); }

} // namespace Rend
