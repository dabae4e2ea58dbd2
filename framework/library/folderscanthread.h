#pragma once

#include "codecmanager.h"
#include "cthread.h"

#include <string>
#include <vector>

// The preset library: its root folders, the codec registry and the worker that scans them.
// Scanning and the node tree arrive with the preset library; until then the object keeps
// the scan folders it is given and never finds anything in them.
class FolderScanThread : public CThread, public CodecManager
{
public:
    struct ScanFolder
    {
        std::string path;
        std::string name;
        bool canBeRenamed;
    };

    FolderScanThread() = default;
    ~FolderScanThread() override;

    // False when a folder with the same path is already in the library.
    virtual bool addScanFolder(const std::string& path, const std::string& name, bool canBeRenamed, bool spare);
    const std::vector<ScanFolder>& getScanFolders() const { return scanFolders; }

private:
    std::vector<ScanFolder> scanFolders;
};
