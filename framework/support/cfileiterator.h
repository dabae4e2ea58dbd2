#pragma once

#include "filetree.h"

#include <memory>
#include <string>
#include <vector>

// Lists the items of one folder, one listing at a time, the way the preset library wants
// them: hidden items (a name beginning with ".") and names that are not valid UTF-8 are
// left out, symbolic links are never folders, and the order is by name ignoring letter
// case (ties by bytes), whatever order the file system keeps.
class CFileIterator
{
public:
    explicit CFileIterator(const FileRef& folder);
    virtual ~CFileIterator();

    virtual void rewind();
    // Starts a new listing; false when the folder cannot be listed or is empty.
    virtual bool getFirstFile(FileRef& ref, std::string& name, bool& isFolder);
    // False at the end of the listing; the outputs are then left as they were.
    virtual bool getNextFile(FileRef& ref, std::string& name, bool& isFolder);

private:
    struct Entry
    {
        std::string name;
        bool isFolder;
    };
    struct Listing
    {
        std::vector<Entry> entries;
        size_t next = 0;
    };

    FileRef folder;
    std::unique_ptr<Listing> listing;
};
