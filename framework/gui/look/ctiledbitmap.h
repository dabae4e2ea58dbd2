#pragma once

#include "cbitmap.h"
#include "cabsrect.h"
#include "vstguitypes.h"

namespace VSTGUI
{
class CDrawContext;
}

// A picture that can fill any rectangle in nine parts: the corners once, the edges and the
// centre repeated (never stretched) between the fixed margins.
class CTiledBitmap : public VSTGUI::CBitmap
{
public:
    // The toolkit's geometry, not the XML helpers' own.
    using CRect = VSTGUI::CRect;
    using CPoint = VSTGUI::CPoint;

    explicit CTiledBitmap(const VSTGUI::CResourceDescription& description);

    void draw(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect,
              const VSTGUI::CPoint& offset = VSTGUI::CPoint(), float alpha = 1.f) override;

    virtual void setTiled(bool state) { tiled = state; }
    virtual bool getTiled() const { return tiled; }
    virtual void setTileRect(const CAbsRect& margins) { tileRect = margins; }
    virtual CAbsRect getTileRect() const { return tileRect; }
    virtual void drawAlphaBlend(VSTGUI::CDrawContext* context, VSTGUI::CRect& rect, const VSTGUI::CPoint& offset,
                                unsigned char alpha);
    virtual void drawTiled(VSTGUI::CDrawContext* context, VSTGUI::CRect& rect, unsigned char alpha);
    // The nine parts of `rect`, row by row from the top left, none with a negative size.
    virtual void calcTileRects(const VSTGUI::CRect& rect, const CAbsRect& margins, VSTGUI::CRect* nine);
    virtual void drawTile(VSTGUI::CDrawContext* context, VSTGUI::CRect& source, VSTGUI::CRect& destination,
                          unsigned char alpha);

    CLASS_METHODS(CTiledBitmap, CBitmap)

private:
    bool tiled = false;
    CAbsRect tileRect;
};
