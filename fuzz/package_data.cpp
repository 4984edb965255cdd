// The plain package reader in data mode, as zorvo-dump reads a package:
// every registered class's body walked without decoding or GL.
#include "core/QXCFormat.h"
#include "efx/AllClasses.h"
#include <cstdint>
#include <sstream>
#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    registerAllClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    Ref<Core::QXCFormat> package(new Core::QXCFormat);
    package->setDataOnly(true);
    try {
        package->read(in);
        // What was read must write back: the tools convert what they read.
        std::ostringstream out;
        package->write(out);
    } catch (const std::exception&) {
    }
    return 0;
}
