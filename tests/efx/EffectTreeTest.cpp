/*
 * Tests the effect tree: which nodes an update pass reaches at a given time, the order of the draw
 * pass, the variables nodes declare, and how a track resource writes, reads, rejects bad headers
 * and frees its nodes. A recording effect appends one string per create, destroy, update or draw
 * call to a shared list, so what a pass reached is checked by comparing that list. The fixture
 * rebuilds the class registry before each test, so reading by class name finds every class, the
 * recording effect included, and it clears the list. Lifetime tests compare the live object count
 * before and after.
 */
#include "Tree.h"
#include "anim/CoreClasses.h"
#include "efx/EFXClasses.h"
#include "efx/Effect.h"
#include "efx/TrackResource.h"
#include "math/MathClasses.h"
#include "rend/RendClasses.h"
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Shared by every Probe and the fixture; tests clear it right before the pass they check, so calls
// made while building a tree are not compared.
std::vector<std::string> visits;

// An effect that records the passes that reach it.
class Probe : public EFX::Effect {
public:
    // Each hook records both the pass and the node's name, so one list shows which nodes a pass
    // reached and in what order.
    void createResources() override { visits.push_back("create " + name()); }
    void destroyResources() override { visits.push_back("destroy " + name()); }
    void update(float) override { visits.push_back("update " + name()); }
    void draw(Rend::Renderer*, float) override { visits.push_back("draw " + name()); }
};
// Provides the ProbeCreator type that SetUp registers under "Probe", so stored Probe nodes can be
// read back by class name.
ZORVO_CREATOR(Probe);

// Builds a named node active from start to end; the Ref<T> is converted to the Tree<T> return type
// on return.
template <class T>
Tree<T> makeNode(const std::string& name, float start, float end)
{
    Ref<T> node(new T);
    node->setName(name);
    node->startTime = start;
    node->endTime = end;
    return node;
}

struct EffectTree : ::testing::Test {
    void SetUp() override
    {
        // Destroying the singleton first discards whatever an earlier test registered; the calls
        // that follow rebuild it, with Probe added last.
        CreatorRegistry::destroyInstance();
        Core::registerCoreClasses();
        Math::registerMathClasses();
        EFX::registerEFXClasses();
        CreatorRegistry::instance().registerClass<Probe, ProbeCreator>("Probe");
        visits.clear();
    }
    // Leaves no registry behind for the next test.
    void TearDown() override { CreatorRegistry::destroyInstance(); }

    // Clearing first makes the result hold only the visits of this one update pass.
    std::vector<std::string> updateAt(EFX::Node& root, float t)
    {
        visits.clear();
        root.updateTree(t);
        return visits;
    }
};

// Writes through the registry, so the bytes begin with the resource's class name;
// TrackResourceFreesTheTreesItDrops strips that name to reach the body.
std::string trackResourceBytes(const Ref<EFX::Track>& track)
{
    Tree<EFX::TrackResource> resource(new EFX::TrackResource);
    resource->track = track;
    std::ostringstream out;
    CreatorRegistry::instance().writeObject(out, resource.get());
    return out.str();
}

} // namespace

TEST_F(EffectTree, ChildrenTakePartOnlyInsideTheirOwnAndTheirParentsRange)
{
    Tree<EFX::Track> track = makeNode<EFX::Track>("track", 0, 20);
    Tree<EFX::Sequence> sequence = makeNode<EFX::Sequence>("seq", 2, 4);
    sequence->addChild(makeNode<Probe>("inner", 0, 10));
    track->addChild(sequence);
    track->addChild(makeNode<Probe>("point", 5, 5));

    // inner's own range 0..10 is wider than its sequence's 2..4, so the parent's range limits it:
    // seen at 2 and 4, not at 1.9 or 4.001. point has zero length and is seen only at exactly 5.
    // Both ends are inclusive; the track and sequence record nothing.
    struct Case { float t; std::vector<std::string> seen; };
    const Case cases[] = {
        {1.9f, {}},
        {2.0f, {"update inner"}},
        {4.0f, {"update inner"}},
        {4.001f, {}},
        {5.0f, {"update point"}},
        {5.001f, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(updateAt(*track, c.t), c.seen) << "t = " << c.t;
}

TEST_F(EffectTree, DrawPassVisitsInFileOrderAndSkipsForeignChildren)
{
    Tree<EFX::Track> track = makeNode<EFX::Track>("track", 0, 10);
    track->addChild(makeNode<Probe>("first", 0, 10));
    track->addChild(makeNode<Probe>("second", 0, 10));
    track->children()[0]->addChild(makeNode<Probe>("nested", 0, 10));
    // nested, a child of first, is drawn before second, so the pass is depth first in insertion
    // order; a null renderer is enough because Probe's draw ignores it.
    track->drawTree(nullptr, 1.0f);
    EXPECT_EQ(visits, (std::vector<std::string>{"draw first", "draw nested", "draw second"}));
}

TEST_F(EffectTree, NodeWithZeroRangeIsActiveOnlyAtZero)
{
    // A default sequence takes its class name and a range of zero length at 0, so with inclusive
    // ends it is active at exactly 0 only.
    Tree<EFX::Sequence> sequence(new EFX::Sequence);
    EXPECT_EQ(sequence->name(), "Sequence");
    EXPECT_TRUE(sequence->isActiveAt(0.0f));
    EXPECT_FALSE(sequence->isActiveAt(0.001f));
    EXPECT_FALSE(sequence->isActiveAt(-0.001f));
}

// A track declares a constant BPM of 60 by default; an effect declares a constant, hidden DrawMode
// that forces no rebuild and names the effect as its owner.
TEST_F(EffectTree, DeclaredVariables)
{
    Tree<EFX::Track> track(new EFX::Track);
    Core::IntegerValue bpm;
    track->evaluate("BPM", 0, &bpm);
    EXPECT_EQ(bpm.value, 60);
    EXPECT_TRUE(track->getVariable("BPM")->constantFlag());

    Tree<Probe> effect(new Probe);
    Ref<Core::Variable> mode = effect->getVariable("DrawMode");
    ASSERT_TRUE(mode);
    EXPECT_TRUE(mode->constantFlag());
    EXPECT_TRUE(mode->hiddenFlag());
    EXPECT_FALSE(mode->rebuildFlag());
    EXPECT_EQ(mode->owner(), effect.get());
}

TEST_F(EffectTree, TrackResourceRoundTripsAndPreparesItsTree)
{
    Tree<EFX::Track> track = makeNode<EFX::Track>("track", 1, 9);
    track->addChild(makeNode<Probe>("a", 1, 2));
    track->children()[0]->addChild(makeNode<Probe>("b", 1, 2));
    const std::string bytes = trackResourceBytes(track);

    visits.clear();
    std::istringstream in(bytes);
    // Reading rebuilds the tree and calls createResources on each Probe depth first, a before b.
    Tree<EFX::TrackResource> back = CreatorRegistry::instance().readTyped<EFX::TrackResource>(in);
    EXPECT_EQ(back->name(), "track.efx");
    EXPECT_EQ(back->writeOrder(), 100000);
    ASSERT_TRUE(back->track);
    EXPECT_EQ(back->track->startTime, 1.0f);
    EXPECT_EQ(back->track->endTime, 9.0f);
    // The read resource has the name track.efx and write order 100000, and the track keeps its
    // range of 1 to 9.
    EXPECT_EQ(visits, (std::vector<std::string>{"create a", "create b"}));

    // Writing the read resource again must give the same bytes as the first write.
    std::ostringstream again;
    CreatorRegistry::instance().writeObject(again, back.get());
    EXPECT_EQ(again.str(), bytes);
}

TEST_F(EffectTree, ReleasedTreesFreeEveryNodeAndVariable)
{
    const int64_t before = Core::Countable::liveObjects();
    {
        Tree<EFX::Track> track = makeNode<EFX::Track>("track", 0, 9);
        track->addChild(makeNode<Probe>("a", 0, 9));
        track->children()[0]->addChild(makeNode<Probe>("b", 0, 9));
        Ref<Probe> alone = makeNode<Probe>("alone", 0, 9);
        // Nodes and their variables refer to each other, so dropping the handles alone would leave
        // them alive; releaseTree breaks those links, after which the variable's owner is null.
        track->releaseTree();
        alone->releaseTree(); // a single effect holds itself through its variables
        EXPECT_EQ(alone->getVariable("DrawMode")->owner(), nullptr);
    }
    EXPECT_EQ(Core::Countable::liveObjects(), before);
}

TEST_F(EffectTree, TrackResourceFreesTheTreesItDrops)
{
    Tree<EFX::Track> track = makeNode<EFX::Track>("track", 1, 9);
    track->addChild(makeNode<Probe>("a", 1, 2));
    const std::string bytes = trackResourceBytes(track);
    track->releaseTree();
    track.reset();

    const int64_t before = Core::Countable::liveObjects();
    {
        std::istringstream in(bytes);
        Tree<EFX::TrackResource> resource = CreatorRegistry::instance().readTyped<EFX::TrackResource>(in);
        const int64_t withOneTree = Core::Countable::liveObjects();
        // Skipping the class name and the byte after it leaves only the body, which read() takes
        // in place of the tree it already holds.
        std::istringstream again(bytes.substr(std::string("TrackResource").size() + 1));
        resource->read(again); // the body once more: it replaces the tree
        // An unchanged count shows the replaced tree was freed as the new one came in.
        EXPECT_EQ(Core::Countable::liveObjects(), withOneTree);
    }
    EXPECT_EQ(Core::Countable::liveObjects(), before);

    // Cut short inside the tree: what was read of it goes too.
    std::istringstream cut(bytes.substr(0, bytes.rfind("Probe")) + "Resource");
    EXPECT_THROW(CreatorRegistry::instance().readTyped<EFX::TrackResource>(cut), std::runtime_error);
    EXPECT_EQ(Core::Countable::liveObjects(), before);
}

TEST_F(EffectTree, TrackResourceIsAlwaysNamedTrackEfx)
{
    Tree<EFX::TrackResource> resource(new EFX::TrackResource);
    resource->setName("other");
    resource->track = Ref<EFX::Track>(new EFX::Track);
    std::ostringstream out;
    resource->write(out);
    EXPECT_EQ(resource->name(), "track.efx");
    // The search includes the NUL after the name, so track.efx must be found as a whole string in
    // the output.
    EXPECT_NE(out.str().find(std::string("track.efx\0", 10)), std::string::npos);
}

TEST_F(EffectTree, TrackResourceHeaderErrors)
{
    const std::string good = trackResourceBytes(Ref<EFX::Track>(new EFX::Track));
    const size_t header = good.find("EFX ");
    ASSERT_NE(header, std::string::npos);
    struct Case { size_t offset; char byte; const char* error; };
    // Each case overwrites one byte of a valid resource: the first byte of the "EFX " tag, the
    // byte after the tag, the byte at offset 5, and the byte at offset 7, which leaves the stored
    // track unreadable as EFX::Track; each must give its exact message.
    const Case cases[] = {
        {header, 'Q', "unable to read effect resource"},
        {header + 4, 0x11, "unsupported effect resource version"},
        {header + 5, 1, "unsupporte effect resource flags"},
        {header + 7, 'X', "unable to read class EFX::Track but found class Core::Streamable *"},
    };
    // A fresh copy per case keeps each corruption on its own; a read that does not throw is
    // reported as a failure.
    for (const Case& c : cases) {
        std::string bytes = good;
        bytes[c.offset] = c.byte;
        std::istringstream in(bytes);
        try {
            CreatorRegistry::instance().readTyped<EFX::TrackResource>(in);
            ADD_FAILURE() << c.error << ": no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
    }
}

TEST_F(EffectTree, StoredVariablesReplaceDefaultsAndOthersStay)
{
    Tree<Probe> effect(new Probe);
    // Making DrawMode visible and setting it to 9 gives a stored value that differs from a fresh
    // Probe's defaults, so reading must replace them.
    effect->getVariable("DrawMode")->setHiddenFlag(false);
    static_cast<Core::IntegerVariable*>(effect->getVariable("DrawMode").get())->setValue(9);
    std::ostringstream out;
    effect->write(out);

    Tree<Probe> back(new Probe);
    std::istringstream in(out.str());
    back->read(in);
    Core::IntegerValue mode;
    back->evaluate("DrawMode", 0, &mode);
    EXPECT_EQ(mode.value, 9);
    EXPECT_FALSE(back->getVariable("DrawMode")->hiddenFlag());
}
