/*
 * Tests the library tree by itself, without a scan: adding, replacing and removing nodes, walking
 * by position, searching by path, flags, and the names of file nodes. Ownership matters
 * throughout. removeChild only detaches a node, while replaceChildAt and deleteAllDescendants
 * delete what they take out, so trees made with new are cleared through their root before it goes
 * out of scope.
 */
#include "banknode.h"
#include "cfoldernode.h"
#include "cnode.h"
#include "presetnode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace
{
// Counts its deletions, so a test sees what deleteAllDescendants frees.
struct CountedNode : CNode
{
    // In deleted(deleted) the outer name is the member and the inner one the parameter.
    CountedNode(const char* name, int& deleted) : CNode(name), deleted(deleted) {}
    ~CountedNode() override { ++deleted; }
    // Refers to the test's own counter, which has to outlive the nodes.
    int& deleted;
};

// root -> A (A1, A2) -> B
struct Tree
{
    // The members below are initialised before this body runs, so the pointers are valid here. The
    // order of the calls fixes the depth-first positions: A 0, A1 1, A2 2, B 3.
    Tree()
    {
        root.addChild(a);
        a->addChild(a1);
        a->addChild(a2);
        root.addChild(b);
    }
    // The root is a member and not on the heap, so only the nodes below it are deleted.
    ~Tree() { root.deleteAllDescendants(); }
    CNode root{"root"};
    CNode* a = new CNode("A");
    CNode* a1 = new CNode("A1");
    CNode* a2 = new CNode("A2");
    CNode* b = new CNode("B");
};
} // namespace

TEST(LibraryTree, ChildrenAreAddedOnceAndRemovedWithoutBeingFreed)
{
    CNode root;
    auto child = std::make_unique<CNode>("child");
    root.addChild(child.get());
    // Adding the same child again, or null, changes nothing, so the count stays at 1.
    root.addChild(child.get());
    root.addChild(nullptr);
    ASSERT_EQ(root.getChildCount(), 1);
    EXPECT_EQ(child->getParent(), &root);
    EXPECT_EQ(child->getLevel(), 1);

    CNode stranger;
    // Removing a node that is no child leaves the list as it was.
    root.removeChild(&stranger);
    EXPECT_EQ(root.getChildCount(), 1);
    // The unique_ptr still owns the child; if removal deleted it, it would be freed twice.
    root.removeChild(child.get());
    EXPECT_EQ(root.getChildCount(), 0);
    EXPECT_EQ(root.getChild(0), nullptr) << "an index outside the list answers none";
}

TEST(LibraryTree, ReplacingPastTheEndLeavesEmptyPlacesThatWalksStepOver)
{
    CNode root;
    root.addChild(new CNode("zero"));
    root.addChild(new CNode("one"));
    CNode* five = new CNode("five");
    // The list held indexes 0 and 1, so placing a node at 5 stretches it to six places with 2, 3
    // and 4 empty.
    root.replaceChildAt(five, 5);
    ASSERT_EQ(root.getChildCount(), 6);
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(root.getChild(i), nullptr);
    EXPECT_EQ(root.getChild(5), five);
    EXPECT_EQ(five->getParent(), &root);
    EXPECT_EQ(root.getLeafCount(), 3);
    EXPECT_EQ(root.getAllDescendantsCount(), 3);
    // Positions count nodes and not places: after zero at 0 and one at 1, the node at index 5 has
    // position 2.
    EXPECT_EQ(root.getDescendantByAbsoluteIndex(2, ""), five);
    EXPECT_EQ(root.findDescendantByName("five"), five);
    root.replaceChildAt(new CNode("other"), 0); // the old one is deleted (checked by ASan)
    EXPECT_EQ(root.getChild(0)->getName(), "other");
    root.deleteAllDescendants();
}

TEST(LibraryTree, DepthFirstPositionsAndLeaves)
{
    Tree tree;
    // The last row is one past the end, where the lookup answers null.
    const struct
    {
        int64_t position;
        CNode* node;
    } positions[] = {{0, tree.a}, {1, tree.a1}, {2, tree.a2}, {3, tree.b}, {4, nullptr}};
    for (const auto& row : positions)
    {
        EXPECT_EQ(tree.root.getDescendantByAbsoluteIndex(row.position, ""), row.node) << row.position;
        if (row.node)
        {
            EXPECT_EQ(tree.root.getAbsoluteIndexOfDescendant(row.node), row.position);
        }
    }
    CNode stranger;
    // A node outside the tree gives 0, the same answer as the first descendant, so 0 alone does
    // not prove that a node was found.
    EXPECT_EQ(tree.root.getAbsoluteIndexOfDescendant(&stranger), 0);
    EXPECT_EQ(tree.root.getLeafCount(), 3);
    // Leaves have numbers of their own: A has children and is passed over, which leaves A1, A2 and
    // B as 0, 1 and 2.
    EXPECT_EQ(tree.root.getLeafInTree(0), tree.a1);
    EXPECT_EQ(tree.root.getLeafInTree(2), tree.b);
    EXPECT_EQ(tree.root.getLeafInTree(3), nullptr);
    EXPECT_EQ(tree.root.getAllDescendantsCount(), 4);
    EXPECT_EQ(tree.a1->getFullName(), "root/A/A1");
}

TEST(LibraryTree, NamesArePathsThroughTheChildren)
{
    Tree tree;
    tree.a->setName("Presets");
    tree.a1->setName("Pads");
    EXPECT_EQ(tree.root.findDescendantByName("Presets/Pads"), tree.a1);
    EXPECT_EQ(tree.root.findDescendantByName("Presets\\Pads"), tree.a1);
    // A1 has no children, so the rest of the path is ignored. A name missing below a node with
    // children gives null instead.
    EXPECT_EQ(tree.root.findDescendantByName("Presets/Pads/Extra"), tree.a1) << "a leaf ends the walk";
    EXPECT_EQ(tree.root.findDescendantByName("Presets/Missing"), nullptr);
    EXPECT_EQ(tree.root.findDescendantByName("presets"), nullptr) << "names match byte for byte";
    EXPECT_EQ(tree.root.guessFirstDescendantByName("B"), tree.b);
    // This search takes a single name and includes the node it is called on.
    EXPECT_EQ(tree.root.guessFirstDescendantByName("root"), &tree.root);
    EXPECT_EQ(tree.root.guessFirstDescendantByName("none"), nullptr);
}

TEST(LibraryTree, DeletingDescendantsFreesTheWholeSubtree)
{
    int deleted = 0;
    CNode root;
    for (const char* name : {"one", "two", "three"})
    {
        auto* child = new CountedNode(name, deleted);
        child->addChild(new CountedNode("grandchild", deleted));
        root.addChild(child);
    }
    root.deleteAllDescendants();
    // Three children and three grandchildren, each deleted once.
    EXPECT_EQ(deleted, 6);
    EXPECT_EQ(root.getChildCount(), 0);
}

TEST(LibraryTree, DirtyAndScannedFlags)
{
    Tree tree;
    EXPECT_FALSE(tree.root.isAnyChildDirty());
    tree.a2->setDirty(true);
    EXPECT_TRUE(tree.root.isAnyChildDirty());
    EXPECT_EQ(tree.root.getFirstDirtyChild(), tree.a2);
    tree.a->setDirty(true);
    // A comes before A2 by position, yet A2 is found first, so this search does not follow the
    // depth-first numbering.
    EXPECT_EQ(tree.root.getFirstDirtyChild(), tree.a2) << "children before their parent";
    // Reaches below the direct children, as A2 is a grandchild of the root.
    tree.root.setAllChildrenDirty(false);
    EXPECT_EQ(tree.root.getFirstDirtyChild(), nullptr);

    // New nodes start out unscanned.
    EXPECT_TRUE(tree.root.hasUnscannedDescendants());
    for (CNode* node : {&tree.root, tree.a, tree.a1, tree.a2, tree.b})
        node->setIsScanned(true);
    EXPECT_FALSE(tree.root.hasUnscannedDescendants());

    BankNode bank(nullptr, nullptr);
    EXPECT_FALSE(bank.hasUnscannedDescendants()) << "a bank leaf never holds anything to scan";
    bank.setInfo("Category", "Pads");
    EXPECT_EQ(bank.getInfo("Category"), "");
}

TEST(LibraryTree, FileNodesAreNamedAfterTheirFileUntilNamed)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "morva-tree-names";
    std::filesystem::create_directories(folder);
    // The content does not matter: the nodes take their names from the path.
    std::ofstream(folder / "Soft Pad.fxp") << "x";
    FileRef folderRef{folder.string()};
    FileRef fileRef{(folder / "Soft Pad.fxp").string()};

    CFolderNode library(&folderRef);
    auto* leaf = new PresetNode(&fileRef, nullptr);
    library.addChild(leaf);
    EXPECT_EQ(library.getName(), "morva-tree-names");
    EXPECT_EQ(leaf->getName(), "Soft Pad.fxp");
    // A plain node joins the names above it, but a file node answers with its path on disk.
    EXPECT_EQ(leaf->getFullName(), (folder / "Soft Pad.fxp").string());
    EXPECT_FALSE(leaf->canHaveChildren());
    // A name that was set takes the place of the one from the file.
    leaf->setName("Soft");
    library.setName("User Library");
    EXPECT_EQ(leaf->getName(), "Soft");
    EXPECT_EQ(library.getName(), "User Library");
    EXPECT_EQ(library.getFullName(), folder.string()) << "a folder's full name stays its path";
    // The leaf came from new and the folder node is on the stack, so the leaf is freed here.
    library.deleteAllDescendants();
    std::filesystem::remove_all(folder);
}
