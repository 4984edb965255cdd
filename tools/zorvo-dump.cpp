// zorvo-dump: inspect a show package.
//
//   zorvo-dump PACKAGE --list       one line per resource: index, class, name, bytes
//   zorvo-dump PACKAGE --json DIR   DIR/show.json and the byte blocks as files beside it
#include "core/CreatorRegistry.h"
#include "core/JsonFields.h"
#include "core/QXCFormat.h"
#include "player/AllClasses.h"
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Help goes to standard output for --help or -h, and to standard error after a bad command line.
void usage(FILE* to)
{
    std::fprintf(to,
                 "usage: zorvo-dump PACKAGE --list\n"
                 "       zorvo-dump PACKAGE --json DIR\n"
                 "  --list       print index, class, name and byte size of every resource\n"
                 "  --json DIR   write DIR/show.json and the resources' byte blocks beside it\n");
}

// Reads the package as plain data: nothing is decoded, registered or sent to the GL.
Ref<Core::QXCFormat> loadPackage(const std::string& path)
{
    Ref<Core::QXCFormat> format(new Core::QXCFormat);
    format->setDataOnly(true);
    format->load(path);
    return format;
}

int listPackage(const std::string& path)
{
    Ref<Core::QXCFormat> format = loadPackage(path);
    // Entries are numbered from 0 in the order format->entries() returns them.
    int index = 0;
    for (const Core::QXCFormat::Entry& entry : format->entries()) {
        // Prints one tab-separated line per entry: index, the class name the registry gives for
        // the resource, the resource name, and its data size in bytes.
        std::printf("%d\t%s\t%s\t%zu\n", index++, CreatorRegistry::instance().nameOf(*entry.resource).c_str(),
                    entry.resource->name().c_str(), entry.resource->dataSize());
    }
    return 0;
}

int dumpJson(const std::string& path, const std::string& directory)
{
    Ref<Core::QXCFormat> format = loadPackage(path);
    const std::string showName = "show.json";
    Core::DirectorySink sink(directory, {showName});
    // writeFields builds the JSON for the whole package and hands its byte blocks to the sink,
    // which places them in directory.
    Core::Json show = Core::JsonWriter(&sink).writeFields(*format);

    const std::filesystem::path showPath = std::filesystem::path(directory) / showName;
    std::error_code ignored;
    // Any existing show.json is removed first, and errors from the removal, such as the file not
    // existing, are ignored.
    std::filesystem::remove(showPath, ignored);
    std::ofstream out(showPath, std::ios::binary);
    out << Core::jsonText(show);
    // The stream is checked only after writing, so a failure to open or to write both throw, and
    // main exits 1.
    if (!out)
        throw std::runtime_error("cannot write " + showPath.string());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string package;
    std::string jsonDirectory;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--list") {
            list = true;
        } else if (arg == "--json") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "zorvo-dump: --json needs a directory\n");
                return 1;
            }
            jsonDirectory = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "zorvo-dump: unknown option %s\n", arg.c_str());
            usage(stderr);
            return 1;
        } else if (package.empty()) {
            package = arg;
        } else {
            std::fprintf(stderr, "zorvo-dump: more than one package given\n");
            return 1;
        }
    }
    // Exactly one mode is required. --list alone or --json DIR alone passes; with both, list is
    // true and the directory is non-empty, so true == true fails, and with neither, false == false
    // fails.
    if (package.empty() || list == !jsonDirectory.empty()) {
        usage(stderr);
        return 1;
    }

    try {
        // Classes are registered before loading, because listPackage asks CreatorRegistry for each
        // resource's class name.
        registerAllClasses();
        return list ? listPackage(package) : dumpJson(package, jsonDirectory);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zorvo-dump: %s\n", error.what());
    } catch (...) {
        // Anything not derived from std::exception is still caught, so the tool prints a message
        // and exits 1.
        std::fprintf(stderr, "zorvo-dump: unknown error\n");
    }
    return 1;
}
