// The visibility switch of the layout, which shows its parent while its parameter has one value.
#include "ceditor.h"

#include "cvisibler.h"
#include "viewattributes.h"
#include "viewtypes.h"

CEditor::CView* CEditor::createPageView(int64_t type, ezxml_t element, ViewAttributes& attributes,
                                        VSTGUI::CControlListener* listener)
{
    if (type != kVisiblerView)
        return nullptr;
    auto* visibler =
        new CVisibler(attributes.size, listener, VSTGUI::int32(attributes.tag), attributes.background);
    visibler->setNormal(readBool(element, "Normal", true));
    // The range is the one value that shows the parent, whatever the parameter's range.
    const float onValue = readNumber<float>(element, "OnValue", 1);
    attributes.maximum = onValue;
    attributes.minimum = onValue - 1;
    return visibler;
}
