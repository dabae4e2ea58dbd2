/*
 * Draws an indented list of names from a private copy of a library tree. copyToBrowserNode fills
 * the copy recursively, threadCallback starts that from a finished folder scan, and drawRect walks
 * the copy through drawEntry with one row rectangle that moves down as rows are passed. The scan's
 * mutex guards the library tree alone; the copy has no lock of its own, so filling and drawing
 * must not overlap.
 */
#include "cbrowser.h"

#include "cbitmap.h"
#include "cdrawcontext.h"
#include "cnode.h"
#include "folderscanthread.h"

#include <cstring>
#include <mutex>

void CBrowserNode::expand(bool flag)
{
    if (flag != expanded)
        dirty = true;
    expanded = flag;
    // Runs even when the flag is unchanged, so expanding an open node still clears the selection.
    selectAllDescendants(false);
}

void CBrowserNode::select(bool flag)
{
    if (flag != selected)
        dirty = true;
    selected = flag;
}

void CBrowserNode::selectAllDescendants(bool flag)
{
    select(flag);
    for (CBrowserNode* child : children)
        if (child)
            child->selectAllDescendants(flag);
}

CBrowser::CBrowser(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, long tag,
                   VSTGUI::CBitmap* background)
    : CMultiControl(size, listener, tag, background)
{
}

// A tree has one owning browser: the copy starts without.
CBrowser::CBrowser(const CBrowser& other)
    : CMultiControl(other.getViewSize(), other.getListener(), other.getTag(), other.getBackground())
{
    std::memcpy(tags, other.tags, sizeof tags);
}

CBrowser::~CBrowser()
{
    deleteTree();
}

void CBrowser::deleteTree()
{
    if (!root)
        return;
    root->deleteAllDescendants();
    delete root;
    // Null again, so drawRect stops after the background and another call returns at once.
    root = nullptr;
}

bool CBrowser::isTypeOf(const char* name) const
{
    return std::strcmp(name, "CBrowser") == 0 || CMultiControl::isTypeOf(name);
}

void CBrowser::copyToBrowserNode(CNode* node, CBrowserNode* parent)
{
    if (!node)
        return;
    // Only the outermost call comes without a parent. The recursive calls pass the copy just made,
    // so the old tree is dropped once and not at each level.
    if (!parent)
    {
        deleteTree();
        root = new CBrowserNode(node->getName());
        parent = root;
    }
    for (int64_t i = 0; i < node->getChildCount(); ++i)
    {
        CNode* child = node->getChild(i);
        if (!child)
            continue;
        auto* copy = new CBrowserNode(child->getName());
        parent->addChild(copy);
        copyToBrowserNode(child, copy);
    }
    setDirty(true);
}

void CBrowser::threadCallback(CThread* thread, void* userData)
{
    auto* browser = static_cast<CBrowser*>(userData);
    auto* scan = dynamic_cast<FolderScanThread*>(thread);
    if (!browser || !scan)
        return;
    const std::lock_guard<std::recursive_mutex> lock(scan->getTreeMutex());
    browser->copyToBrowserNode(scan, nullptr);
}

void CBrowser::drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& update)
{
    if (!context)
        return;
    const VSTGUI::CRect size = getViewSize();
    if (VSTGUI::CBitmap* background = getBackground())
        background->draw(context, size, getBackOffset(), 1.0f);
    if (!root)
        return;
    // The root gets no row: drawEntry draws the children of the node it is given, so the first
    // child lands at the top edge.
    VSTGUI::CRect row(size.left, size.top, size.right, size.top + kRowHeight);
    drawEntry(context, update, 0, root, row);
    setDirty(false);
}

void CBrowser::drawEntry(VSTGUI::CDrawContext* context, const VSTGUI::CRect& update, unsigned long level,
                         CBrowserNode* node, VSTGUI::CRect& row)
{
    if (!node || node->getChildCount() == 0)
        return;
    ++level;
    for (int64_t i = 0; i < node->getChildCount(); ++i)
    {
        CBrowserNode* child = node->getChild(i);
        if (!child)
            continue;
        // Rows out of the update rectangle are skipped; the walk still moves past them.
        if (row.bottom > update.top && row.top < update.bottom)
        {
            context->drawRect(row, VSTGUI::kDrawStroked);
            context->drawString(child->getName().c_str(), row, VSTGUI::kLeftText, true);
        }
        row.top += kRowHeight;
        row.bottom += kRowHeight;
        if (child->getChildCount() > 0 && child->isExpanded())
        {
            // Only the left edge is indented and set back; top and bottom stay where the subtree
            // left them, so the next sibling follows below it. With the list starting at 0, an
            // open first child takes 0 to 12 and its own first child 12 to 24, moved 12 to the
            // right.
            row.left += kRowHeight;
            drawEntry(context, update, level, child, row);
            row.left -= kRowHeight;
        }
    }
}

bool CBrowser::hasTag(long tag) const
{
    // -1 marks an unused slot, so asking for tag -1 finds nothing.
    for (int64_t own : tags)
        if (own != -1 && own == tag)
            return true;
    return false;
}

void CBrowser::getAllTags(std::vector<long>& list) const
{
    list.clear();
    for (int64_t own : tags)
        if (own != -1)
            list.push_back(long(own));
}
