/*
 * Draws a bitmap either plainly or as nine tiled parts. Every draw passes through drawAlphaBlend,
 * which picks the way. For tiling, the image and the target are cut with the same margins, and
 * each target part is filled from the image part of the same index. The offset matters only for
 * plain drawing.
 */
#include "ctiledbitmap.h"

#include "cdrawcontext.h"

#include <algorithm>
#include <cmath>
#include <utility>

using VSTGUI::CDrawContext;

CTiledBitmap::CTiledBitmap(const VSTGUI::CResourceDescription& description) : CBitmap(description) {}

void CTiledBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset, float alpha)
{
    // The following steps take a rectangle they may change, so they get a copy.
    CRect copy = rect;
    const float clamped = std::clamp(std::isfinite(alpha) ? alpha : 1.f, 0.f, 1.f);
    drawAlphaBlend(context, copy, offset, static_cast<unsigned char>(std::lround(clamped * 255.f)));
}

void CTiledBitmap::drawAlphaBlend(CDrawContext* context, CRect& rect, const CPoint& offset, unsigned char alpha)
{
    if (tiled)
        drawTiled(context, rect, alpha);
    else
        CBitmap::draw(context, rect, offset, 1.f);
}

void CTiledBitmap::drawTiled(CDrawContext* context, CRect& rect, unsigned char alpha)
{
    CRect sources[9];
    CRect destinations[9];
    calcTileRects(CRect(0, 0, getWidth(), getHeight()), tileRect, sources);
    calcTileRects(rect, tileRect, destinations);
    for (int i = 0; i < 9; ++i)
        drawTile(context, sources[i], destinations[i], alpha);
}

void CTiledBitmap::calcTileRects(const CRect& r, const CAbsRect& m, CRect* parts)
{
    double x1 = r.left + m.left;
    double y1 = r.top + m.top;
    double x2 = r.right - m.right;
    double y2 = r.bottom - m.bottom;
    // Margins wider than the rectangle make the cut lines cross. With a width of 10 and margins of
    // 8 and 6 they fall at 8 and 4, and swapping gives columns 0 to 4, 4 to 8 and 8 to 10.
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    parts[0] = CRect(r.left, r.top, x1, y1);
    parts[1] = CRect(x1, r.top, x2, y1);
    parts[2] = CRect(x2, r.top, r.right, y1);
    parts[3] = CRect(r.left, y1, x1, y2);
    parts[4] = CRect(x1, y1, x2, y2);
    parts[5] = CRect(x2, y1, r.right, y2);
    parts[6] = CRect(r.left, y2, x1, r.bottom);
    parts[7] = CRect(x1, y2, x2, r.bottom);
    parts[8] = CRect(x2, y2, r.right, r.bottom);
    // A single margin beyond the far edge still leaves a reversed part: width 10 with a left
    // margin of 12 gives a last column from 12 to 10, which is turned round here.
    for (int i = 0; i < 9; ++i)
        parts[i].normalize();
}

void CTiledBitmap::drawTile(CDrawContext* context, CRect& source, CRect& destination, unsigned char)
{
    const double width = source.getWidth();
    const double height = source.getHeight();
    // An empty source part must stop here, because the loops below step by its size and would
    // never end.
    if (width <= 0 || height <= 0 || destination.getWidth() <= 0 || destination.getHeight() <= 0)
        return;
    for (double top = destination.top; top < destination.bottom; top += height)
    {
        for (double left = destination.left; left < destination.right; left += width)
        {
            // The last piece is cut at the edge: a source 10 wide fills 0 to 25 as 0 to 10, 10 to
            // 20 and 20 to 25.
            const CRect piece(left, top, std::min(left + width, destination.right),
                              std::min(top + height, destination.bottom));
            // The base class is named on purpose; this class's own draw would start the tiling
            // again without end.
            CBitmap::draw(context, piece, source.getTopLeft(), 1.f);
        }
    }
}
