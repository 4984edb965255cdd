// zorvo-dump: inspect a show package.
//
//   zorvo-dump PACKAGE --list     one line per resource: index, class, name, bytes
#include "core/CoreClasses.h"
#include "core/QXCFormat.h"
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {

void usage(FILE* to)
{
    std::fprintf(to,
                 "usage: zorvo-dump PACKAGE --list\n"
                 "  --list   print index, class, name and byte size of every resource\n");
}

int listPackage(const std::string& path)
{
    Ref<Core::QXCFormat> format(new Core::QXCFormat);
    format->setDataOnly(true);
    format->load(path);
    int index = 0;
    for (const Core::QXCFormat::Entry& entry : format->entries()) {
        std::printf("%d\t%s\t%s\t%zu\n", index++, CreatorRegistry::instance().nameOf(*entry.resource).c_str(),
                    entry.resource->name().c_str(), entry.resource->dataSize());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string package;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--list") {
            list = true;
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
    if (package.empty() || !list) {
        usage(stderr);
        return 1;
    }

    try {
        Core::registerCoreClasses();
        return listPackage(package);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zorvo-dump: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "zorvo-dump: unknown error\n");
    }
    return 1;
}
