#include "cbrowser.h"
#include "cdrawcontext.h"
#include "cnode.h"

#include <gtest/gtest.h>

using namespace VSTGUI;

namespace gui_test
{
namespace
{
// root: A (A1), B
struct LibraryTree
{
    LibraryTree()
    {
        root.setName("Root");
        a->setName("A");
        a1->setName("A1");
        b->setName("B");
        root.addChild(a);
        a->addChild(a1);
        root.addChild(b);
    }
    ~LibraryTree() { root.deleteAllDescendants(); }
    CNode root;
    CNode* a = new CNode;
    CNode* a1 = new CNode;
    CNode* b = new CNode;
};

struct Drawn
{
    std::vector<std::string> texts;
    std::vector<CRect> rows;
};

Drawn draw(CBrowser& browser)
{
    COffscreenContext image(200, 100);
    CDrawLog log;
    image.setDrawLog(&log);
    browser.draw(&image);
    Drawn drawn;
    for (const CDrawCall& call : log)
        if (call.kind == CDrawCall::kString)
            drawn.texts.push_back(call.text);
        else if (call.kind == CDrawCall::kRect)
            drawn.rows.push_back(call.rect);
    return drawn;
}
} // namespace

TEST(BrowserTest, ATreeDrawsAsIndentedFramedRowsWithoutItsRoot)
{
    const int32 live = CBaseObject::getLiveObjectCount();
    {
        LibraryTree tree;
        CBrowser browser(CRect(10, 20, 110, 80), nullptr, -1, nullptr);
        EXPECT_TRUE(draw(browser).texts.empty()) << "no tree, no rows";
        browser.copyToBrowserNode(&tree.root, nullptr);
        Drawn drawn = draw(browser);
        EXPECT_EQ(drawn.texts, (std::vector<std::string>{"A", "A1", "B"}));
        ASSERT_EQ(drawn.rows.size(), 3u);
        EXPECT_EQ(drawn.rows[0], CRect(10, 20, 110, 32));
        EXPECT_EQ(drawn.rows[1], CRect(22, 32, 110, 44));
        EXPECT_EQ(drawn.rows[2], CRect(10, 44, 110, 56));

        CBrowserNode* a = browser.getRoot()->getChild(0);
        a->getChild(0)->select(true);
        a->select(true);
        a->expand(false);
        EXPECT_FALSE(a->isSelected());
        EXPECT_FALSE(a->getChild(0)->isSelected());
        EXPECT_EQ(draw(browser).texts, (std::vector<std::string>{"A", "B"}));

        // A second copy replaces the first.
        tree.b->setName("C");
        browser.copyToBrowserNode(&tree.root, nullptr);
        EXPECT_EQ(draw(browser).texts, (std::vector<std::string>{"A", "A1", "C"}));

        std::vector<long> tags{5, 6};
        browser.getAllTags(tags);
        EXPECT_TRUE(tags.empty()) << "the browser's tags are never set";
        EXPECT_FALSE(browser.hasTag(-1));
    }
    EXPECT_EQ(CBaseObject::getLiveObjectCount(), live);
}
} // namespace gui_test
