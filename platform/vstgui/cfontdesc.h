#pragma once

#include "cbaseobject.h"

#include <string>

typedef struct _cairo_font_face cairo_font_face_t;
typedef struct _cairo_scaled_font cairo_scaled_font_t;

namespace VSTGUI
{
class CDrawContext;

enum CTxtFace : int32
{
    kNormalFace = 0,
    kBoldFace = 1 << 1,
    kItalicFace = 1 << 2,
    kUnderlineFace = 1 << 3,
};

class IFontPainter
{
public:
    virtual ~IFontPainter() = default;
    // The baseline starts at `point`, in the context's coordinates.
    virtual void drawString(CDrawContext* context, const char* string, const CPoint& point,
                            bool antialias = true) = 0;
    virtual CCoord getStringWidth(CDrawContext* context, const char* string, bool antialias = true) = 0;
};

// A font as the system resolved it: metrics at the font's size and the painter that draws it.
class IPlatformFont : public CBaseObject
{
public:
    virtual double getAscent() const = 0;
    virtual double getDescent() const = 0;
    virtual double getLeading() const = 0;
    virtual double getCapHeight() const = 0;
    virtual IFontPainter* getPainter() = 0;
};

// A font by family name, size in points and face bits. The family is resolved through
// fontconfig the first time the font is measured or drawn, so a missing family falls back to
// the closest installed one instead of failing.
class CFontDesc : public CBaseObject
{
public:
    CFontDesc(const char* name = "DejaVu Sans", CCoord size = 12, int32 style = kNormalFace);
    CFontDesc(const CFontDesc& other);
    ~CFontDesc() override;

    const char* getName() const { return name.c_str(); }
    CCoord getSize() const { return size; }
    int32 getStyle() const { return style; }
    void setName(const char* newName);
    void setSize(CCoord newSize);
    void setStyle(int32 newStyle);

    // A font class of its own (a bitmap font) answers its own metrics and painter; a draw
    // context given such a font draws through it.
    virtual IPlatformFont* getPlatformFont();
    // The resolved face, owned by a process-wide cache.
    cairo_font_face_t* getFontFace() const;

    CLASS_METHODS(CFontDesc, CBaseObject)

private:
    void freePlatformFont();

    std::string name;
    CCoord size;
    int32 style;
    IPlatformFont* platformFont = nullptr;
};

using CFontRef = CFontDesc*;

// The stock fonts: one family in seven sizes, plus a symbol font. They live for the whole
// process; remember and forget on them are harmless.
extern const CFontRef kSystemFont;
extern const CFontRef kNormalFontVeryBig;
extern const CFontRef kNormalFontBig;
extern const CFontRef kNormalFont;
extern const CFontRef kNormalFontSmall;
extern const CFontRef kNormalFontSmaller;
extern const CFontRef kNormalFontVerySmall;
extern const CFontRef kSymbolFont;
} // namespace VSTGUI
