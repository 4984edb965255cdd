/*
 * Tests zorvo-dump --meshes, which lists each mesh resource of a package with its figures.
 * packageOf writes a package holding one plain resource followed by one MeshResource per MeshFile,
 * each with its bytes and its Flags property set. The test expects meshes in package order, dashes
 * in every column for a mesh that cannot be read, an error line for each such mesh, and status 1
 * when any fails; a package of good meshes gives status 0.
 */
#include "RunTool.h"
#include "TestFiles.h"
#include "core/Property.h"
#include "core/QXCFormat.h"
#include "efx/AllClasses.h"
#include "sg/LightWaveWriter.h"
#include "sg/MeshGeometry.h"
#include "sg/MeshResource.h"
#include "sg/MshFile.h"
#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

using TestFiles::runTool;
using TestFiles::shellQuote;

namespace {

// One mesh resource to put in a package: its name, raw file bytes and the value stored in its
// Flags property.
struct MeshFile {
    std::string name;
    std::vector<uint8_t> bytes;
    int32_t flags;
};

std::string packageOf(const std::vector<MeshFile>& files)
{
    CreatorRegistry::destroyInstance();
    registerAllClasses();
    Ref<Core::QXCFormat> format(new Core::QXCFormat);
    // A non-mesh resource comes first, and it does not appear in the --meshes output.
    Ref<Core::Resource> other(new Core::Resource);
    other->setName("notes.txt");
    format->add(other);
    for (const MeshFile& file : files) {
        Ref<SG::MeshResource> resource(new SG::MeshResource);
        resource->setName(file.name);
        resource->setData(file.bytes);
        // dynamic_cast to a reference throws std::bad_cast if "Flags" is not an IntegerProperty.
        dynamic_cast<Core::IntegerProperty&>(*resource->find("Flags")).value = file.flags;
        format->add(resource);
    }
    std::ostringstream out;
    format->write(out);
    CreatorRegistry::destroyInstance();
    return out.str();
}

// The expected last column: 0.51 times the given diagonal, printed with %g as the tool's text is
// compared exactly.
std::string radius(float diagonal)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", 0.51f * diagonal);
    return text;
}

} // namespace

TEST(DumpMeshes, ListsEveryMeshWithItsFiguresInLoadOrder)
{
    TestFiles::TempDir dir;
    const std::vector<uint8_t> box = SG::MshFile::write(*SG::meshFromGeometry(SG::makeBox({1, 1, 1}), "box"));
    // The same box file cut to 100 bytes, which the tool reports as a vertex count larger than the
    // file.
    std::vector<uint8_t> cut = box;
    cut.resize(100);
    const std::string package = packageOf({
        {"box.msh", box, 11},
        {"tall.lwo", SG::writeLightWave(SG::makeBox({2, 4, 6})), 27},
        {"cut.msh", cut, 11},
        {"grid.lwo", SG::writeLightWave(SG::makeGrid(4, 2, 4, 2)), 17},
        {"thing.obj", box, 11},
    });
    TestFiles::writeGzipFile(dir.file("show.qxz"), package);

    auto result = runTool("zorvo-dump", shellQuote(dir.file("show.qxz")) + " --meshes");
    EXPECT_EQ(result.status, 1);
    // box has diagonal √3 and tall, 2 × 4 × 6, has √(4 + 16 + 36) = √56; the failed meshes keep
    // their place in the order.
    EXPECT_EQ(result.out, "box.msh\t24\t12\t1\t11\t0 0 0\t" + radius(std::sqrt(3.0f)) + "\n" +
                              "tall.lwo\t24\t12\t1\t11\t0 0 0\t" + radius(std::sqrt(56.0f)) + "\n" +
                              "cut.msh\t-\t-\t-\t-\t-\t-\n" +
                              "grid.lwo\t15\t16\t1\t17\t0 0 0\t" + radius(std::sqrt(20.0f)) + "\n" +
                              "thing.obj\t-\t-\t-\t-\t-\t-\n");
    EXPECT_EQ(result.err, "zorvo-dump: cut.msh: vertex count larger than the file\n"
                          "zorvo-dump: thing.obj: unsupported mesh type: thing.obj\n");

    // With flags 9 the fourth column reads 9, and a package without a failing mesh exits with
    // status 0.
    const std::string clean = packageOf({{"box.msh", box, 9}});
    TestFiles::writeFile(dir.file("clean.qxc"), clean);
    auto ok = runTool("zorvo-dump", shellQuote(dir.file("clean.qxc")) + " --meshes");
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.out, "box.msh\t24\t12\t1\t9\t0 0 0\t" + radius(std::sqrt(3.0f)) + "\n");
}
