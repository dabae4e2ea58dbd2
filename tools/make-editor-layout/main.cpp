// make-editor-layout: writes the editor's layout document from the page descriptions in pages.cpp.
// Usage: make-editor-layout MANIFEST OUTPUT.xml
//
// Parameter names are checked against the instrument's own tables, so a renamed row fails
// the build instead of leaving a control bound to nothing. A binding that is not a part row
// gets Part="0": without it the control would follow the current part and stop following
// automation whenever another part is shown. Sizes of controls come from the art's manifest.
//
// The window is a header (part, program, commands, parameter display), a row of page tabs
// and one page area in which each page is a container switched by "Internal/Page A". A page
// is a stack of bands, a band a row of columns, a column a stack of panels, a panel rows of
// controls. Areas kept free for the graphic editors that come later are sunk fields. Where
// what a part reads depends on a row (an envelope's mode, an effect slot's kind), a switch
// holds one set of rows for each of its values and shows the set of the value it has.
#include "layout.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s MANIFEST OUTPUT.xml\n", argv[0]);
        return 2;
    }
    if (!readManifest(argv[1]))
    {
        std::fprintf(stderr, "make-editor-layout: cannot read the manifest %s\n", argv[1]);
        return 1;
    }
    const std::string text = layout();
    if (gFailed)
        return 1;
    std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
    output << text;
    output.close();
    if (!output)
    {
        std::fprintf(stderr, "make-editor-layout: cannot write %s\n", argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
