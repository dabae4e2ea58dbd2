// The editor object: reading the layout document, opening, idling and closing.
#include "ceditor.h"

#include "bundleresources.h"
#include "calertdialog.h"
#include "cbitmap.h"
#include "cbitmapmanager.h"
#include "cfontdesc.h"
#include "cedit.h"
#include "cframe.h"
#include "cknob.h"
#include "ctextedit.h"
#include "debugout.h"
#include "internalparameters.h"
#include "parametertype.h"
#include "plugin.h"
#include "viewtypes.h"
#include "xmlhelpers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{
VstInt16 toInt16(double value)
{
    if (!std::isfinite(value))
        return 0;
    return VstInt16(std::clamp(std::trunc(value), double(SHRT_MIN), double(SHRT_MAX)));
}

// A view is shown where it and every container around it up to the frame are.
bool shownInFrame(VSTGUI::CView* view, VSTGUI::CFrame* frame)
{
    for (; view; view = view->getParentView())
    {
        if (!view->isVisible())
            return false;
        if (view == frame)
            return true;
    }
    return false;
}

bool holdsFileBrowser(ezxml_t element)
{
    for (ezxml_t child = XMLGetFirstChild(element); child; child = XMLGetNextChild(child))
        if (std::strcmp(ezxml_name(child), "CFileBrowser") == 0 || holdsFileBrowser(child))
            return true;
    return false;
}
} // namespace

CEditor::CEditor(void* effect)
    : AEffGUIEditor(effect), frameTag(kParameterInvalidIndex), displayTag(kParameterInvalidIndex),
      controlModeIndex(kParameterInvalidIndex), mainThread(std::this_thread::get_id())
{
    defaultFont = VSTGUI::kNormalFont;
    defaultFont->remember();
    bitmapManager = CBitmapManager::instance();
    setKnobMode(VSTGUI::kLinearMode);
    // A lookup installed before (a test's, a host's) is kept. The compiled-in pictures stay in
    // place with the module, which is never unloaded, so bitmaps read them there.
    if (!CBitmap::getResourceLookup())
        CBitmap::setResourceLookup(findBundleResource, true);
}

CEditor::~CEditor()
{
    XMLFree(std::exchange(layoutDocument, nullptr));
    // A host may destroy the instance with the editor still open.
    releaseViews();
    if (defaultFont)
        defaultFont->forget();
    bitmapManager = nullptr;
    CBitmapManager::release();
}

PlugIn* CEditor::getPlugIn() const
{
    return dynamic_cast<PlugIn*>(effect);
}

ezxml_t CEditor::openEditorXML()
{
    PlugIn* plugIn = getPlugIn();
    return plugIn ? plugIn->openXML("morva_editor.xml") : nullptr;
}

// An instance that never shows its window never reads the layout: it is read at the first
// request for the window's size, its bitmaps or the window, and the document stays for the
// open that follows, so a first open parses it once.
void CEditor::readLayout()
{
    if (layoutAsked)
        return;
    layoutAsked = true;
    layoutDocument = openEditorXML();
    if (!layoutDocument)
        return;
    readXMLFrameSize(layoutDocument);
    readXMLDefaults(layoutDocument);
    readXMLBitmaps(layoutDocument);
    layoutRead = true;
}

bool CEditor::getRect(ERect** outRect)
{
    readLayout();
    return AEffGUIEditor::getRect(outRect);
}

void CEditor::readXMLFrameSize(ezxml_t root)
{
    ::CRect size;
    if (!XMLGetRectProp(XMLGetChild(root, "CFrame"), "Size", size))
        return;
    rect.top = 0;
    rect.left = 0;
    rect.bottom = toInt16(size.bottom - size.top);
    rect.right = toInt16(size.right - size.left);
}

void CEditor::readXMLDefaults(ezxml_t root)
{
    if (defaultFont)
        defaultFont->forget();
    defaultFont = VSTGUI::kNormalFont;
    defaultFont->remember();
    ezxml_t defaults = XMLGetChild(root, "Defaults");
    FontDescription font;
    ::CColor colour;
    if (defaults && XMLGetFont(defaults, font, colour))
    {
        defaultFont->forget();
        defaultFont = new VSTGUI::CFontDesc(font.name.c_str(), font.size, font.style);
    }
}

void CEditor::readXMLBitmaps(ezxml_t root)
{
    if (bitmapManager)
        bitmapManager->readXMLBitmaps(root);
}

bool CEditor::open(void* window)
{
    mainThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    AEffGUIEditor::open(window);
    PlugIn* plugIn = getPlugIn();
    // What was queued while closed belongs to no control any more: held notes would stick.
    VstMidiEvent stale;
    while (plugIn && plugIn->popEventFromEditorQueue(stale))
    {
    }
    dirtyValues.clear();
    dirtyValueLists.clear();
    readLayout();
    ezxml_t document = std::exchange(layoutDocument, nullptr);
    if (!document)
        document = openEditorXML();
    // The pages shown by the first values are built when the scope ends.
    ViewScope scope(*this);
    readXML(document);
    if (waitingPages.empty())
        XMLFree(document);
    else
        pageDocument = document;
    if (layoutRead)
        InitBitmapFonts();
    controlModeIndex = plugIn ? plugIn->getParameterIndex(0, "Control Mode") : kParameterInvalidIndex;
    openFlag = true;
    updateControls();
    return true;
}

void CEditor::readXML(ezxml_t root)
{
    if (!root)
        return;
    letGoOfEverything();
    releaseViews();
    readXMLStructure(root, nullptr);
}

void CEditor::readXMLStructure(ezxml_t element, CViewContainer* container)
{
    // Filling a tag's list changes only its menus and tables; its other displays are just
    // marked for drawing. So a display that joins a tag without either is only marked: filling
    // the list for each of many displays of one tag would go over all of them every time.
    std::vector<int64_t> lists;
    struct Scope
    {
        std::vector<int64_t>*& tags;
        bool outermost;
        ~Scope()
        {
            if (outermost)
                tags = nullptr;
        }
    } scope{listTags, listTags == nullptr};
    if (scope.outermost)
        listTags = &lists;
    for (ezxml_t child = XMLGetFirstChild(element); child; child = XMLGetNextChild(child))
    {
        // The frame is the root of the window: one, at the top of the document.
        if (container && getViewType(ezxml_name(child)) == 0)
        {
            DebugOut("layout: a CFrame inside a container is skipped\n");
            continue;
        }
        // A page built before it is first shown already holds its switch.
        if (child == builtSwitch)
            continue;
        CView* view = createView(child, this, 0);
        if (!view)
            continue;
        addView(view, container);
        if (view->isTypeOf("CViewContainer") && !waitsToBeShown(child, view))
            readXMLStructure(child, static_cast<CViewContainer*>(view));
        if (view->isTypeOf("CParamDisplay") || view->isTypeOf("CTable"))
        {
            const int64_t tag = static_cast<CControl*>(view)->getTag();
            const bool list = view->isTypeOf("COptionMenu") || view->isTypeOf("CTable");
            const bool known = std::find(listTags->begin(), listTags->end(), tag) != listTags->end();
            if (list && !known)
                listTags->push_back(tag);
            if (list || known || tag == kInternalProgram || tag == kInternalProgramList)
                valueListChanged(tag);
            else
                view->setDirty();
        }
    }
}

// Most of a layout lies on pages that are hidden, and building views is most of an open: a
// page waits with its switch alone, which shows it, until it is first shown. A page with a
// file browser is built at once: the browser starts the library's scan, which an open starts.
bool CEditor::waitsToBeShown(ezxml_t element, CView* view)
{
    ezxml_t first = XMLGetFirstChild(element);
    if (getViewType(ezxml_name(element)) != kContainerView || !first ||
        getViewType(ezxml_name(first)) != kVisiblerView || holdsFileBrowser(element))
        return false;
    CView* pageSwitch = createView(first, this, 0);
    if (!pageSwitch)
        return false;
    auto* container = static_cast<CViewContainer*>(view);
    addView(pageSwitch, container);
    waitingPages.push_back({container, element, first});
    return true;
}

void CEditor::buildShownPages()
{
    if (waitingPages.empty() || viewDepth != 0 || !openFlag || !frame || !onMainThread())
        return;
    // Values given to the new views may show further pages, or close the editor.
    ++viewDepth;
    for (bool built = true; built && openFlag;)
    {
        built = false;
        for (size_t n = 0; n < waitingPages.size() && !built; ++n)
        {
            if (!shownInFrame(waitingPages[n].container, frame))
                continue;
            const WaitingPage page = waitingPages[n];
            waitingPages.erase(waitingPages.begin() + std::ptrdiff_t(n));
            built = true;
            std::vector<CView*> views;
            builtViews = &views;
            builtSwitch = page.pageSwitch;
            readXMLStructure(page.element, page.container);
            builtSwitch = nullptr;
            builtViews = nullptr;
            // The host's indexes are bound again, with the new controls, at their next value.
            hostIndexes.clear();
            hostBindings.clear();
            for (CView* view : views)
                if (openFlag)
                    updateView(view);
        }
    }
    --viewDepth;
    if (waitingPages.empty())
        XMLFree(std::exchange(pageDocument, nullptr));
}

void CEditor::addView(CView* view, CViewContainer* container)
{
    if (!view)
        return;
    if (builtViews)
        builtViews->push_back(view);
    int64_t key = kNoControlKey;
    if (view->isTypeOf("CMultiControl"))
        key = kMultiControlKey;
    else if (view->isTypeOf("CControl"))
        key = static_cast<CControl*>(view)->getTag();
    viewMap.emplace(key, view);
    if (container)
        container->addView(view);
    else if (view->isTypeOf("CFrame") && !frame)
        frame = static_cast<VSTGUI::CFrame*>(view);
    else
        unplacedViews.push_back(view);
    if (view->isTypeOf("CControl"))
        applyOwnRanges(static_cast<CControl*>(view));
}

void CEditor::close()
{
    // A chooser of this window's goes with it; its answer would find no window to act in.
    if (PlugIn* plugIn = getPlugIn())
        plugIn->closeFileDialog();
    letGoOfEverything();
    releaseViews();
    AEffGUIEditor::close();
}

void CEditor::releaseViews()
{
    openFlag = false;
    // A field still open goes with the tree; the editor's own reference is dropped after it.
    CEdit* edit = std::exchange(inlineEdit, nullptr);
    inlineEditControl = nullptr;
    // Views die with the frame; the map and lists must not point at them afterwards.
    if (VSTGUI::CFrame* old = frame)
    {
        frame = nullptr;
        old->forget();
    }
    for (CView* view : unplacedViews)
        view->forget();
    unplacedViews.clear();
    waitingPages.clear();
    XMLFree(std::exchange(pageDocument, nullptr));
    midiControls.clear();
    soundingNotes.clear();
    viewMap.clear();
    hostIndexes.clear();
    hostBindings.clear();
    displayControl = nullptr;
    deferredInvalidationView = nullptr;
    deferredInvalidationCountdown = 0;
    currentControl = nullptr;
    if (edit)
        edit->forget();
}

// Shown only where the user can see it: an editor open on the main thread.
void CEditor::showAlert(const std::string& title, const std::string& message)
{
    if (onMainThread() && frame)
        showAlertDialog(frame, kAlertStop, kAlertOK, title.c_str(), message.c_str());
}

void CEditor::setDeferredInvalidation(CView* view)
{
    deferredInvalidationView = view;
    deferredInvalidationCountdown = 2;
}

void CEditor::idle()
{
    // Pages shown by what idle applies are built before the window draws.
    if (ViewScope scope(*this); PlugIn* plugIn = getPlugIn())
    {
        plugIn->pollFileDialogs();
        VstMidiEvent event;
        while (plugIn->popEventFromEditorQueue(event))
            sendMIDIEventToControls(&event);
        // What other threads changed since the last idle.
        if (openFlag)
        {
            if (dirtyValues.takeAll())
            {
                dirtyValues.take([](int64_t) {});
                updateControls();
            }
            else
            {
                dirtyValues.take([&](int64_t index)
                                 { applyParameter(index, plugIn->getParameter(VstInt32(index))); });
            }
            if (dirtyValueLists.takeAll())
            {
                std::vector<int64_t> tags;
                for (const auto& [key, view] : viewMap)
                    if (view->isTypeOf("CParamDisplay") || view->isTypeOf("CTable"))
                        tags.push_back(static_cast<CControl*>(view)->getTag());
                for (int64_t tag : tags)
                    valueListChanged(tag);
            }
            dirtyValueLists.take([&](int64_t tag) { valueListChanged(tag); });
        }
    }
    if (deferredInvalidationView && deferredInvalidationCountdown != 0)
    {
        if (--deferredInvalidationCountdown == 0)
        {
            if (frame)
                frame->invalid();
            deferredInvalidationView = nullptr;
        }
    }
    AEffGUIEditor::idle();
}

VSTGUI::int32 CEditor::getKnobMode() const
{
    PlugIn* plugIn = getPlugIn();
    if (plugIn && controlModeIndex != kParameterInvalidIndex)
    {
        const float real = plugIn->getValueReal(0, controlModeIndex);
        const long mode = std::isfinite(real) ? std::lround(real) : 0;
        if (mode == 1)
            return VSTGUI::kCircularMode;
        if (mode != 0)
            return VSTGUI::kLinearMode;
    }
    return AEffGUIEditor::getKnobMode();
}

void CEditor::InitBitmapFonts()
{
    if (layoutRead && bitmapManager)
        bitmapManager->InitBitmapFonts(frame);
}
