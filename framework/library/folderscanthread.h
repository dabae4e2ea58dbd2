#pragma once

#include "cnode.h"
#include "codecmanager.h"
#include "cthread.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CFolderNode;

// The preset library in one object: the root node (its children are the library folders),
// the codec registry and the worker that lists the folders from disk into the tree.
//
// The tree is shared by the scan thread and its readers through one lock (getTreeMutex).
// A scan builds every folder's new subtree detached and swaps it in under the lock;
// the nodes it replaces (and removed library folders) are retired, not freed, and go
// once no reader can still hold them: only at the end of a scan, and only after every
// registered mirror (a reader that keeps node pointers across unlocks, like the file
// browser) has said it let go of them. A reader without a mirror touches nodes only
// while it holds the lock. "Execution Finished" is never broadcast under the lock.
class FolderScanThread : public CThread, public CodecManager, public CNode
{
public:
    FolderScanThread();
    ~FolderScanThread() override;

    int64_t decode(LibraryTarget* plugIn, const FileRef* reference, const std::string& name) override;
    int64_t decode(ParameterHandler* handler, const FileRef* reference, const std::string& name) override;
    // Opens a library entry; the caller holds the lock or a mirror that still shows it.
    virtual bool decode(LibraryTarget* plugIn, CNode* node);
    // False, with nothing added, when a library folder of that path is already there.
    virtual bool addScanFolder(const FileRef* reference, const std::string& name, bool canBeRenamed,
                               bool spare);
    // Takes the folder out of the library; it is retired, not freed at once.
    virtual bool removeScanFolder(CFolderNode* folder);
    // The next scan covers only that folder; the root or null means every library folder.
    virtual void setStartFolder(CFolderNode* folder);
    // A path through a library folder's own full path, then node names below it.
    CNode* findDescendantByName(const std::string& path) override;
    virtual void setIncludeAllFolders(bool flag) { includeAllFolders.store(flag, std::memory_order_relaxed); }
    virtual bool getIncludeAllFolders() const { return includeAllFolders.load(std::memory_order_relaxed); }
    // Lists a folder of the tree afresh and swaps the new listing in; false when stopped.
    virtual bool scan(CNode* node, bool flag);
    // The codec leaf for one file, or null; the caller owns it.
    virtual CNode* createNode(CNode* parent, const FileRef* reference, const std::string& name, bool flag);

    // Starts a scan; one requested while a scan runs is queued and follows it (several
    // requests make one more pass).
    bool run() override;
    int32_t execute() override;
    // Ends the scan in progress and any queued one.
    void stop() override;

    std::recursive_mutex& getTreeMutex() { return treeMutex; }
    // A reader that keeps node pointers across unlocks registers, and calls
    // treeMirrorRebuilt (under the lock) each time it has dropped its old pointers.
    int32_t addTreeMirror();
    void treeMirrorRebuilt(int32_t mirror);
    void removeTreeMirror(int32_t mirror);

private:
    // The listing itself, on a node that no reader can see yet.
    bool listFolder(CFolderNode* node, bool flag, bool& stopped, bool announce);
    bool isLibraryNode(const CNode* node) const;
    // A node and everything below it, freed together.
    struct SubtreeDeleter
    {
        void operator()(CNode* holder) const;
    };
    using Subtree = std::unique_ptr<CNode, SubtreeDeleter>;

    void retire(Subtree holder);
    void freeRetiredNodes();

    CFolderNode* startFolder = nullptr;
    bool scanFlag = true;
    std::atomic<bool> includeAllFolders{true};

    std::recursive_mutex treeMutex;
    struct Retired
    {
        uint64_t epoch;
        Subtree holder;
    };
    std::vector<Retired> retired;
    uint64_t treeEpoch = 0;
    std::map<int32_t, uint64_t> mirrors; // mirror -> epoch it has caught up with
    int32_t nextMirror = 1;

    std::mutex queueMutex;
    bool scanActive = false;
    bool scanQueued = false;
};
