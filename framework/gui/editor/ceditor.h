#pragma once

#include "aeffguieditor.h"
#include "ccontrol.h"
#include "editordirtymarks.h"
#include "editornotices.h"
#include "editorservices.h"
#include "ezxml.h"
#include "imidicontrol.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CBitmapManager;
class CEdit;
class CIndexedMenu;
class CMultiControl;
class CTable;
class Clipboard;
class PlugIn;
struct ViewAttributes;

namespace VSTGUI
{
class CBitmap;
class CFontDesc;
class CDragContainer;
class CTextEdit;
class CViewContainer;
} // namespace VSTGUI

// The framework's editor: every window it shows is built from the layout document
// "morva_editor.xml", whose controls it binds to the plug-in's parameters. Its view tree
// exists only while it is open. All of it runs on the main thread, except the notices of
// changed values, which any thread may send: from another thread they only mark what changed,
// and idle shows it.
class CEditor : public VSTGUI::AEffGUIEditor,
                public VSTGUI::CControlListener,
                public IMIDIControlListener,
                public EditorNotices,
                public EditorServices
{
public:
    // The toolkit's geometry, not the XML helpers' own.
    using CRect = VSTGUI::CRect;
    using CPoint = VSTGUI::CPoint;
    using CColor = VSTGUI::CColor;
    using CView = VSTGUI::CView;
    using CControl = VSTGUI::CControl;
    using CViewContainer = VSTGUI::CViewContainer;
    using CBitmap = VSTGUI::CBitmap;
    using CButtonState = VSTGUI::CButtonState;
    using ViewMap = std::multimap<int64_t, CView*>;

    // The view-map keys of the controls with many tags and of the views without one.
    static constexpr int64_t kMultiControlKey = -1;
    static constexpr int64_t kNoControlKey = -99;
    // The 64-bit view attribute holding a view's part (-1: the current part).
    static constexpr VSTGUI::CViewAttributeID kPartAttribute = VSTGUI::makeViewAttributeID("part");

    explicit CEditor(void* effect);
    ~CEditor() override;

    // Host face.
    bool open(void* window) override;
    // The window's size, from the layout, which this reads if nothing has yet.
    bool getRect(ERect** rect) override;
    void close() override;
    void idle() override;
    VSTGUI::int32 getKnobMode() const override;
    void setParameter(VstInt32 index, float value) override;

    // The frame's gesture reports.
    void beginEdit(VSTGUI::int32 index) override { beginEdit(long(index)); }
    void endEdit(VSTGUI::int32 index) override { endEdit(long(index)); }

    // The parameter display: the views of its three parameters describe this control.
    virtual void showParameterDisplay(CControl* control);
    CControl* getDisplayControl() const { return displayControl; }
    // The text for a value of the view's parameter, or the text left unchanged; the view is
    // the user data. The text holds 256 bytes.
    static void stringConvert(float value, char* text, void* view);

    // The inline edit: a double click on a control opens a field over it for a typed value.
    VSTGUI::int32 controlModifierClicked(CControl* control, CButtonState buttons) override;
    virtual bool showControlEdit(CControl* control, CButtonState buttons, const char* text);
    virtual void hideControlEdit();
    CEdit* getInlineEdit() const { return inlineEdit; }

    // Requests of views, passed to the plug-in with the view's part; lists hold program numbers.
    void executeEdit(CView* view, int64_t tag, std::vector<int32_t>& list, int32_t command) override;
    bool isEditAvailable(CView* view, int64_t tag, int32_t command) override;
    bool canExecuteEdit(CView* view, int64_t tag, const std::vector<int32_t>& list, int32_t command) override;
    bool GetNewDragStartInfo(CView* view, int64_t tag, const int32_t* programs, int32_t count,
                             std::unique_ptr<char[]>& files, std::unique_ptr<char[]>& text) override;
    virtual bool copyToClipboard(CView* view, int64_t tag, const std::vector<int32_t>& list, Clipboard& board,
                                 int32_t mode);
    virtual bool pasteFromClipboard(CView* view, int64_t tag, std::vector<int32_t>& list, Clipboard& board,
                                    int32_t mode);
    bool checkDrag(CView* view, int64_t tag, const std::vector<int32_t>& list, VSTGUI::CDragContainer* drag,
                   bool& sameInstance, int64_t& sourceTag, int32_t& mode) override;
    bool pasteFromDrag(CView* view, int64_t tag, std::vector<int32_t>& list, VSTGUI::CDragContainer* drag,
                       int32_t mode) override;
    void drawShape(CControl* control, float* buffer, int32_t count, int64_t tag) override;
    void AddDragPathInternal(const char* path, bool freeAll) override;
    // The plug-in's; empty, and no dialog opens, without one.
    std::string getDialogFolder() const override;
    bool simpleFileDialog(int32_t command, const std::string& title, const std::vector<CFileType>& types,
                          const std::string& folder, FileDialogDone then) override;

    // Controls.
    void valueChanged(CControl* control) override;
    void controlBeginEdit(CControl* control) override { currentControl = control; }
    void controlEndEdit(CControl* control) override
    {
        (void)control;
        currentControl = nullptr;
    }
    virtual void beginEdit(long tag);
    virtual void endEdit(long tag);
    void sendMIDIEventToPlugIn(IMIDIControl* control, VstMidiEvent* event) override;

    // From the plug-in.
    void updateControls() override;
    virtual void updateControlValueRanges(CControl* control);
    // Takes the inline field out of the view tree when it is the control that just finished.
    bool retireInlineEdit(CControl* control);
    virtual void updateControlValueRanges(int32_t part, int64_t tag);
    void sendMIDIEventToControls(VstMidiEvent* event) override;
    void valueListChanged(int64_t tag) override;
    void showAlert(const std::string& title, const std::string& message) override;
    // A table's entry and postfix texts from its parameters' value texts.
    virtual void fillTable(CTable* table);

    PlugIn* getPlugIn() const;
    virtual bool isDiscreteControl(CControl* control, int64_t tag);
    virtual int32_t getViewPart(CView* view);

    // The layout document.
    virtual ezxml_t openEditorXML();
    virtual void readXMLFrameSize(ezxml_t root);
    virtual void readXMLDefaults(ezxml_t root);
    virtual void readXMLBitmaps(ezxml_t root);
    virtual void readXML(ezxml_t root);
    virtual void readXMLStructure(ezxml_t element, CViewContainer* container);
    // One view for one element, or null; the caller owns it.
    virtual CView* createView(ezxml_t element, VSTGUI::CControlListener* listener, long tagOffset);
    // The widget families of createView, one for each row of the view types; each builds
    // the types of its own and answers null for any other.
    using ViewFamily = CView*(int64_t type, ezxml_t element, ViewAttributes& attributes,
                              VSTGUI::CControlListener* listener);
    virtual ViewFamily createContainerView;
    virtual ViewFamily createTextView;
    virtual ViewFamily createKnobView;
    virtual ViewFamily createButtonView;
    virtual ViewFamily createMenuView;
    virtual ViewFamily createPageView;
    virtual ViewFamily createGraphicView;
    virtual ViewFamily createGraphicEditorView;
    virtual ViewFamily createTableView;
    virtual ViewFamily createBrowserView;
    virtual void addView(CView* view, CViewContainer* container);
    virtual int64_t getViewType(const char* name);
    virtual CBitmap* getBitmap(const std::string& name);
    virtual CBitmap* XMLGetBitmapProp(ezxml_t element, const char* attribute);
    virtual int64_t XMLGetParameter(ezxml_t element, long part, const char* attribute);
    virtual int32_t getStyle(std::string text);
    virtual int32_t getBrowserStyle(std::string text);
    virtual int32_t getHorizontalTextAlign(std::string text);
    virtual int32_t getVerticalTextAlign(std::string text);
    virtual int32_t getTabPosition(std::string text);
    void InitBitmapFonts();

    // What tests and the product look at.
    bool isEditorOpen() const { return openFlag; }
    int64_t getFrameTag() const { return frameTag; }
    const ViewMap& getViewMap() const { return viewMap; }
    const std::vector<IMIDIControl*>& getMIDIControls() const { return midiControls; }
    VSTGUI::CFontDesc* getDefaultFont() const { return defaultFont; }
    CControl* getCurrentControl() const { return currentControl; }
    const ERect& getEditorRect() const { return rect; }

protected:
    // Whether the caller runs on the thread that builds and idles the views.
    bool onMainThread() const
    {
        return std::this_thread::get_id() == mainThread.load(std::memory_order_relaxed);
    }
    // setParameter's work on the views, on the main thread.
    void applyParameter(int64_t index, float value);
    // The same for a host index, through the controls it reaches, found once per open.
    void applyHostParameter(int64_t index, float value);
    void bindHostIndexes();
    // Range, default and wheel step of one control, as the plug-in gives them for its tag.
    void applyRange(CControl* control, int32_t part, int64_t tag);
    // The same for one of a multi-tag control's tags.
    void applyMultiRange(CMultiControl* multi, int32_t part, int64_t tag);
    // The ranges of a control just made, of its own tags only: the views made before it keep
    // theirs, and going through every view of each tag made opening quadratic.
    void applyOwnRanges(CControl* control);
    // Selects the menu's entry for the parameter's real value.
    void showIndexedValue(CIndexedMenu* menu, int32_t part, int64_t tag, float real);
    // Releases the view tree (close without the host's part).
    void releaseViews();
    // Before the views go: the keys the keyboard holds are released and every gesture still
    // open is ended with the host.
    void letGoOfEverything();
    void setDeferredInvalidation(CView* view);

    // Reads the layout's size, defaults and bitmaps, once.
    void readLayout();
    // The values one view shows, as updateControls gives every view.
    void updateView(CView* view);
    // Builds the waiting pages now shown, with their values, lists and ranges; only outside the
    // editor's own loops over its views, on the main thread.
    void buildShownPages();
    // Held while the editor goes over its views: pages shown meanwhile are built when the
    // outermost one ends.
    class ViewScope
    {
    public:
        explicit ViewScope(CEditor& editor) : editor(editor) { ++editor.viewDepth; }
        ~ViewScope()
        {
            if (--editor.viewDepth == 0)
                editor.buildShownPages();
        }
        ViewScope(const ViewScope&) = delete;
        ViewScope& operator=(const ViewScope&) = delete;

    private:
        CEditor& editor;
    };

    bool layoutAsked = false;
    bool layoutRead = false;
    // The layout read by readLayout, until the next open builds its views from it.
    ezxml_t layoutDocument = nullptr;
    VSTGUI::CFontDesc* defaultFont = nullptr;
    int64_t frameTag;
    CControl* displayControl = nullptr;
    int64_t displayTag;
    int64_t controlModeIndex;
    ViewMap viewMap;
    std::vector<IMIDIControl*> midiControls;
    // Held with a reference of the editor's own while it exists.
    CEdit* inlineEdit = nullptr;
    // The control the inline edit lies over.
    CControl* inlineEditControl = nullptr;
    CControl* currentControl = nullptr;
    CBitmapManager* bitmapManager = nullptr;
    CView* deferredInvalidationView = nullptr;
    int32_t deferredInvalidationCountdown = 0;
    bool openFlag = false;

private:
    bool waitsToBeShown(ezxml_t element, CView* view);

    // A page (a container whose first child switches it) is built with its switch alone and
    // waits, with its element, until it is first shown; the document stays while any waits.
    struct WaitingPage
    {
        CViewContainer* container;
        ezxml_t element;
        ezxml_t pageSwitch;
    };
    std::vector<WaitingPage> waitingPages;
    ezxml_t pageDocument = nullptr;
    int32_t viewDepth = 0;
    std::vector<CView*>* builtViews = nullptr;
    ezxml_t builtSwitch = nullptr;
    // Views built beside the frame at the root: bound, shown nowhere, released at close.
    std::vector<CView*> unplacedViews;
    // What each host index reaches, in the order setParameter visits it: the controls under
    // its per-part tag, under its plain index, then the multi-tag controls that have the tag.
    // Views that follow the current part are taken only while it is the index's part.
    struct HostBinding
    {
        CControl* control;
        bool followsPart;
        bool multi;
        bool indexedMenu;
        bool edit;
    };
    struct HostIndex
    {
        int32_t part;
        int64_t tag;
        uint32_t first;
        uint32_t end;
    };
    std::vector<HostIndex> hostIndexes;
    std::vector<HostBinding> hostBindings;
    // The host indexes of the gestures begun and not yet ended, in beginning order.
    std::vector<VstInt32> openGestures;
    // The channel each note a MIDI control sounds went out on: its note-off goes there too,
    // also once the control's part has changed.
    struct SoundingNote
    {
        IMIDIControl* control;
        uint8_t note;
        uint8_t channel;
    };
    std::vector<SoundingNote> soundingNotes;
    // Written by open on the main thread while other threads may be asking.
    std::atomic<std::thread::id> mainThread;
    EditorDirtyMarks dirtyValues;
    EditorDirtyMarks dirtyValueLists;
    // While the layout is read: the tags that have a menu or a table so far.
    std::vector<int64_t>* listTags = nullptr;
};

// A drag's items on a board of their own: files as files, texts as texts.
void dragToClipboard(VSTGUI::CDragContainer* drag, Clipboard& board);

// One step of a parameter as a fraction of its range: 1 / (steps - 1) for two steps or more,
// else 0.01.
float stepFraction(float stepCount);
// The coarse and fine resolutions of a slider display over the range.
void sliderDisplayResolution(float minimum, float maximum, float fraction, float& coarse, float& fine);
