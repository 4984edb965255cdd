// zorvo-dump: inspect a show package.
//
//   zorvo-dump PACKAGE --list
//       one line per resource: index, class, name, size of its byte block
//   zorvo-dump PACKAGE --sample PATH:VARIABLE --from A --to B --step S
//       CSV lines "time,value..." of one variable of one node of the track
//       (with --plot FILE.png|.svg: a picture of the curve instead)
//   zorvo-dump PACKAGE --json DIR
//       DIR/show.json and the resources' byte blocks as files beside it
//   zorvo-dump PACKAGE --meshes
//       one line per mesh: name, vertices, faces, parts, flags, bounds
//   zorvo-dump PACKAGE --check
//       one line per name the show refers to that the package does not hold,
//       and per effect whose work a bound of the player would cut short
//   zorvo-dump --classes | --describe CLASS | --reference
//       the registered classes by family, one class's fields and variables,
//       or the whole reference in Markdown (docs/reference.md)
#include "tools/JsonFields.h"
#include "core/QXCFormat.h"
#include "efx/TrackResource.h"
#include "efx/AllClasses.h"
#include "sg/MeshResource.h"
#include "tools/ClassReference.h"
#include "tools/CurvePlot.h"
#include "tools/PackageCheck.h"
#include "tools/TrackSampler.h"
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

// Prints the full help: to stdout for --help, or to stderr after a bad command line, with main
// choosing the exit status.
void usage(FILE* to)
{
    std::fprintf(to,
                 "usage: zorvo-dump PACKAGE --list\n"
                 "       zorvo-dump PACKAGE --sample PATH:VARIABLE [--from A] [--to B] [--step S] [--plot FILE]\n"
                 "       zorvo-dump PACKAGE --json DIR\n"
                 "       zorvo-dump PACKAGE --meshes\n"
                 "       zorvo-dump PACKAGE --check\n"
                 "       zorvo-dump --classes | --describe CLASS | --reference\n"
                 "  --list     print index, class, name and byte size of every resource\n"
                 "  --sample   print CSV lines time,value... of a variable of a node of the track;\n"
                 "             PATH names nodes below the track's root by name, joined by '/'\n"
                 "             (empty for the root itself: --sample :BPM); times in seconds,\n"
                 "             from A (default 0) to B (default the track's end) every S (default 0.1)\n"
                 "  --plot     with --sample: draw the curve into FILE (.png or .svg) instead of\n"
                 "             printing it: one line per component, envelope keys as dots, and\n"
                 "             the spectrum band a component follows named in the legend\n"
                 "  --json     write DIR/show.json and the resources' byte blocks beside it\n"
                 "  --meshes   load every mesh resource and print, tab-separated: name, vertices,\n"
                 "             faces, parts, flags, bounds centre \"x y z\" and radius; a mesh that\n"
                 "             does not load shows '-' in place of the numbers, the reason on\n"
                 "             standard error, and the exit status is 1\n"
                 "  --check    print each name the show refers to (texture, font, mesh, camera,\n"
                 "             ...) that the package does not hold, with who refers to it and\n"
                 "             where, and the warnings of zorvo-pack: effects whose work a\n"
                 "             bound of the player would cut short, pictures that make no\n"
                 "             image, mesh parts without a shader, partly keyed vector\n"
                 "             envelopes, SEL expressions that read otherwise than they\n"
                 "             look; the exit status is 1 when any name is missing\n"
                 "  --classes  print every registered class by family: the family, a tab, the\n"
                 "             classes separated by spaces\n"
                 "  --describe print the JSON fields of CLASS (name, type, default) and its\n"
                 "             declared variables (name, kind, default, flags, description),\n"
                 "             the space its positions are in and the drawing modes\n"
                 "  --reference print the class reference in Markdown (docs/reference.md)\n");
}

// Reads every object as data: nothing is decoded, registered or drawn.
Ref<Core::QXCFormat> loadPackage(const std::string& path)
{
    Ref<Core::QXCFormat> format(new Core::QXCFormat);
    // Must come before load, because load is what reads the objects; set afterwards, it could no
    // longer affect how they were read.
    format->setDataOnly(true);
    format->load(path);
    return format;
}

int listPackage(const std::string& path)
{
    Ref<Core::QXCFormat> format = loadPackage(path);
    int index = 0;
    for (const Core::QXCFormat::Entry& entry : format->entries()) {
        // One tab-separated line per entry, indexed from 0 in package order. The class name comes
        // from the registry, which main fills with registerAllClasses before any mode runs.
        std::printf("%d\t%s\t%s\t%zu\n", index++, CreatorRegistry::instance().nameOf(*entry.resource).c_str(),
                    entry.resource->name().c_str(), entry.resource->dataSize());
    }
    return 0;
}

// Loads each mesh resource the way the player does (no GL: buffer objects
// wait for the first draw) and prints one line per mesh in load order, the
// MeshRegistry's order. A mesh that does not load is listed with '-'.
int listMeshes(const std::string& path)
{
    Ref<Core::QXCFormat> format = loadPackage(path);
    int status = 0;
    for (const Core::QXCFormat::Entry& entry : format->entries()) {
        auto* resource = dynamic_cast<SG::MeshResource*>(entry.resource.get());
        if (!resource)
            continue;
        const std::string& name = resource->name();
        std::string why;
        Ref<SG::Mesh> mesh;
        // Both failure forms end up in why: loadMesh may return null and fill why itself, or it
        // may throw, in which case the exception text becomes the reason.
        try {
            mesh = resource->loadMesh(&why);
        } catch (const std::exception& error) {
            why = error.what();
        }
        if (!mesh) {
            std::printf("%s\t-\t-\t-\t-\t-\t-\n", name.c_str());
            std::fprintf(stderr, "zorvo-dump: %s: %s\n", name.c_str(), why.c_str());
            // One failed mesh makes the exit status 1, but the remaining meshes are still listed.
            status = 1;
            continue;
        }
        const Vis::BoundingSphere& bounds = mesh->bounds();
        // Columns: name, vertex count, face count, part count, flags as an unsigned number, the
        // bounding sphere's centre as three space-separated numbers, and its radius.
        std::printf("%s\t%zu\t%zu\t%zu\t%u\t%g %g %g\t%g\n", name.c_str(), mesh->vertices().size(),
                    mesh->faces().size(), mesh->parts().size(), unsigned(mesh->flags()), bounds.centre.x,
                    bounds.centre.y, bounds.centre.z, bounds.radius);
    }
    std::fflush(stdout);
    return status;
}

int checkPackage(const std::string& path)
{
    Ref<Core::QXCFormat> format = loadPackage(path);
    // The exit status is whatever printCheck returns for the check of the data-only package.
    return printCheck(PackageCheck(*format), stdout);
}

int dumpJson(const std::string& path, const std::string& directory)
{
    Ref<Core::QXCFormat> format = loadPackage(path);
    const std::string showName = "show.json";
    Core::DirectorySink sink(directory, {showName});
    // The fields are converted first, with byte blocks going through the sink into the directory.
    // If that conversion throws, show.json is neither removed nor written.
    const Core::Json show = Core::JsonWriter(&sink).writeFields(*format);

    const std::filesystem::path showPath = std::filesystem::path(directory) / showName;
    std::error_code ignored;
    // Any earlier show.json is removed first, and an error from the removal is ignored. A failure
    // to open or write the new file shows in the stream check below.
    std::filesystem::remove(showPath, ignored);
    std::ofstream out(showPath, std::ios::binary);
    out << Core::jsonText(show);
    if (!out)
        throw std::runtime_error("cannot write " + showPath.string());
    return 0;
}

bool parseSeconds(const char* text, float& value)
{
    char* end = nullptr;
    // Accepts the whole argument or nothing: "2.5" parses, but "2.5s" and "" do not. strtof also
    // accepts "inf" and "nan", which sampleCount refuses later.
    const float parsed = std::strtof(text, &end);
    if (end == text || *end != '\0')
        return false;
    value = parsed;
    return true;
}

// The parsed command line. A non-empty describeClass stands for --describe. hasTo records whether
// --to was given, because otherwise samplePackage sets request.to to the track's end.
struct Options {
    std::string package;
    bool list = false;
    bool sample = false;
    bool json = false;
    bool meshes = false;
    bool check = false;
    bool classes = false;
    bool reference = false;
    std::string describeClass;
    std::string jsonDirectory;
    std::string plotPath;
    bool hasTo = false;
    SampleRequest request;
};

// Fills options; on a mistake says why and returns false.
bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that takes a value matches only when another argument follows. A trailing
        // "--json" therefore falls through to the unknown-option error below.
        const bool hasValue = i + 1 < argc;
        if (arg == "--list") {
            options.list = true;
        } else if (arg == "--meshes") {
            options.meshes = true;
        } else if (arg == "--check") {
            options.check = true;
        } else if (arg == "--classes") {
            options.classes = true;
        } else if (arg == "--reference") {
            options.reference = true;
        } else if (arg == "--describe" && hasValue) {
            options.describeClass = argv[++i];
        } else if (arg == "--sample" && hasValue) {
            options.sample = true;
            // The last ':' splits the target, so "a/b:Color" gives the path "a/b" and the variable
            // "Color". ":BPM" names the root, and a trailing colon is refused.
            if (!parseSampleTarget(argv[++i], options.request)) {
                std::fprintf(stderr, "zorvo-dump: --sample needs PATH:VARIABLE\n");
                return false;
            }
        } else if (arg == "--plot" && hasValue) {
            options.plotPath = argv[++i];
        } else if (arg == "--json" && hasValue) {
            options.json = true;
            options.jsonDirectory = argv[++i];
        } else if ((arg == "--from" || arg == "--to" || arg == "--step") && hasValue) {
            // Picks the request field the number is stored in; when an option is repeated, its
            // last value is kept.
            float& target = arg == "--from" ? options.request.from
                            : arg == "--to" ? options.request.to : options.request.step;
            options.hasTo |= arg == "--to";
            if (!parseSeconds(argv[++i], target)) {
                std::fprintf(stderr, "zorvo-dump: %s needs a number of seconds\n", arg.c_str());
                return false;
            }
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "zorvo-dump: unknown option or missing value: %s\n", arg.c_str());
            return false;
        } else if (options.package.empty()) {
            options.package = arg;
        } else {
            std::fprintf(stderr, "zorvo-dump: more than one package given\n");
            return false;
        }
    }
    // The reference modes stand alone: exactly one of them, with no package and no action.
    const int references = int(options.classes) + int(options.reference) + int(!options.describeClass.empty());
    if (references > 0) {
        if (references > 1 || !options.package.empty() ||
            int(options.list) + int(options.sample) + int(options.json) + int(options.meshes) + int(options.check)) {
            std::fprintf(stderr, "zorvo-dump: --classes, --describe and --reference take no package and go alone\n");
            return false;
        }
        return true;
    }
    // Otherwise exactly one action is required, and it must come with a package; this is what lets
    // main fall through to samplePackage.
    if (options.package.empty() ||
        int(options.list) + int(options.sample) + int(options.json) + int(options.meshes) + int(options.check) != 1) {
        std::fprintf(stderr, "zorvo-dump: give a package and one of --list, --sample, --json, --meshes or --check\n");
        return false;
    }
    // --plot without --sample is refused rather than ignored.
    if (!options.plotPath.empty() && !options.sample) {
        std::fprintf(stderr, "zorvo-dump: --plot goes with --sample\n");
        return false;
    }
    return true;
}

int samplePackage(Options& options)
{
    if (!options.plotPath.empty())
        CurvePlot::formatFor(options.plotPath); // a wrong name fails before the package is read
    Ref<Core::QXCFormat> format = loadPackage(options.package);
    // With no --to, sampling ends at the track's endTime: endTime 16 with the default step 0.1
    // gives 161 lines, from 0 to 16. Without a track resource, or with one that holds no track,
    // the end is 0, so from 0 there is a single sample.
    if (!options.hasTo) {
        if (Ref<EFX::TrackResource> track = refCast<EFX::TrackResource>(format->find("track.efx")))
            options.request.to = track->track ? track->track->endTime : 0.0f;
    }
    // With --plot, the curve goes only to the picture file and no CSV is printed.
    if (!options.plotPath.empty())
        CurvePlot::write(sampleCurve(*format, options.request), options.plotPath);
    else
        sampleVariable(*format, options.request, std::cout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // --help or -h anywhere takes effect before parsing, so even an otherwise wrong command line
    // prints the help with status 0.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            usage(stdout);
            return 0;
        }
    }
    Options options;
    if (!parseOptions(argc, argv, options)) {
        usage(stderr);
        return 1;
    }
    try {
        // Registration happens before every mode, inside the try, because reading packages and
        // describing classes both go through the registry.
        registerAllClasses();
        if (options.classes) {
            ClassReference::printClasses(std::cout);
            return 0;
        }
        if (options.reference) {
            std::cout << ClassReference::referenceMarkdown();
            return 0;
        }
        if (!options.describeClass.empty()) {
            ClassReference::printClass(ClassReference::describe(options.describeClass), std::cout);
            return 0;
        }
        // parseOptions has made sure exactly one action is set, so reaching samplePackage means
        // --sample was given.
        if (options.list)
            return listPackage(options.package);
        if (options.json)
            return dumpJson(options.package, options.jsonDirectory);
        if (options.meshes)
            return listMeshes(options.package);
        if (options.check)
            return checkPackage(options.package);
        return samplePackage(options);
    } catch (const std::exception& error) {
        // Errors from any mode, such as a missing node or variable in the sampler, or an
        // unwritable show.json, are printed with the program's prefix.
        std::fprintf(stderr, "zorvo-dump: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "zorvo-dump: unknown error\n");
    }
    // Reached only after a caught exception.
    return 1;
}
