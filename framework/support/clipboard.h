#pragma once

// Typed items on the process-wide clipboard or on a drag pasteboard. Items and their
// exchange arrive with the clipboard and drag support; until then a clipboard holds nothing.
class Clipboard
{
public:
    explicit Clipboard(bool unique) : unique(unique) {}
    bool isUnique() const { return unique; }

private:
    bool unique;
};
