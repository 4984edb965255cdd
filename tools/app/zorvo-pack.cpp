// zorvo-pack: build a show package from its JSON text form.
//
//   zorvo-pack show.json -o OUT.qxc    plain package
//   zorvo-pack show.json -o OUT.qxz    gzip package (any output name containing ".qxz")
//   zorvo-pack show.json --check       list the names the show refers to that it
//                                      does not hold, and the effects whose work
//                                      a bound would cut short; writes nothing
//
// Every pack runs the same check and warns about each missing name and each
// bound on standard error, but still writes the package: a typo shows before
// the show is played, and a show under construction can still be packed.
//
// Byte blocks ({"file": name}) are read relative to the JSON file's directory
// and must lie inside it, links followed, unless --allow-outside is given: a
// show written by someone else must not pull the packer's own files into a
// package. Only regular files are read, never devices, FIFOs or folders.
#include "tools/PackageCheck.h"
#include "tools/ShowPacker.h"
#include "tools/ShowSchema.h"
#include "core/QXCFormat.h"
#include "efx/AllClasses.h"
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <zlib.h>

namespace {

void usage(FILE* to)
{
    std::fprintf(to,
                 "usage: zorvo-pack SHOW.json -o OUT.qxc|OUT.qxz [--allow-outside]\n"
                 "       zorvo-pack SHOW.json --check [--allow-outside]\n"
                 "       zorvo-pack --schema\n"
                 "  builds a package from its JSON form; an output name containing\n"
                 "  \".qxz\" is written gzip-compressed. Names the show refers to that\n"
                 "  it does not hold (textures, fonts, meshes, ...) are warned about\n"
                 "  on standard error, and so are effects whose work a bound of the\n"
                 "  player would cut short, pictures that make no image, mesh parts\n"
                 "  whose surface names no shader of renderer.rend, vector envelopes\n"
                 "  keyed on some components only and SEL expressions that read\n"
                 "  otherwise than they look; the package is written all the same\n"
                 "  --check    only lists those names and warnings, one per line, and\n"
                 "             writes nothing; the exit status is 1 when any name is\n"
                 "             missing (warnings do not change it)\n"
                 "  files named in the show must lie inside SHOW.json's folder (links\n"
                 "  followed); --allow-outside lets them come from anywhere. Only\n"
                 "  regular files are read.\n"
                 "  --schema   prints the JSON Schema of show files (draft 2020-12), for\n"
                 "             an editor; a show may name it under a top-level \"$schema\"\n");
}

void writePackage(const std::string& bytes, const std::string& path)
{
    if (Core::isCompressedPackageName(path)) {
        gzFile file = gzopen(path.c_str(), "wb9");
        if (!file)
            throw std::runtime_error("cannot write " + path);
        const bool written = bytes.empty() ||
                             gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size())) == static_cast<int>(bytes.size());
        if (gzclose(file) != Z_OK || !written)
            throw std::runtime_error("cannot write " + path);
        return;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

int check(const std::string& showPath, Core::FileReach reach)
{
    Ref<Core::QXCFormat> format = Core::readShow(showPath, reach);
    return printCheck(PackageCheck(*format), stdout);
}

int pack(const std::string& showPath, const std::string& outPath, Core::FileReach reach)
{
    Ref<Core::QXCFormat> format = Core::readShow(showPath, reach);
    std::ostringstream bytes;
    format->write(bytes);
    writePackage(bytes.str(), outPath);
    const PackageCheck check(*format);
    for (const Reference& reference : check.missing())
        std::fprintf(stderr, "zorvo-pack: warning: %s\n", describeMissing(reference).c_str());
    for (const std::string& limit : check.limits())
        std::fprintf(stderr, "zorvo-pack: warning: %s\n", limit.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string show;
    std::string out;
    bool checkOnly = false;
    Core::FileReach reach = Core::FileReach::InsideBase;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-o") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "zorvo-pack: -o needs a file name\n");
                return 1;
            }
            out = argv[++i];
        } else if (arg == "--schema") {
            registerAllClasses();
            std::fputs(Core::jsonText(showSchema()).c_str(), stdout);
            return 0;
        } else if (arg == "--check") {
            checkOnly = true;
        } else if (arg == "--allow-outside") {
            reach = Core::FileReach::Anywhere;
        } else if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "zorvo-pack: unknown option %s\n", arg.c_str());
            usage(stderr);
            return 1;
        } else if (show.empty()) {
            show = arg;
        } else {
            std::fprintf(stderr, "zorvo-pack: more than one JSON file given\n");
            return 1;
        }
    }
    // --check writes nothing, so it takes no output; a pack needs one.
    if (!show.empty() && out.empty() && !checkOnly) {
        std::fprintf(stderr, "zorvo-pack: no output: give -o OUT.qxc (or OUT.qxz), or --check to write nothing\n");
        return 1;
    }
    if (show.empty() || out.empty() != checkOnly) {
        usage(stderr);
        return 1;
    }

    try {
        registerAllClasses();
        if (checkOnly)
            return check(show, reach);
        return pack(show, out, reach);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zorvo-pack: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "zorvo-pack: unknown error\n");
    }
    return 1;
}
