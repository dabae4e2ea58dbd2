#pragma once

#include "composite.h"
#include "libraryselection.h"

#include <cstdint>
#include <string>

class CNode;

// One row of the file browser: a mirror of a library node. What a row shows is copied from
// the library node when the mirror is built, under the library's lock, so drawing never
// reads a library node that a scan may be replacing.
class CFileBrowserNode : public Composite<CFileBrowserNode>, public LibrarySelection
{
public:
    explicit CFileBrowserNode(CNode* libraryNode = nullptr);
    ~CFileBrowserNode() override;

    CNode* getLibraryNode() const override { return libraryNode; }
    // Takes the node and copies what the row shows; the caller holds the library's lock.
    void setLibraryNode(CNode* node);

    virtual bool canHaveChildren() const;
    virtual bool isExpanded() const { return expanded; }
    virtual void expand(bool flag) { expanded = flag; }
    // Whether the library node shows: files of a codec switched off do not.
    virtual bool isNodeVisible(CNode* node) const;
    // Mirrors the library node's subtree, keeping the nodes that mirror the same library node
    // at the same place (and so their expanded and selected state).
    virtual void createStructure(CNode* node);
    virtual void select(bool flag);
    virtual bool isSelected() const { return selected; }
    virtual void setDirty(bool flag) { dirty = flag; }
    virtual bool isDirty() const { return dirty; }
    virtual void deselectAllDescendants() { selectAllDescendants(false, true); }
    virtual void selectAllDescendants(bool flag, bool all);
    using Composite<CFileBrowserNode>::getAllDescendantsCount;
    virtual int64_t getAllDescendantsCount(bool all) const;
    using Composite<CFileBrowserNode>::getDescendantByAbsoluteIndex;
    virtual CFileBrowserNode* getDescendantByAbsoluteIndex(int64_t index, bool all,
                                                           const std::string& name) const;
    // The node whose library node has this full name: this one or the first below.
    virtual CFileBrowserNode* getDescendant(const std::string& fullName);
    virtual CFileBrowserNode* getDescendantRecursively(const std::string& fullName);
    using Composite<CFileBrowserNode>::getAbsoluteIndexOfDescendant;
    // -1 when the node is not below this one (or hidden in a collapsed folder).
    virtual int64_t getAbsoluteIndexOfDescendant(const CFileBrowserNode* node, bool all) const;
    using Composite<CFileBrowserNode>::getLeafCount;
    virtual int64_t getLeafCount(bool all) const;
    using Composite<CFileBrowserNode>::getLeafInTree;
    virtual CFileBrowserNode* getLeafInTree(int64_t index, bool all) const;
    using Composite<CFileBrowserNode>::getLeafInTreeRecursively;
    virtual CFileBrowserNode* getLeafInTreeRecursively(int64_t index, bool all, int64_t& counter) const;
    virtual std::string getName() const { return libraryNode || named ? name : std::string("invalid"); }
    virtual bool canBeRenamed() const { return renamable; }
    virtual bool canBeRemoved() const { return removable; }
    virtual CFileBrowserNode* getCommonParent(CFileBrowserNode* other);
    using Composite<CFileBrowserNode>::getDescendantByAbsoluteIndexRecursively;
    virtual CFileBrowserNode* getDescendantByAbsoluteIndexRecursively(int64_t index, bool all,
                                                                      int64_t& counter,
                                                                      const std::string& name) const;
    using Composite<CFileBrowserNode>::getAbsoluteIndexOfDescendantRecursively;
    virtual bool getAbsoluteIndexOfDescendantRecursively(const CFileBrowserNode* node, bool all,
                                                         int64_t& counter) const;
    // The library links go first, then the subtree.
    void deleteAllDescendants() override;

    CFileBrowserNode* getParentNode() const { return static_cast<CFileBrowserNode*>(parent); }
    // What the row shows, copied when the mirror was built.
    // Read from the disk when first shown: a rebuild of many files need not ask for all.
    const std::string& getTimeText() const;
    const std::string& getCategoryText() const { return categoryText; }
    const std::string& getFullName() const { return fullName; }
    // The file's path when the library node is a file or folder on disk, else empty.
    const std::string& getPath() const { return path; }
    bool isFolder() const { return folder; }
    bool isFile() const { return file; }

protected:
    CNode* libraryNode = nullptr; // not owned
    std::string name;
    bool expanded = false;
    bool selected = false;
    bool dirty = false;

    // The copies.
    bool named = false;
    bool libraryCanHaveChildren = false;
    bool renamable = false;
    bool removable = false;
    bool folder = false;
    bool file = false;
    std::string fullName;
    std::string path;
    mutable std::string timeText;
    mutable bool timeRead = false;
    std::string categoryText;
};
