/*
 * Holds the single installed factory; creation returns null until setPBufferFactory installs one.
 */
#include "rend/PBuffer.h"

namespace Rend {

namespace {
PBufferFactory installedFactory = nullptr;
}

void setPBufferFactory(PBufferFactory factory) { installedFactory = factory; }

Ref<PBuffer> createPlatformPBuffer() { return installedFactory ? installedFactory() : Ref<PBuffer>(); }

} // namespace Rend
