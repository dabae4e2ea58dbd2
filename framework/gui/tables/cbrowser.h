#pragma once

#include "cmulticontrol.h"
#include "composite.h"

#include <string>

class CNode;
class CThread;

// One row of a list browser: a name copied from a library node, with the row's state.
class CBrowserNode : public Composite<CBrowserNode>
{
public:
    explicit CBrowserNode(std::string name) : name(std::move(name)) {}

    // Expanding or collapsing clears the selection of the node and everything below it.
    virtual void expand(bool flag);
    virtual bool isExpanded() const { return expanded; }
    virtual void select(bool flag);
    virtual bool isSelected() const { return selected; }
    virtual void selectAllDescendants(bool flag);
    virtual const std::string& getName() const { return name; }
    virtual void setSize(const VSTGUI::CRect& rect)
    {
        size = rect;
        dirty = true;
    }
    virtual const VSTGUI::CRect& getSize() const { return size; }
    bool isDirty() const { return dirty; }

protected:
    bool expanded = true;
    std::string name;
    VSTGUI::CRect size;
    bool selected = false;
    bool dirty = true;
};

// A display of a copy of a library tree: an indented list of names in framed rows of 12
// pixels. It takes no mouse or keys and carries no value.
class CBrowser : public CMultiControl
{
public:
    static constexpr VSTGUI::CCoord kRowHeight = 12;

    CBrowser(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, long tag,
             VSTGUI::CBitmap* background);
    CBrowser(const CBrowser& other);
    ~CBrowser() override;

    // Copies the names and structure below `node`; without a parent the tree is replaced.
    // The caller keeps the library tree still meanwhile.
    virtual void copyToBrowserNode(CNode* node, CBrowserNode* parent);
    virtual void drawEntry(VSTGUI::CDrawContext* context, const VSTGUI::CRect& update, unsigned long level,
                           CBrowserNode* node, VSTGUI::CRect& row);
    // A worker's finished callback that fills the browser (the user data) from the folder
    // scan's library; whoever installs it hands the drawing over to the editor's thread.
    static void threadCallback(CThread* thread, void* userData);

    CBrowserNode* getRoot() const { return root; }

    bool isTypeOf(const char* name) const override;
    VSTGUI::CBaseObject* newCopy() const override { return new CBrowser(*this); }
    void draw(VSTGUI::CDrawContext* context) override { drawRect(context, getViewSize()); }
    void drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& update) override;
    void setValue(float) override {}
    float getValue() const override { return 0; }
    void setValue(long, float) override {}
    float getValue(long) const override { return 0; }
    // The browser's tags are never set, so it reports none: no value reaches it.
    bool hasTag(long tag) const override;
    void getAllTags(std::vector<long>& tags) const override;

protected:
    void deleteTree();

    CBrowserNode* root = nullptr;
    int64_t tags[3] = {-1, -1, -1};
};
