/*
 * Keeps a tree of rows in step with the library's tree and answers questions about it by row
 * number. createStructure() walks both trees together, reusing, replacing or adding mirrors, and
 * has setLibraryNode() copy what each row shows. The counting and lookup methods then work on the
 * mirrors alone, depth first, a parent before its children. Their all flag decides whether
 * collapsed folders are entered; the row numbers of one call hold for another only with the same
 * flag and unchanged expansion.
 */
#include "cfilebrowsernode.h"

#include "basenode.h"
#include "cfile.h"
#include "cfoldernode.h"
#include "cnode.h"
#include "codecbase.h"
#include "parameterhandler.h"

CFileBrowserNode::CFileBrowserNode(CNode* node)
{
    if (node)
        setLibraryNode(node);
}

CFileBrowserNode::~CFileBrowserNode() = default;

void CFileBrowserNode::setLibraryNode(CNode* node)
{
    libraryNode = node;
    // Kept apart from libraryNode because deleteAllDescendants() clears that link alone: getName()
    // then still gives the copied name, while a node reset here with null gives "invalid".
    named = node != nullptr;
    if (!node)
    {
        name.clear();
        fullName.clear();
        path.clear();
        timeText.clear();
        categoryText.clear();
        libraryCanHaveChildren = renamable = removable = folder = file = false;
        timeRead = false;
        return;
    }
    name = node->getName();
    fullName = node->getFullName();
    libraryCanHaveChildren = node->canHaveChildren();
    renamable = node->canBeRenamed();
    removable = node->canBeRemoved();
    categoryText = node->getInfo(kCategory);
    folder = dynamic_cast<CFolderNode*>(node) != nullptr;
    auto* onDisk = dynamic_cast<CFile*>(node);
    // A folder on disk keeps its path but does not count as a file, so getTimeText() reads no time
    // for it.
    file = onDisk && !folder;
    path = onDisk ? onDisk->getFullPath() : std::string();
    timeText.clear();
    timeRead = false;
}

// Looks the file up by the copied path, so the library node is not touched. timeRead is set even
// when there is no file to ask, and the cached text then stands until setLibraryNode() resets it.
const std::string& CFileBrowserNode::getTimeText() const
{
    if (!timeRead && file)
    {
        CFile onDisk(path, kFileFind);
        timeText = onDisk.getModificationTimeString();
    }
    timeRead = true;
    return timeText;
}

bool CFileBrowserNode::canHaveChildren() const
{
    return getChildCount() > 0 || (libraryNode && libraryCanHaveChildren);
}

// A node that is no BaseNode, or has no codec, is shown whatever the filter says.
bool CFileBrowserNode::isNodeVisible(CNode* node) const
{
    if (auto* coded = dynamic_cast<BaseNode*>(node))
        if (CodecBase* codec = coded->getCodec())
            return codec->isActive();
    return true;
}

void CFileBrowserNode::createStructure(CNode* node)
{
    setLibraryNode(node);
    if (!node)
    {
        deleteAllDescendants();
        return;
    }
    const int64_t count = node->getChildCount();
    int64_t existing = getChildCount();
    int64_t visible = 0;
    for (int64_t i = 0; i < count; ++i)
        if (CNode* child = node->getChild(i); child && isNodeVisible(child))
            ++visible;
    // The loop below replaces and adds but does not remove, so surplus mirrors must go beforehand.
    // Starting afresh costs the expanded and selected state of the whole subtree. When visible is
    // at least existing, the loop reaches every old mirror and none is left over.
    if (visible < existing)
    {
        deleteAllDescendants();
        existing = 0;
    }
    int64_t j = 0;
    for (int64_t i = 0; i < count; ++i)
    {
        CNode* child = node->getChild(i);
        if (!child || !isNodeVisible(child))
            continue;
        CFileBrowserNode* mirror = nullptr;
        if (j < existing)
        {
            mirror = getChild(j);
            // Matching is by position: with mirrors of A and B and a library now holding N, A, B,
            // places 0 and 1 are both replaced and B is added at 2, so A and B lose their state.
            // Appending N at the end would keep both.
            if (!mirror || mirror->libraryNode != child)
            {
                if (mirror)
                    mirror->deleteAllDescendants();
                mirror = new CFileBrowserNode();
                replaceChildAt(mirror, j);
            }
        }
        else
        {
            mirror = new CFileBrowserNode();
            addChild(mirror);
        }
        // Even a reused mirror goes through this, which refreshes its copies and brings its own
        // children up to date.
        mirror->createStructure(child);
        ++j;
    }
}

void CFileBrowserNode::select(bool flag)
{
    if (flag != selected)
        dirty = true;
    selected = flag;
}

// Includes this node itself, not just those below it.
void CFileBrowserNode::selectAllDescendants(bool flag, bool all)
{
    select(flag);
    // In the visible form a collapsed folder's children are no rows.
    if (all || expanded)
        for (CFileBrowserNode* child : children)
            if (child)
                child->selectAllDescendants(flag, all);
}

// This node is not counted and its own expanded flag is not asked, so its direct children count
// even when it is collapsed.
int64_t CFileBrowserNode::getAllDescendantsCount(bool all) const
{
    int64_t count = 0;
    for (const CFileBrowserNode* child : children)
        if (child)
            count += 1 + (all || child->expanded ? child->getAllDescendantsCount(all) : 0);
    return count;
}

// Row numbers start at 0 with the first child. For an expanded A holding A1 and A2, followed by B,
// the rows are A 0, A1 1, A2 2, B 3; with A collapsed and all false, B is 1. An index outside the
// rows gives null.
CFileBrowserNode* CFileBrowserNode::getDescendantByAbsoluteIndex(int64_t index, bool all,
                                                                 const std::string& text) const
{
    int64_t counter = 0;
    return getDescendantByAbsoluteIndexRecursively(index, all, counter, text);
}

CFileBrowserNode* CFileBrowserNode::getDescendantByAbsoluteIndexRecursively(int64_t index, bool all,
                                                                            int64_t& counter,
                                                                            const std::string& text) const
{
    for (CFileBrowserNode* child : children)
    {
        if (!child)
            continue;
        if (counter++ == index)
            return child;
        if (all || child->expanded)
            if (CFileBrowserNode* found =
                    child->getDescendantByAbsoluteIndexRecursively(index, all, counter, text))
                return found;
    }
    return nullptr;
}

CFileBrowserNode* CFileBrowserNode::getDescendant(const std::string& text)
{
    if (libraryNode && fullName == text)
        return this;
    for (CFileBrowserNode* child : children)
        if (child)
            if (CFileBrowserNode* found = child->getDescendant(text))
                return found;
    return nullptr;
}

CFileBrowserNode* CFileBrowserNode::getDescendantRecursively(const std::string& text)
{
    return getDescendant(text);
}

// The inverse of getDescendantByAbsoluteIndex() for the same all flag: counter goes up for each
// row passed before the node, so in that method's example B is found with counter at 3.
int64_t CFileBrowserNode::getAbsoluteIndexOfDescendant(const CFileBrowserNode* node, bool all) const
{
    int64_t counter = 0;
    return getAbsoluteIndexOfDescendantRecursively(node, all, counter) ? counter : -1;
}

bool CFileBrowserNode::getAbsoluteIndexOfDescendantRecursively(const CFileBrowserNode* node, bool all,
                                                               int64_t& counter) const
{
    for (const CFileBrowserNode* child : children)
    {
        if (!child)
            continue;
        if (child == node)
            return true;
        ++counter;
        if ((all || child->expanded) && child->getAbsoluteIndexOfDescendantRecursively(node, all, counter))
            return true;
    }
    return false;
}

// A leaf is a mirror without mirrored children, so a folder with nothing visible in it counts as
// one. A collapsed folder that has children adds 0 unless all is set. getLeafInTreeRecursively()
// must use the same test for its indexes to agree with this count.
int64_t CFileBrowserNode::getLeafCount(bool all) const
{
    int64_t count = 0;
    for (const CFileBrowserNode* child : children)
        if (child)
            count +=
                child->getChildCount() == 0 ? 1 : (all || child->expanded ? child->getLeafCount(all) : 0);
    return count;
}

CFileBrowserNode* CFileBrowserNode::getLeafInTree(int64_t index, bool all) const
{
    int64_t counter = 0;
    return getLeafInTreeRecursively(index, all, counter);
}

CFileBrowserNode* CFileBrowserNode::getLeafInTreeRecursively(int64_t index, bool all, int64_t& counter) const
{
    for (CFileBrowserNode* child : children)
    {
        if (!child)
            continue;
        if (child->getChildCount() == 0)
        {
            if (counter++ == index)
                return child;
        }
        else if (all || child->expanded)
            if (CFileBrowserNode* leaf = child->getLeafInTreeRecursively(index, all, counter))
                return leaf;
    }
    return nullptr;
}

CFileBrowserNode* CFileBrowserNode::getCommonParent(CFileBrowserNode* other)
{
    CFileBrowserNode* a = this;
    CFileBrowserNode* b = other;
    if (!b)
        return nullptr;
    // The deeper node climbs first, so that both then reach a shared ancestor in the same step:
    // from levels 4 and 2, a goes up twice before the two climb together. If one node is an
    // ancestor of the other, it is itself the result; nodes with no shared ancestor give null.
    int64_t levelA = a->getLevel();
    int64_t levelB = b->getLevel();
    while (levelA > levelB && a)
    {
        a = a->getParentNode();
        --levelA;
    }
    while (levelB > levelA && b)
    {
        b = b->getParentNode();
        --levelB;
    }
    while (a && b && a != b)
    {
        a = a->getParentNode();
        b = b->getParentNode();
    }
    return a == b ? a : nullptr;
}

void CFileBrowserNode::deleteAllDescendants()
{
    for (CFileBrowserNode* child : children)
        if (child)
            child->libraryNode = nullptr;
    // The qualified name reaches the base class; a plain call would enter this override again
    // without end.
    Composite<CFileBrowserNode>::deleteAllDescendants();
}
