/*
 * Tests the reference counting that Ref keeps in Core::Countable objects, and the creator
 * registry's lookup, replacement, reset and round trips. Probe counts its live instances in
 * liveProbes, so each test sees exactly when a Ref deletes its object. Marked is built by two
 * creators that leave different marks, which shows which creator a name resolves to after it is
 * registered again.
 */
#include "anim/CoreClasses.h"
#include "core/CreatorRegistry.h"
#include "core/Resource.h"
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Goes up in Probe's constructor and down in its destructor, so 0 means every Probe has been
// deleted.
int liveProbes = 0;
struct Probe : Core::Countable {
    Probe() { ++liveProbes; }
    ~Probe() override { --liveProbes; }
};

struct Marked : Core::Resource {
    int mark = 0;
};
struct FirstCreator : Core::Creator {
    Ref<Core::Streamable> create() override { auto* m = new Marked; m->mark = 1; return Ref<Core::Streamable>(m); }
};
struct SecondCreator : Core::Creator {
    Ref<Core::Streamable> create() override { auto* m = new Marked; m->mark = 2; return Ref<Core::Streamable>(m); }
};

class ObjectModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreatorRegistry::destroyInstance();
        Core::registerCoreClasses();
    }
    void TearDown() override { CreatorRegistry::destroyInstance(); }
};

} // namespace

TEST(Ref, CountsAndDeletesWithTheLastReference)
{
    Probe* probe = new Probe;
    // A newly made object has a count of 0 until the first Ref takes it.
    EXPECT_EQ(probe->refCount(), 0);
    {
        Ref<Probe> a(probe);
        EXPECT_EQ(probe->refCount(), 1);
        Ref<Probe> b = a;
        EXPECT_EQ(probe->refCount(), 2);
    }
    // Leaving the scope drops both Refs; the count reaches 0 and the Probe is deleted.
    EXPECT_EQ(liveProbes, 0);
}

TEST(Ref, NullAssignmentKeepsTheObjectAndResetReleases)
{
    Ref<Probe> held(new Probe);
    Ref<Probe> empty;
    // Assigning an empty Ref leaves held pointing at its object.
    held = empty;
    ASSERT_TRUE(held);
    EXPECT_EQ(liveProbes, 1);
    Ref<Probe>& same = held; // assignment to itself must keep the object
    held = same;
    // Self-assignment leaves the count at 1 and does not delete the object.
    EXPECT_EQ(held->refCount(), 1);
    held.reset();
    EXPECT_FALSE(held);
    EXPECT_EQ(liveProbes, 0);
}

TEST(Ref, ReassigningReleasesTheOldObject)
{
    Ref<Probe> a(new Probe);
    Ref<Probe> b(new Probe);
    // a's old Probe loses its only reference and is deleted; the remaining one is held by both a
    // and b.
    a = b;
    EXPECT_EQ(liveProbes, 1);
    EXPECT_EQ(a->refCount(), 2);
}

TEST_F(ObjectModel, RegisteringANameAgainKeepsOnlyTheSecondCreator)
{
    CreatorRegistry& registry = CreatorRegistry::instance();
    // The same name is registered twice; the second creator replaces the first, so the object made
    // carries mark 2.
    registry.registerClass(typeid(Marked), "Track", Ref<Core::Creator>(new FirstCreator));
    registry.registerClass(typeid(Marked), "Track", Ref<Core::Creator>(new SecondCreator));
    Ref<Marked> made = refCast<Marked>(registry.create("Track"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->mark, 2);
    // The registry holds no reference to what it creates, so made is the only holder.
    EXPECT_EQ(made->refCount(), 1);
}

TEST_F(ObjectModel, UnknownNamesGiveNullWithoutThrowing)
{
    EXPECT_FALSE(CreatorRegistry::instance().create("NoSuchClass"));
    EXPECT_FALSE(CreatorRegistry::instance().findCreator("NoSuchClass"));
    std::istringstream in(std::string("NoSuchClass\0rest", 16));
    // Reading an unknown class name from a stream also gives null instead of throwing.
    EXPECT_FALSE(CreatorRegistry::instance().readObject(in));
}

TEST_F(ObjectModel, RegistryIsEmptyAfterDestroy)
{
    EXPECT_TRUE(CreatorRegistry::instance().findCreator("Resource"));
    CreatorRegistry::destroyInstance();
    // After destroyInstance, instance() gives a registry with no classes in it.
    EXPECT_FALSE(CreatorRegistry::instance().findCreator("Resource"));
}

TEST_F(ObjectModel, CoreClassesAreRegisteredUnderBareNames)
{
    for (const char* name : {"FloatProperty", "IntegerProperty", "StringProperty", "Resource"})
        EXPECT_TRUE(CreatorRegistry::instance().create(name)) << name;
}

TEST_F(ObjectModel, WrittenObjectReadsBackAsTheSameClassAndBytes)
{
    Ref<Core::Resource> resource(new Core::Resource);
    resource->setName("picture.png");
    resource->setData({1, 2, 3});
    resource->add(Ref<Core::Property>(new Core::IntegerProperty("Flags", 3)));

    std::ostringstream first;
    CreatorRegistry::instance().writeObject(first, resource.get());
    std::istringstream in(first.str());
    // readObject builds the object from the class name written in front of it.
    Ref<Core::Streamable> back = CreatorRegistry::instance().readObject(in);
    ASSERT_TRUE(refCast<Core::Resource>(back));
    EXPECT_EQ(CreatorRegistry::instance().nameOf(*back), "Resource");

    std::ostringstream second;
    CreatorRegistry::instance().writeObject(second, back.get());
    // The object read back must write the same bytes as the original.
    EXPECT_EQ(second.str(), first.str());
}

TEST_F(ObjectModel, ClassNameCutShortByTheEndIsWhatWasRead)
{
    // With no terminator, the string read is whatever came before the end of the stream.
    std::istringstream in("Resou");
    EXPECT_EQ(Core::Binary::readString(in), "Resou");
}

TEST_F(ObjectModel, WritingAMissingObjectIsAnErrorNotACrash)
{
    std::ostringstream out;
    // A null object gives std::logic_error, not a crash.
    EXPECT_THROW(CreatorRegistry::instance().writeObject(out, nullptr), std::logic_error);
}
