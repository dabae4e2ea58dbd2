#pragma once

#include "cfile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Items of typed bytes, numbered from 0 in the order they were first written. The general
// one is shared by every instance in the process; drags make boards of their own.
struct Pasteboard
{
    std::mutex mutex;
    // Per item: type -> bytes.
    std::vector<std::map<std::string, std::vector<uint8_t>>> items;
};

// Where the general board is offered to other applications (the X11 CLIPBOARD selection
// of an open editor window). The window installs it and takes it out again when it closes;
// it is called on the main thread with the board's lock held, and must copy what it needs.
using SystemClipboardHook = std::function<void(const Pasteboard&)>;
SystemClipboardHook setSystemClipboardHook(SystemClipboardHook hook);

// The longest file a clipboard or drag item may name; a bank is about 1 MB.
inline constexpr uint64_t kClipboardFileLimit = 64ull << 20;

// Typed items on the process-wide clipboard or on a drag pasteboard. Flavours "TEXT",
// "FILE" and "HEX" are the program code's; getFormat gives the board's type for each.
class Clipboard
{
public:
    // The general clipboard when false, a new board of its own when true.
    explicit Clipboard(bool unique);
    explicit Clipboard(std::shared_ptr<Pasteboard> board);
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;
    // The temporary files stay: a paste elsewhere may still read them.
    virtual ~Clipboard() = default;

    bool isUnique() const { return unique; }

    // Empties the board and removes the plug-in's temporary folder with what is inside.
    virtual void clear();
    // "FILE" takes the data as a path and adds that file.
    virtual void addItem(int32_t index, const char* flavour, const void* data, size_t length);
    // The terminating zero is part of the data.
    virtual void addText(int32_t index, const char* text);
    // Only an existing file is added, as a file URI.
    virtual void addFile(int32_t index, const CFile& file);
    // Writes the data to a new file with a valid, unique name in the temporary folder and
    // adds it; false when no file was made.
    virtual bool addDataAsTempFile(int32_t index, const std::string& name, const void* data, size_t length);
    virtual void passToSystem();
    virtual int32_t getItemCount();
    virtual bool containsFlavor(const char* flavour);
    virtual bool containsFlavor(int32_t index, const char* flavour);
    // A copy of the bytes, or null (length 0) when there is no such item or flavour.
    virtual std::unique_ptr<uint8_t[]> getItem(int32_t index, const char* flavour, size_t& length);
    // The text up to its first zero byte; empty when the item has no text.
    virtual std::string getItemAsText(int32_t index);
    // The file a "FILE" item names when it is a regular file within kClipboardFileLimit;
    // null otherwise.
    virtual std::unique_ptr<CFile> getItemAsFile(int32_t index);
    // Its path, under the same conditions; empty otherwise.
    virtual std::string getItemFilePath(int32_t index);
    // A hook for derived boards, called before the board is published.
    virtual void prepareForSystem() {}
    virtual std::string getFormat(const char* flavour) const;

    const std::vector<std::string>& getTempFiles() const { return tempFiles; }
    std::shared_ptr<Pasteboard> getPasteboard() const { return pasteboard; }

    // The folder the temporary files go in, made when missing (mode 0700); empty when it
    // cannot be made safely.
    static std::string getTemporaryFolder();
    // Writes a new file there as addDataAsTempFile does; answers its path or empty.
    static std::string writeTemporaryFile(const std::string& name, const void* data, size_t length);

protected:
    std::vector<std::string> tempFiles;
    std::shared_ptr<Pasteboard> pasteboard;

private:
    void put(int32_t index, const std::string& type, const void* data, size_t length);
    bool unique;
};

// A percent-encoded "file://" URI back to its path; empty for anything else.
std::string pathFromFileURI(const std::string& uri);
