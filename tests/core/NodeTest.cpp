/*
 * Tests Core::Node trees: child links, pre-order search and resource creation, byte-exact round
 * trips through the creator registry, and freeing once trees are released or a read fails partway.
 * TestNode appends its name to `created` each time createResources runs, which makes the visiting
 * order visible. Each test calls releaseTree before its holders go out of scope. Live-object
 * counts from Core::Countable confirm that released trees and half-read trees are freed.
 */
#include "anim/CoreClasses.h"
#include "core/Node.h"
#include "core/Resource.h"
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Shared by all tests here and cleared in SetUp.
std::vector<std::string> created;

class TestNode : public Core::Node {
public:
    void createResources() override { created.push_back(name()); }
    void destroyResources() override {}
};
// Gives the TestNodeCreator that SetUp registers under the name "TestNode".
ZORVO_CREATOR(TestNode);

Ref<TestNode> makeNode(const std::string& name)
{
    Ref<TestNode> node(new TestNode);
    node->setName(name);
    return node;
}

struct Nodes : ::testing::Test {
    void SetUp() override
    {
        CreatorRegistry::destroyInstance();
        Core::registerCoreClasses();
        CreatorRegistry::instance().registerClass<TestNode, TestNodeCreator>("TestNode");
        created.clear();
    }
    void TearDown() override { CreatorRegistry::destroyInstance(); }
};

} // namespace

TEST_F(Nodes, FindNodeAndCreateResourcesArePreOrder)
{
    // The tree is R with children P (which holds Q) and S, so pre-order is R, P, Q, S.
    Ref<TestNode> r = makeNode("R"), p = makeNode("P"), q = makeNode("Q"), s = makeNode("S");
    r->addChild(p);
    r->addChild(s);
    p->addChild(q);
    EXPECT_EQ(r->findNode("Q").get(), q.get());
    EXPECT_EQ(r->findNode("R").get(), r.get());
    // Names are matched case-sensitively.
    EXPECT_FALSE(r->findNode("q"));
    r->createResourcesTree();
    EXPECT_EQ(created, (std::vector<std::string>{"R", "P", "Q", "S"}));
    r->releaseTree();
}

TEST_F(Nodes, AddingAChildTwiceKeepsOneEntryAndTheFirstParent)
{
    Ref<TestNode> a = makeNode("A"), b = makeNode("B"), child = makeNode("C");
    a->addChild(child);
    // The second add is ignored: one entry stays and the parent is still a.
    a->addChild(child);
    EXPECT_EQ(a->children().size(), 1u);
    EXPECT_EQ(child->parent(), a.get());
    a->releaseTree();
}

TEST_F(Nodes, TreeRoundTripsByteForByte)
{
    Ref<TestNode> root = makeNode("root");
    root->addChild(makeNode("left"));
    root->addChild(makeNode("right"));
    // children()[0] is "left", so "leaf" sits one level below it.
    root->children()[0]->addChild(makeNode("leaf"));

    std::ostringstream first;
    CreatorRegistry::instance().writeObject(first, root.get());
    std::istringstream in(first.str());
    Ref<Core::Node> back = CreatorRegistry::instance().readTyped<Core::Node>(in);
    ASSERT_EQ(back->children().size(), 2u);
    // Reading sets each child's parent to the new root, not to the tree that was written.
    EXPECT_EQ(back->children()[0]->parent(), back.get());
    EXPECT_EQ(back->findNode("leaf")->parent()->name(), "left");
    std::ostringstream second;
    CreatorRegistry::instance().writeObject(second, back.get());
    // Writing the tree that was read must give the same bytes as the first write.
    EXPECT_EQ(second.str(), first.str());
    root->releaseTree();
    back->releaseTree();
}

TEST_F(Nodes, ReleasedTreesGoWithTheirLastHolder)
{
    const int64_t before = Core::Countable::liveObjects();
    {
        Ref<TestNode> root = makeNode("root");
        root->addChild(makeNode("left"));
        root->children()[0]->addChild(makeNode("leaf"));
        Ref<Core::Node> leaf = root->findNode("leaf");
        // releaseTree cuts the upward links, so leaf's parent becomes null while children stay
        // reachable from the root.
        root->releaseTree();
        EXPECT_EQ(leaf->parent(), nullptr);
        EXPECT_EQ(root->findNode("leaf").get(), leaf.get()) << "still walkable downwards";
    }
    // Once the holders leave scope all three nodes are gone and the live count is back where it
    // started.
    EXPECT_EQ(Core::Countable::liveObjects(), before);
}

TEST_F(Nodes, TreeCutShortByAReadErrorIsFreed)
{
    // Children hold their parent, so a tree dropped whole by a read error
    // would keep itself alive unless the reader breaks it.
    const std::string child = std::string("TestNode\0a\0\0\0\0\0", 15);
    struct Case {
        const char* what;
        std::string bytes;
        bool asResource; // read where a resource is expected
    };
    const Case cases[] = {
        {"second child of the wrong class", std::string("TestNode\0root\0\2\0\0\0", 18) + child + std::string("Resource\0", 9),
         false},
        {"whole tree where a resource belongs", std::string("TestNode\0root\0\1\0\0\0", 18) + child, true},
    };
    for (const Case& c : cases) {
        const int64_t before = Core::Countable::liveObjects();
        std::istringstream in(c.bytes);
        if (c.asResource)
            EXPECT_THROW(CreatorRegistry::instance().readTyped<Core::Resource>(in), std::runtime_error) << c.what;
        else
            EXPECT_THROW(CreatorRegistry::instance().readTyped<Core::Node>(in), std::runtime_error) << c.what;
        // Every object made during the failed read must be freed again.
        EXPECT_EQ(Core::Countable::liveObjects(), before) << c.what;
    }
}

TEST_F(Nodes, ChildOfTheWrongClassIsRefused)
{
    // Node "n" announces one child, and that child has class Resource.
    std::string bytes = std::string("TestNode\0n\0\1\0\0\0", 16) + std::string("Resource\0", 9);
    std::istringstream in(bytes);
    try {
        CreatorRegistry::instance().readTyped<Core::Node>(in);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "unable to read class Core::Node but found class Core::Streamable *");
    }
}

TEST_F(Nodes, EndlessNestingEndsInAnErrorNotACrash)
{
    std::string bytes;
    // Each 14-byte piece is a TestNode with an empty name and one child, so the nesting goes
    // 200000 levels deep.
    for (int i = 0; i < 200000; ++i)
        bytes += std::string("TestNode\0\0\1\0\0\0", 14);
    std::istringstream in(bytes);
    try {
        CreatorRegistry::instance().readTyped<Core::Node>(in);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        // The reader stops at a nesting limit with this message instead of recursing until the
        // stack runs out.
        EXPECT_STREQ(error.what(), "Objects are nested too deeply");
    }
}
