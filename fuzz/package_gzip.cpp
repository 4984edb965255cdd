// The gzip package (".qxz") read in data mode: the gzip stream under the
// same reader. The package opens by file name, so each input goes to a
// scratch file first.
#include "FuzzInput.h"
#include "core/QXCFormat.h"
#include "efx/AllClasses.h"
#include <cstdint>
#include <stdexcept>

namespace {
std::string scratch;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    registerAllClasses();
    scratch = FuzzInput::scratchPath(".qxz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzInput::writeFile(scratch, data, size))
        return 0;
    Ref<Core::QXCFormat> package(new Core::QXCFormat);
    package->setDataOnly(true);
    try {
        package->load(scratch);
    } catch (const std::exception&) {
    }
    std::remove(scratch.c_str());
    return 0;
}
