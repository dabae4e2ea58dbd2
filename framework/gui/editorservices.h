#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CFileType;

namespace VSTGUI
{
class CControl;
class CControlListener;
class CDragContainer;
class CView;
} // namespace VSTGUI

// What a widget asks of the editor that built it. The editor answers each request with the
// view's part; lists hold program numbers. Widgets reach the editor only through this, so
// they never depend on the editor or the plug-in behind it.
class EditorServices
{
public:
    // The services of the editor showing the view, or null when the view is in no window or
    // the window's editor offers none.
    static EditorServices* of(const VSTGUI::CView* view);
    // The same for a control listener that is such an editor.
    static EditorServices* ofListener(VSTGUI::CControlListener* listener);

    // Drags onto a view: whether the view takes this one (and how: mode 1 copies, 3 moves),
    // and the drop itself.
    virtual bool checkDrag(VSTGUI::CView* view, int64_t tag, const std::vector<int32_t>& list,
                           VSTGUI::CDragContainer* drag, bool& sameInstance, int64_t& sourceTag,
                           int32_t& mode) = 0;
    virtual bool pasteFromDrag(VSTGUI::CView* view, int64_t tag, std::vector<int32_t>& list,
                               VSTGUI::CDragContainer* drag, int32_t mode) = 0;
    // Drags out of a view: the files and text a drag of these programs carries, and the paths
    // this instance's own drags hold (freeAll forgets them first).
    virtual bool GetNewDragStartInfo(VSTGUI::CView* view, int64_t tag, const int32_t* programs, int32_t count,
                                     std::unique_ptr<char[]>& files, std::unique_ptr<char[]>& text) = 0;
    virtual void AddDragPathInternal(const char* path, bool freeAll) = 0;

    // The curve a shape display shows, count values into buffer.
    virtual void drawShape(VSTGUI::CControl* control, float* buffer, int32_t count, int64_t tag) = 0;

    // Edit commands of a view's context menu.
    virtual void executeEdit(VSTGUI::CView* view, int64_t tag, std::vector<int32_t>& list,
                             int32_t command) = 0;
    virtual bool isEditAvailable(VSTGUI::CView* view, int64_t tag, int32_t command) = 0;
    virtual bool canExecuteEdit(VSTGUI::CView* view, int64_t tag, const std::vector<int32_t>& list,
                                int32_t command) = 0;

    // Choosing files: where the next dialog opens (the folder last used, at first the user's
    // library), and the dialog itself (0 load one file, 1 save a file, 2 load several, 3 choose
    // a folder). The chooser runs beside the window: `then` hears the chosen paths, one at
    // least, when it ends. Answers what `then` answered when it answered at once, else false.
    using FileDialogDone = std::function<bool(const std::vector<std::string>& files)>;
    virtual std::string getDialogFolder() const = 0;
    virtual bool simpleFileDialog(int32_t command, const std::string& title, const std::vector<CFileType>& types,
                                  const std::string& folder, FileDialogDone then) = 0;

protected:
    ~EditorServices() = default;
};
