// zorvo-mesh: converts a model from a modeller (glTF, OBJ, PLY, FBX, ...)
// into the engine's ".msh" mesh file.
//
//   zorvo-mesh IN -o OUT.msh [--scale F] [--flip-uv] [--merge]
#include "sg/MshFile.h"
#include "tools/MeshImport.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

namespace {

// Writes the help text to the given stream; main sends it to standard output when --help or -h
// appears anywhere on the command line.
void usage(FILE* to)
{
    std::fprintf(to,
                 "usage: zorvo-mesh IN -o OUT.msh [--scale F] [--flip-uv] [--merge]\n"
                 "  Converts a model (glTF 2.0, OBJ, PLY, FBX, Collada, 3DS, STL and the other\n"
                 "  formats Assimp reads) into the engine's mesh file: positions, normals\n"
                 "  (computed where the file has none; edges sharper than 80 degrees stay hard),\n"
                 "  the first set of texture coordinates and one part per material, named after\n"
                 "  the material: the show's renderer.rend gives each part its shader by that\n"
                 "  name. Node transforms are applied; a mesh placed twice is written twice.\n"
                 "  What the file holds beyond that (more UV sets, vertex colours, bones,\n"
                 "  morph targets, animations, lines and points, cameras, lights, embedded\n"
                 "  textures) is left out and listed.\n"
                 "  -o OUT      the mesh file to write\n"
                 "  --scale F   multiply every position by F (> 0), e.g. 0.01 for centimetres\n"
                 "  --flip-uv   turn textures upside down, for files whose textures come out\n"
                 "              flipped (v = 0 is taken as the bottom of the picture)\n"
                 "  --merge     put every triangle in one part, named after the first material:\n"
                 "              one shader and one draw call for the whole model, for models\n"
                 "              that the show draws with a single shader\n");
}

// Filled by parseArguments: input and output must both end up non-empty, and options keeps
// MeshImport::Options' own defaults unless a flag changes them.
struct Arguments {
    std::string input;
    std::string output;
    MeshImport::Options options;
};

// Accepts only a whole string that strtof reads as a finite number above zero, e.g. "0.01"; "",
// "2x", "inf", "nan", "0" and "-1" are refused and value is left as it was.
bool parsePositive(const char* text, float& value)
{
    char* end = nullptr;
    const float parsed = std::strtof(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(parsed) || !(parsed > 0))
        return false;
    value = parsed;
    return true;
}

// Fills arguments; on a mistake prints one line saying why and returns false.
bool parseArguments(int argc, char** argv, Arguments& arguments)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A flag that takes a value is recognised only when another argument follows it, so a
        // trailing "-o" or "--scale" falls through to the unknown-option branch below.
        const bool hasValue = i + 1 < argc;
        if (arg == "-o" && hasValue) {
            arguments.output = argv[++i];
        } else if (arg == "--scale" && hasValue) {
            // The number is parsed straight into options.scale; i has already been advanced, so
            // argv[i] in the message is the rejected text.
            if (!parsePositive(argv[++i], arguments.options.scale)) {
                std::fprintf(stderr, "zorvo-mesh: --scale needs a positive number, not \"%s\"\n", argv[i]);
                return false;
            }
        } else if (arg == "--flip-uv") {
            arguments.options.flipUV = true;
        } else if (arg == "--merge") {
            arguments.options.merge = true;
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "zorvo-mesh: unknown option or missing value: %s (see --help)\n", arg.c_str());
            return false;
        } else if (arguments.input.empty()) {
            arguments.input = arg;
        } else {
            std::fprintf(stderr, "zorvo-mesh: more than one input given: %s\n", arg.c_str());
            return false;
        }
    }
    if (arguments.input.empty() || arguments.output.empty()) {
        std::fprintf(stderr, "zorvo-mesh: give a model file and -o OUT.msh (see --help)\n");
        return false;
    }
    return true;
}

// Creates or truncates the file. The stream state is checked once, after the write, so a failure
// to open shows up there too and throws runtime_error, which main reports.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace

int main(int argc, char** argv)
{
    // Help is looked for before anything is parsed, so it wins over mistakes elsewhere:
    // "zorvo-mesh --scale x -h" prints the help and exits 0.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            usage(stdout);
            return 0;
        }
    }
    Arguments arguments;
    // parseArguments has already printed the reason.
    if (!parseArguments(argc, argv, arguments))
        return 1;
    try {
        // Failures in importing or writing throw and end in the catch below with exit status 1.
        const MeshImport::Result result = MeshImport::importFile(arguments.input, arguments.options);
        writeFile(arguments.output, SG::MshFile::write(*result.mesh));
        // Prints one summary line, adding a count of computed normals only when it is above zero,
        // e.g. "; normals computed for 1 mesh" or "for 3 meshes", then a second line naming what
        // was dropped.
        std::printf("zorvo-mesh: wrote %s: %s", arguments.output.c_str(),
                    MeshImport::describeMesh(*result.mesh).c_str());
        if (result.meshesWithComputedNormals > 0)
            std::printf("; normals computed for %u mesh%s", result.meshesWithComputedNormals,
                        result.meshesWithComputedNormals == 1 ? "" : "es");
        std::printf("\nzorvo-mesh: dropped %s\n", MeshImport::describeDropped(result.dropped).c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zorvo-mesh: %s\n", error.what());
    }
    return 1;
}
