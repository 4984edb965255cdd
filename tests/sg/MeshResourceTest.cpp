/*
 * Tests a mesh resource: a named object holding raw file bytes and a Flags property. Loading it
 * chooses a reader by the name's extension, registers the resulting mesh, and gives it the flags.
 * The fixture resets the creator, mesh and shader registries around each test. Helpers make a unit
 * box as MSH or LightWave bytes and serialise objects through the creator registry, so tests can
 * read them back as plain data or live.
 */
#include "core/CreatorRegistry.h"
#include "core/Property.h"
#include "efx/AllClasses.h"
#include "rend/Registries.h"
#include "sg/LightWaveWriter.h"
#include "sg/MeshGeometry.h"
#include "sg/MeshRegistry.h"
#include "sg/MeshResource.h"
#include "sg/MshFile.h"
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

using SG::Mesh;
using SG::MeshResource;

namespace {

class MeshResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreatorRegistry::destroyInstance();
        registerAllClasses();
        SG::MeshRegistry::destroyInstance();
        Rend::ShaderRegistry::destroyInstance();
    }
    void TearDown() override
    {
        SG::MeshRegistry::destroyInstance();
        Rend::ShaderRegistry::destroyInstance();
        CreatorRegistry::destroyInstance();
    }
};

Ref<MeshResource> resource(const std::string& name, const std::vector<uint8_t>& file, int32_t flags)
{
    Ref<MeshResource> resource(new MeshResource);
    resource->setName(name);
    resource->setData(file);
    // The reference dynamic_cast throws std::bad_cast if Flags is not an integer property.
    dynamic_cast<Core::IntegerProperty&>(*resource->find("Flags")).value = flags;
    return resource;
}

std::vector<uint8_t> boxMsh()
{
    // Both box helpers describe the same unit box in the two file formats.
    return SG::MshFile::write(*SG::meshFromGeometry(SG::makeBox({1, 1, 1}), "box"));
}

std::vector<uint8_t> boxLwo()
{
    return SG::writeLightWave(SG::makeBox({1, 1, 1}));
}

int32_t flagsProperty(const MeshResource& resource)
{
    return dynamic_cast<const Core::IntegerProperty&>(*resource.find("Flags")).value;
}

std::string bytesOf(Core::Streamable& object)
{
    std::ostringstream out;
    CreatorRegistry::instance().writeObject(out, &object);
    return out.str();
}

} // namespace

TEST_F(MeshResources, TheNameChoosesTheReader)
{
    Ref<MeshResource> fresh(new MeshResource);
    EXPECT_EQ(fresh->writeOrder(), 1000);
    EXPECT_EQ(flagsProperty(*fresh), 0);

    // ".lwo" is looked for before ".msh".
    Ref<Mesh> lightWave = resource("box.lwo.msh", boxLwo(), 9)->loadMesh();
    ASSERT_TRUE(lightWave);
    EXPECT_EQ(lightWave->name(), "box.lwo.msh");
    EXPECT_EQ(lightWave->vertices().size(), 24u);

    std::string error;
    // An unknown extension yields no mesh and fills in the error text.
    EXPECT_FALSE(resource("scene.cmtf3d", boxMsh(), 9)->loadMesh(&error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(resource("box.msh", boxLwo(), 9)->loadMesh(&error)); // wrong magic: no mesh, no error raised

    // ".obj" is reported by throwing, with the name in the message, unlike the other failures.
    try {
        resource("box.obj", boxMsh(), 9)->loadMesh();
        FAIL() << "no error for .obj";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "unsupported mesh type: box.obj");
    }
    // Only the successful load added a mesh; failed loads register nothing.
    ASSERT_EQ(SG::MeshRegistry::instance().meshes().size(), 1u);
    EXPECT_EQ(SG::MeshRegistry::instance().meshes()[0], lightWave);
}

TEST_F(MeshResources, FlagsGoToTheMeshJustRead)
{
    // Deformable and static at once: made static, its flags become 11.
    Ref<MeshResource> first = resource("a.msh", boxMsh(), 27);
    Ref<Mesh> firstMesh = first->loadMesh();
    ASSERT_TRUE(firstMesh);
    EXPECT_EQ(firstMesh->flags(), 11);
    // Loading makes no GL buffers; upload waits until the mesh is drawn.
    EXPECT_EQ(firstMesh->vertexBuffer(), 0u); // no GL while loading

    // A second resource with the same name gets its own mesh with its own flags. Lookup by name
    // still returns the first mesh.
    Ref<MeshResource> second = resource("a.msh", boxMsh(), 17);
    Ref<Mesh> secondMesh = second->loadMesh();
    ASSERT_TRUE(secondMesh);
    EXPECT_EQ(secondMesh->flags(), 17);
    EXPECT_EQ(firstMesh->flags(), 11);
    EXPECT_EQ(SG::MeshRegistry::instance().find("a.msh"), firstMesh);

    // A file that holds no mesh changes nobody's flags.
    std::vector<uint8_t> broken = boxMsh();
    // Cut to 40 bytes, the file no longer holds a mesh, so loading fails and no mesh's flags are
    // touched.
    broken.resize(40);
    EXPECT_FALSE(resource("a.msh", broken, 4)->loadMesh());
    EXPECT_EQ(firstMesh->flags(), 11);
    EXPECT_EQ(secondMesh->flags(), 17);
}

TEST_F(MeshResources, WritingKeepsTheFlagsReadUnlessAMeshWasLoaded)
{
    Ref<MeshResource> resourceWithMesh = resource("box.msh", boxMsh(), 27);
    const std::string asRead = bytesOf(*resourceWithMesh);

    // Read as data (tools): nothing loaded, the bytes come back unchanged.
    std::istringstream in(asRead);
    // Data mode reads the resource without loading a mesh, so writing it again must give back
    // identical bytes.
    Ref<MeshResource> data =
        refCast<MeshResource>(CreatorRegistry::instance().readTyped(in, Core::objectTypeOf<Core::Resource>(),
                                                                    Core::BinaryReader::Mode::Data));
    ASSERT_TRUE(data);
    EXPECT_FALSE(data->mesh());
    EXPECT_EQ(bytesOf(*data), asRead);
    EXPECT_TRUE(SG::MeshRegistry::instance().meshes().empty());

    // Read live (the player): the mesh is made and registered, and writing
    // stores the flags it has now.
    std::istringstream liveIn(asRead);
    Ref<MeshResource> live = refCast<MeshResource>(CreatorRegistry::instance().readTyped<Core::Resource>(liveIn));
    ASSERT_TRUE(live && live->mesh());
    EXPECT_EQ(SG::MeshRegistry::instance().find("box.msh"), live->mesh());
    live->mesh()->setFlags(3);
    // The bytes are discarded; writing is called for its effect of copying the mesh's current
    // flags into the Flags property.
    bytesOf(*live);
    EXPECT_EQ(flagsProperty(*live), 3);
}
