// The frame and the containers of the layout.
#include "ceditor.h"

#include "ccontainer.h"
#include "ceditorframe.h"
#include "cforwarddragcontainer.h"
#include "cscrollview.h"
#include "csearchfieldcontainer.h"
#include "csplashcontainer.h"
#include "ctabview.h"
#include "debugout.h"
#include "viewattributes.h"
#include "viewtypes.h"

// Builds the editor's frame and the views that hold other views, and returns null for any other
// type or for a second frame. The frame has to come first: the containers, the tab view and the
// scroll view are constructed with the frame member, which this method reads but does not set
// itself.
CEditor::CView* CEditor::createContainerView(int64_t type, ezxml_t element, ViewAttributes& attributes,
                                             VSTGUI::CControlListener*)
{
    switch (type)
    {
    case kFrameView:
    {
        // The test stands before the write to frameTag, so a skipped second frame cannot replace
        // the first one's tag.
        if (frame)
        {
            DebugOut("layout: a second CFrame is skipped\n");
            return nullptr;
        }
        frameTag = attributes.tag;
        auto* editorFrame = new CEditorFrame(attributes.size, systemWindow, this);
        editorFrame->setBackground(attributes.background);
        editorFrame->setBackgroundOffset(attributes.backOffset);
        editorFrame->setBackgroundColor(attributes.backColour);
        return editorFrame;
    }
    case kForwardDragContainerView:
    case kContainerView:
    case kSearchFieldContainerView:
    case kSplashContainerView:
    {
        // The four kinds differ in class alone. Held through their common base, they share the
        // background settings below.
        CContainer* container = nullptr;
        if (type == kForwardDragContainerView)
            container = new CForwardDragContainer(attributes.size, frame, attributes.background);
        else if (type == kSearchFieldContainerView)
            container = new CSearchFieldContainer(attributes.size, frame, attributes.background);
        else if (type == kSplashContainerView)
            container = new CSplashContainer(attributes.size, frame, attributes.background);
        else
            container = new CContainer(attributes.size, frame, attributes.background);
        container->setBackgroundOffset(attributes.backOffset);
        container->setBackgroundColor(attributes.backColour);
        return container;
    }
    case kTabView:
        return new VSTGUI::CTabView(
            attributes.size, frame, nullptr, attributes.background,
            VSTGUI::CTabView::TabPosition(getTabPosition(readText(element, "TabPosition"))),
            attributes.style);
    case kScrollView:
    {
        // The content starts out as large as the view itself, which is the fallback for an element
        // without a ContainerSize.
        VSTGUI::CRect containerSize = attributes.size;
        readRect(element, "ContainerSize", containerSize);
        const double scrollbarSize = readNumber<double>(element, "ScrollbarSize", 16);
        // A size of 0 or less is replaced by 16 in the constructor call below: 12 stays 12, while
        // 0 and -3 become 16.
        auto* scroll = new VSTGUI::CScrollView(attributes.size, containerSize, frame,
                                               getBrowserStyle(attributes.styleText),
                                               scrollbarSize > 0 ? scrollbarSize : 16, attributes.background);
        colourScrollbars(scroll, element);
        return scroll;
    }
    default:
        return nullptr;
    }
}
