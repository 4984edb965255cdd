// zorvo-pack's reader: a JSON show filled into a package and written, as
// the tool packs it. Files named in the text are looked up in an empty
// folder of this process, so only the text itself is under test.
#include "core/QXCFormat.h"
#include "efx/AllClasses.h"
#include "tools/JsonFields.h"
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace {
std::string emptyFolder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    registerAllClasses();
    emptyFolder = (std::filesystem::temp_directory_path() / ("zorvo-fuzz-json-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(emptyFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Core::Json show = Core::Json::parse(data, data + size, nullptr, false);
    if (show.is_discarded())
        return 0;
    Ref<Core::QXCFormat> package(new Core::QXCFormat);
    try {
        Core::JsonReader reader(emptyFolder);
        reader.readFields(show, *package);
        std::ostringstream bytes;
        package->write(bytes);
    } catch (const std::exception&) {
    }
    return 0;
}
