#pragma once

// A rectangle by its four edges, read and written as edges rather than as origin and size:
// the editor's insets and margins. The toolkit has no such type.
struct CAbsRect
{
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    bool operator==(const CAbsRect&) const = default;
};
