#include "folderscanthread.h"

FolderScanThread::~FolderScanThread()
{
    // The scan must be over before the codecs it decodes with are released.
    waitForTermination();
}

bool FolderScanThread::addScanFolder(const std::string& path, const std::string& name, bool canBeRenamed, bool)
{
    for (const ScanFolder& folder : scanFolders)
    {
        if (folder.path == path)
            return false;
    }
    scanFolders.push_back({path, name, canBeRenamed});
    return true;
}
