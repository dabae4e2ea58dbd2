#pragma once

#include "cbaseobject.h"

#include <string>

namespace VSTGUI
{
enum CTxtFace : int32
{
    kNormalFace = 0,
    kBoldFace = 1 << 1,
    kItalicFace = 1 << 2,
    kUnderlineFace = 1 << 3,
};

// A font by family name, size in points and face bits; drawing resolves it when text is drawn.
class CFontDesc : public CBaseObject
{
public:
    CFontDesc(const char* name = "sans-serif", CCoord size = 12, int32 style = kNormalFace)
        : name(name ? name : ""), size(size), style(style)
    {
    }

    const char* getName() const { return name.c_str(); }
    CCoord getSize() const { return size; }
    int32 getStyle() const { return style; }
    void setName(const char* newName) { name = newName ? newName : ""; }
    void setSize(CCoord newSize) { size = newSize; }
    void setStyle(int32 newStyle) { style = newStyle; }

    CLASS_METHODS(CFontDesc, CBaseObject)

private:
    std::string name;
    CCoord size;
    int32 style;
};
} // namespace VSTGUI
