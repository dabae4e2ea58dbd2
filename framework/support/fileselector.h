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
    bool multiple = false;
    // Extensions without the dot, the default first.
    std::vector<std::string> extensions;
    std::vector<std::string> typeNames;
};

// A modal chooser of files or folders; it answers the chosen paths, none when cancelled.
class FileSelector
{
public:
    virtual ~FileSelector() = default;
    virtual std::vector<std::string> run(const FileSelectorRequest& request) = 0;
};

// The desktop's chooser: zenity or kdialog found on PATH, started with an argument list
// (no shell) and read from its output. With neither, it answers no files and says why
// on standard error.
class DesktopFileSelector : public FileSelector
{
public:
    std::vector<std::string> run(const FileSelectorRequest& request) override;
    // The arguments for the chooser at `program` ("zenity" or "kdialog").
    static std::vector<std::string> arguments(const std::string& program, const FileSelectorRequest& request);
};

// The selector dialogs use; tests put in their own. Null puts back the desktop one.
// Answers the one that was in place.
std::shared_ptr<FileSelector> setFileSelector(std::shared_ptr<FileSelector> selector);
std::shared_ptr<FileSelector> getFileSelector();
