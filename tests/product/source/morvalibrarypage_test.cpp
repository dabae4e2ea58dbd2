// The shipped library page: one search field reaches both the program table and the browser.
#include "ceditor.h"
#include "cfilebrowser.h"
#include "cfilebrowsercontroller.h"
#include "csearchfieldcontainer.h"
#include "morvatestsupport.h"
#include "toolkitharness.h"

using VSTGUI::harness::findView;

TEST_F(MorvaTest, TheLibrarySearchReachesTheProgramTableAndTheBrowser)
{
    start();
    auto* editor = dynamic_cast<CEditor*>(morva->getEditor());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->open(nullptr));
    auto* field = findView<CSearchFieldContainer>(editor->getFrame());
    auto* browser = findView<CFileBrowser>(editor->getFrame());
    ASSERT_TRUE(field && browser && field->getSearchEdit());

    field->getSearchEdit()->setText("Pad");
    field->valueChanged(field->getSearchEdit());
    EXPECT_EQ(browser->getFileBrowserController()->getSearchText(), "Pad");
    // The receivers are found at the first search: the table and the browser.
    EXPECT_EQ(field->getReceiverCount(), 2u);
    editor->close();
}
