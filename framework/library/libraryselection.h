#pragma once

class CNode;

// The browser's broadcast when an entry is opened; listeners compare the address.
inline constexpr char kLibrarySelectionChanged[] = "Selection Changed";

// What that broadcast carries: the opened entry's library node. The browser's node is one;
// the node is valid while the broadcast runs.
class LibrarySelection
{
public:
    virtual ~LibrarySelection() = default;
    virtual CNode* getLibraryNode() const = 0;
};
