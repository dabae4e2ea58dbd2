#pragma once

#include <memory>
#include <string>
#include <vector>

// What a file dialog is asked.
struct FileSelectorRequest
{
    enum Style
    {
        kLoad,
        kSave,
        kFolder,
    };
    Style style = kLoad;
    std::string title;
    std::string initialFolder;
    // A save dialog's proposed file name, in the initial folder; empty for none.
    std::string proposedName;
    bool multiple = false;
    // Extensions without the dot, the default first.
    std::vector<std::string> extensions;
    std::vector<std::string> typeNames;
};

// A chooser started beside its caller, who looks at it now and then and never waits for it.
// Dropping the session closes a chooser still open.
class FileSelectorSession
{
public:
    virtual ~FileSelectorSession() = default;
    // Takes what the chooser has answered so far; true once it has ended, with the chosen
    // paths in `files` (none when cancelled).
    virtual bool poll(std::vector<std::string>& files) = 0;
    // Once poll said it ended: why the chooser failed rather than answered or was cancelled;
    // empty when it did not.
    virtual std::string failure() const { return {}; }
};

// A chooser of files or folders.
class FileSelector
{
public:
    virtual ~FileSelector() = default;
    // Runs the chooser to its end: the chosen paths, none when cancelled.
    virtual std::vector<std::string> run(const FileSelectorRequest& request) = 0;
    // Starts the chooser and answers at once; null when there is none to start. By default the
    // answer of run, ready at the first look.
    virtual std::unique_ptr<FileSelectorSession> start(const FileSelectorRequest& request);
};

// The desktop's chooser: zenity or kdialog found on PATH, started with an argument list
// (no shell) and read from its output.
class DesktopFileSelector : public FileSelector
{
public:
    // Waits for the chooser; with none it answers no files and says why on standard error.
    std::vector<std::string> run(const FileSelectorRequest& request) override;
    // Null when neither program is on PATH.
    std::unique_ptr<FileSelectorSession> start(const FileSelectorRequest& request) override;
    // The arguments for the chooser at `program` ("zenity" or "kdialog").
    static std::vector<std::string> arguments(const std::string& program, const FileSelectorRequest& request);
};

// What to tell the user when no chooser program is there.
extern const char* const kNoFileSelectorTitle;
extern const char* const kNoFileSelectorMessage;
// What to tell the user when the chooser ended without answering.
extern const char* const kFileSelectorFailedTitle;

// The selector dialogs use; tests put in their own. Null puts back the desktop one.
// Answers the one that was in place.
std::shared_ptr<FileSelector> setFileSelector(std::shared_ptr<FileSelector> selector);
std::shared_ptr<FileSelector> getFileSelector();
