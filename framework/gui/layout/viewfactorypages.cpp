// The visibility switch and the splash container of the layout.
#include "ceditor.h"

#include "csplashcontainer.h"
#include "cvisibler.h"
#include "viewattributes.h"

CEditor::CView* CEditor::createPageView(int64_t type, ezxml_t element, ViewAttributes& attributes,
                                        VSTGUI::CControlListener* listener)
{
    switch (type)
    {
    case 3:
    {
        auto* visibler = new CVisibler(attributes.size, listener, VSTGUI::int32(attributes.tag), attributes.background);
        visibler->setNormal(readBool(element, "Normal", true));
        // The range is the one value that shows the parent, whatever the parameter's range.
        const float onValue = readNumber<float>(element, "OnValue", 1);
        attributes.maximum = onValue;
        attributes.minimum = onValue - 1;
        return visibler;
    }
    case 46:
    {
        auto* splash = new CSplashContainer(attributes.size, frame, attributes.background);
        splash->setBackgroundOffset(attributes.backOffset);
        splash->setBackgroundColor(attributes.backColour);
        return splash;
    }
    default:
        return nullptr;
    }
}
