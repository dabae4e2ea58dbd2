/*
 * Fills the library tree from disk on a worker thread while other threads read it. A call to run
 * starts execute or queues one more pass; execute calls scan for the start folder or for the
 * library folders in turn; scan lists into a detached node and swaps the result in under
 * treeMutex. Replaced nodes go to retired with an epoch number, and freeRetiredNodes deletes them
 * when no scan is active and the mirrors have caught up. Where both locks are held, treeMutex is
 * taken before queueMutex; the opposite order could deadlock.
 */
#include "folderscanthread.h"

#include "basenode.h"
#include "cfileiterator.h"
#include "cfoldernode.h"

#include <algorithm>
#include <memory>

FolderScanThread::FolderScanThread() = default;

FolderScanThread::~FolderScanThread()
{
    // The scan must be over before the tree it builds and the codecs it decodes with go.
    stop();
    waitForTermination();
    std::lock_guard lock(treeMutex);
    mirrors.clear();
    deleteAllDescendants();
    retired.clear();
}

// A plain delete would free the holder alone and leak what hangs below it.
void FolderScanThread::SubtreeDeleter::operator()(CNode* holder) const
{
    holder->deleteAllDescendants();
    delete holder;
}

// The decode that takes a node would hide the inherited overloads, so both are declared again and
// forwarded.
int64_t FolderScanThread::decode(LibraryTarget* plugIn, const FileRef* reference, const std::string& name)
{
    return CodecManager::decode(plugIn, reference, name);
}

int64_t FolderScanThread::decode(ParameterHandler* handler, const FileRef* reference, const std::string& name)
{
    return CodecManager::decode(handler, reference, name);
}

bool FolderScanThread::decode(LibraryTarget* plugIn, CNode* node)
{
    if (!node)
        return false;
    // Held throughout, so the scan can neither free the node nor change what it reads.
    std::lock_guard lock(treeMutex);
    // The node's own decode is tried first; the codecs get the file only when the node is no
    // BaseNode or answers 0.
    if (BaseNode* entry = dynamic_cast<BaseNode*>(node); entry && entry->decode(plugIn) != 0)
        return true;
    CFile* file = dynamic_cast<CFile*>(node);
    if (!file || !file->getFileRef())
        return false;
    const FileRef reference = *file->getFileRef();
    return CodecManager::decode(plugIn, &reference, file->getName(true)) != 0;
}

bool FolderScanThread::addScanFolder(const FileRef* reference, const std::string& name, bool canBeRenamed,
                                     bool)
{
    auto folder = std::make_unique<CFolderNode>(reference);
    const std::string path = folder->getFullPath();
    std::lock_guard lock(treeMutex);
    for (int64_t i = 0; i < getChildCount(); ++i)
    {
        if (CFolderNode* existing = dynamic_cast<CFolderNode*>(getChild(i));
            existing && existing->getFullPath() == path)
            return false;
    }
    if (!name.empty())
        folder->setName(name);
    folder->setCanBeRenamed(canBeRenamed);
    addChild(folder.release());
    return true;
}

bool FolderScanThread::removeScanFolder(CFolderNode* folder)
{
    if (!folder || !folder->canBeRemoved())
        return false;
    std::lock_guard lock(treeMutex);
    bool found = false;
    for (int64_t i = 0; i < getChildCount() && !found; ++i)
        found = getChild(i) == folder;
    if (!found)
        return false;
    removeChild(folder);
    Subtree holder(new CNode());
    // Hanging the folder under the holder changes its parent, so isLibraryNode no longer reaches
    // the root from a start folder in that subtree, and the pointer is dropped before the nodes
    // can be freed.
    holder->addChild(folder);
    if (startFolder && !isLibraryNode(startFolder))
        startFolder = nullptr;
    retire(std::move(holder));
    freeRetiredNodes();
    return true;
}

void FolderScanThread::setStartFolder(CFolderNode* folder)
{
    std::lock_guard lock(treeMutex);
    startFolder = (folder && static_cast<CNode*>(folder) != static_cast<CNode*>(this)) ? folder : nullptr;
}

CNode* FolderScanThread::findDescendantByName(const std::string& path)
{
    std::lock_guard lock(treeMutex);
    size_t position = 0;
    for (;;)
    {
        // The head grows by one path part each round. For "/lib/Bank/x" and a library folder
        // "/lib" it is "" and then "/lib", and "Bank/x" is looked up below that folder. A path
        // that ends at the library folder itself gives null.
        const size_t separator = path.find_first_of("/\\", position);
        const std::string head = path.substr(0, separator);
        for (int64_t i = 0; i < getChildCount(); ++i)
        {
            CFolderNode* folder = dynamic_cast<CFolderNode*>(getChild(i));
            if (folder && folder->getFullPath() == head)
                return separator == std::string::npos
                           ? nullptr
                           : folder->findDescendantByName(path.substr(separator + 1));
        }
        if (separator == std::string::npos)
            return nullptr;
        position = separator + 1;
    }
}

bool FolderScanThread::isLibraryNode(const CNode* node) const
{
    // Starts at the node itself, so the root counts as a library node; null does not.
    for (const Composite<CNode>* up = node; up; up = up->getParent())
    {
        if (up == static_cast<const Composite<CNode>*>(this))
            return true;
    }
    return false;
}

bool FolderScanThread::scan(CNode* node, bool flag)
{
    CFolderNode* folder = dynamic_cast<CFolderNode*>(node);
    if (!folder)
        return true;
    if (isTerminating())
        return false;
    FileRef reference;
    {
        // The reference is copied under the lock so that the disk listing can run without it.
        std::lock_guard lock(treeMutex);
        folder->setIsScanned(false);
        if (folder->getFileRef())
            reference = *folder->getFileRef();
    }
    CFolderNode fresh(reference.path.empty() ? nullptr : &reference);
    bool stopped = false;
    const bool added = listFolder(&fresh, flag, stopped, false);
    // On a stop the folder keeps its old children. The destructor of fresh leaves its children
    // alone, so they are deleted by hand.
    if (stopped)
    {
        fresh.deleteAllDescendants();
        return false;
    }
    {
        std::lock_guard lock(treeMutex);
        Subtree holder(new CNode());
        // The old children move out before the new ones move in, since both moves use the same
        // list and the first one empties it.
        folder->moveChildrenTo(*holder);
        retire(std::move(holder));
        fresh.moveChildrenTo(*folder);
        folder->setIsScanned(true);
    }
    broadcast(this, kExecutionFinished, 0, 0, 0.0f, nullptr);
    return added;
}

// Returns whether anything was added, which helps the caller decide whether to keep the folder.
// Once stopped is set, each level deletes the child it was filling and returns, and scan deletes
// the rest.
bool FolderScanThread::listFolder(CFolderNode* node, bool flag, bool& stopped, bool announce)
{
    if (isTerminating())
    {
        stopped = true;
        return false;
    }
    node->setIsScanned(false);
    bool added = false;
    if (const FileRef* folderRef = node->getFileRef())
    {
        CFileIterator iterator(*folderRef);
        FileRef reference;
        std::string name;
        bool isFolder = false;
        for (bool more = iterator.getFirstFile(reference, name, isFolder); more;
             more = iterator.getNextFile(reference, name, isFolder))
        {
            if (isFolder)
            {
                auto child = std::make_unique<CFolderNode>(&reference);
                const bool kept = listFolder(child.get(), flag, stopped, true);
                if (stopped)
                {
                    child->deleteAllDescendants();
                    return false;
                }
                if (kept || getIncludeAllFolders())
                {
                    node->addChild(child.release());
                    added = true;
                }
                else
                    child->deleteAllDescendants();
            }
            else if (CNode* leaf = createNode(node, &reference, name, false))
            {
                node->addChild(leaf);
                added = true;
            }
            if (isTerminating())
            {
                stopped = true;
                return false;
            }
        }
    }
    node->setIsScanned(true);
    if (announce)
        broadcast(this, kExecutionFinished, 0, 0, 0.0f, nullptr);
    return added;
}

CNode* FolderScanThread::createNode(CNode*, const FileRef* reference, const std::string& name, bool)
{
    // The codecs share one buffer, and the first that returns a leaf wins, so their order in the
    // registry matters.
    CodecBase::Buffer buffer;
    uint64_t size = 0;
    for (int32_t i = 0; i < getCodecCount(); ++i)
    {
        CodecBase* codec = getCodec(i);
        if (!codec->canDecodeFile(reference))
            continue;
        if (CNode* leaf = codec->scan(reference, name, buffer, size))
        {
            leaf->setIsScanned(true);
            return leaf;
        }
    }
    return nullptr;
}

bool FolderScanThread::run()
{
    {
        std::lock_guard lock(queueMutex);
        if (scanActive)
        {
            scanQueued = true;
            return true;
        }
        scanActive = true;
    }
    bool started = CThread::run();
    // The last scan may be past its work but not yet past its final broadcast.
    if (!started && isRunning())
    {
        waitForTermination();
        started = CThread::run();
    }
    if (!started)
    {
        // Without this reset, later calls would only queue behind a scan that never began, and
        // retired nodes would stay.
        std::lock_guard lock(queueMutex);
        scanActive = false;
    }
    return started;
}

void FolderScanThread::stop()
{
    {
        // The queued pass is dropped before the thread is told to stop; execute also checks
        // isTerminating before it goes round again.
        std::lock_guard lock(queueMutex);
        scanQueued = false;
    }
    CThread::stop();
}

int32_t FolderScanThread::execute()
{
    for (;;)
    {
        CFolderNode* start = nullptr;
        int64_t count = 0;
        {
            std::lock_guard lock(treeMutex);
            // A start folder taken out of the library since it was set is not scanned.
            if (startFolder && isLibraryNode(startFolder))
                start = startFolder;
            // Used up by this pass: a queued pass covers the whole library unless setStartFolder
            // is called again.
            startFolder = nullptr;
            count = getChildCount();
        }
        bool completed = true;
        if (start)
            scan(start, scanFlag);
        else
        {
            for (int64_t i = 0; i < count; ++i)
            {
                if (isTerminating())
                {
                    completed = false;
                    break;
                }
                CNode* folder = nullptr;
                {
                    std::lock_guard lock(treeMutex);
                    folder = getChild(i);
                }
                // Removed folders are retired, and retired nodes live until this scan ends.
                if (folder)
                    scan(folder, scanFlag);
            }
        }
        bool again = false;
        {
            std::lock_guard lock(treeMutex);
            if (completed)
                setIsScanned(true);
            {
                // The queued request is read and scanActive set in one locked step. A run call
                // that came before is seen here; one that comes after finds either a scan to queue
                // behind or none and starts the thread, so no request is lost.
                std::lock_guard queue(queueMutex);
                again = scanQueued && !isTerminating();
                scanQueued = false;
                scanActive = again;
            }
            if (!again)
                freeRetiredNodes();
        }
        if (!again)
            return 0;
    }
}

int32_t FolderScanThread::addTreeMirror()
{
    std::lock_guard lock(treeMutex);
    const int32_t mirror = nextMirror++;
    // A new mirror starts at the present epoch, as it holds no node retired earlier.
    mirrors[mirror] = treeEpoch;
    return mirror;
}

void FolderScanThread::treeMirrorRebuilt(int32_t mirror)
{
    std::lock_guard lock(treeMutex);
    auto it = mirrors.find(mirror);
    if (it == mirrors.end())
        return;
    it->second = treeEpoch;
    freeRetiredNodes();
}

void FolderScanThread::removeTreeMirror(int32_t mirror)
{
    std::lock_guard lock(treeMutex);
    mirrors.erase(mirror);
    freeRetiredNodes();
}

// Called with treeMutex held, as is freeRetiredNodes, since treeEpoch and retired have no lock of
// their own.
void FolderScanThread::retire(Subtree holder)
{
    retired.push_back({++treeEpoch, std::move(holder)});
}

void FolderScanThread::freeRetiredNodes()
{
    {
        std::lock_guard queue(queueMutex);
        // The scan uses folder pointers outside treeMutex, so nothing is freed until it ends.
        if (scanActive)
            return;
    }
    // A batch can go when its epoch is no higher than the lowest one a mirror has reached. With
    // treeEpoch 5 and mirrors at 5 and 3, caughtUp is 3: batches up to 3 are freed, 4 and 5 stay.
    // With no mirrors all are freed.
    uint64_t caughtUp = treeEpoch;
    for (const auto& [mirror, epoch] : mirrors)
        caughtUp = std::min(caughtUp, epoch);
    auto keep = std::partition(retired.begin(), retired.end(),
                               [caughtUp](const Retired& batch) { return batch.epoch > caughtUp; });
    retired.erase(keep, retired.end());
}
