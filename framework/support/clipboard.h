#pragma once

// Typed items on the process-wide clipboard or on a drag pasteboard. Items and their
// exchange arrive with the clipboard and drag support; until then a clipboard holds nothing.
class Clipboard
{
public:
    explicit Clipboard(bool unique) : unique(unique) {}
    bool isUnique() const { return unique; }

    // Whether any item carries the flavour ("TEXT", "FILE", "HEX").
    bool containsFlavor(const char*) const { return false; }
    // Publishes what was added for other instances and applications.
    void passToSystem() {}

private:
    bool unique;
};
