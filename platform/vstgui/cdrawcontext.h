#pragma once

#include "cbaseobject.h"
#include "cfontdesc.h"

#include <string>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI
{
class CBitmap;
class CFrame;

// One drawing call as a test sees it: rectangles and points in device pixels (the surface's
// own coordinates), the text drawn, or the name of the picture drawn with its source offset.
struct CDrawCall
{
    enum Kind
    {
        kRect,
        kLine,
        kString,
        kBitmap,
    };
    Kind kind;
    CRect rect;
    CPoint offset;
    std::string text;
    CColor color;
};
using CDrawLog = std::vector<CDrawCall>;

// Draws on a cairo surface. Coordinates are shifted by the drawing offset, which containers
// move to their origin so children draw in their parent's coordinates. The clip rectangle is
// kept here in device pixels and handed to cairo whole, so it can be replaced, not only narrowed.
class CDrawContext : public CBaseObject
{
public:
    explicit CDrawContext(cairo_surface_t* surface);
    ~CDrawContext() override;

    void setFrameColor(const CColor& color) { frameColor = color; }
    const CColor& getFrameColor() const { return frameColor; }
    void setFillColor(const CColor& color) { fillColor = color; }
    const CColor& getFillColor() const { return fillColor; }
    void setFontColor(const CColor& color) { fontColor = color; }
    const CColor& getFontColor() const { return fontColor; }
    void setLineWidth(CCoord width) { lineWidth = width; }
    CCoord getLineWidth() const { return lineWidth; }
    // Held in cairo at once: clips and pictures take their edges from it too, not only lines
    // and rectangles, and the context outlives a pass, so no view inherits the last one's.
    void setDrawMode(CDrawMode mode);
    CDrawMode getDrawMode() const { return drawMode; }
    void setGlobalAlpha(float alpha) { globalAlpha = alpha; }
    float getGlobalAlpha() const { return globalAlpha; }

    void setOffset(const CPoint& offset) { drawOffset = offset; }
    const CPoint& getOffset() const { return drawOffset; }

    // In the current offset's coordinates.
    CRect& getClipRect(CRect& clip) const;
    void setClipRect(const CRect& clip);
    void resetClipRect();
    // Narrows the clip to its intersection with `clip`; popClipRect restores the previous one.
    void pushClipRect(const CRect& clip);
    void popClipRect();

    void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked);
    void drawLine(const CPoint& start, const CPoint& end);
    void moveTo(const CPoint& point);
    void lineTo(const CPoint& point);
    // An open polyline through the points, exactly where they lie: unlike drawLine and lineTo
    // it adds no half pixel for odd widths, so a caller wanting pixel centres adds its own 0.5.
    void drawPolygon(const std::vector<CPoint>& points);

    void setFont(const CFontDesc* font, CCoord size = 0, int32 style = -1);
    const CFontDesc& getFont() const { return font; }
    // One line, vertically centred in `rect`.
    void drawString(const char* text, const CRect& rect, CHoriTxtAlign align = kCenterText,
                    bool antialias = true);
    // Baseline starts at `point`.
    void drawString(const char* text, const CPoint& point, bool antialias = true);
    CCoord getStringWidth(const char* text);
    // The metrics and painter of the current font.
    IPlatformFont* getCurrentPlatformFont();

    // Records every drawing call into `log` until it is set to null.
    void setDrawLog(CDrawLog* log) { drawLog = log; }
    // For pictures, which draw through cairo themselves.
    void logDrawCall(CDrawCall call)
    {
        if (drawLog)
            drawLog->push_back(std::move(call));
    }

    cairo_t* getCairo() const { return cr; }
    cairo_surface_t* getSurface() const { return surface; }
    CRect getSurfaceRect() const;

protected:
    void setSourceColor(const CColor& color);
    void applyClip();
    // Half-pixel shift of drawLine and lineTo, so odd-width lines on whole coordinates cover
    // whole pixels.
    CCoord lineAlign() const;
    void strokePath(const std::vector<CPoint>& points, const CPoint& shift);

    cairo_surface_t* surface;
    cairo_t* cr;

private:
    CColor frameColor = kBlackCColor;
    CColor fillColor = kWhiteCColor;
    CColor fontColor = kBlackCColor;
    CCoord lineWidth = 1;
    CDrawMode drawMode = kAliasing;
    float globalAlpha = 1;
    CPoint drawOffset;
    CPoint penPosition;
    CRect clipRect;
    std::vector<CRect> clipStack;
    CFontDesc font;
    // The painter of a font of a class of its own, held; null for fonts by family name.
    IPlatformFont* ownFont = nullptr;
    CDrawLog* drawLog = nullptr;
};

// A drawing context over its own image, readable pixel by pixel.
class COffscreenContext : public CDrawContext
{
public:
    COffscreenContext(CCoord width, CCoord height);
    ~COffscreenContext() override;

    static COffscreenContext* create(CFrame* frame, CCoord width, CCoord height);

    CCoord getWidth() const { return width; }
    CCoord getHeight() const { return height; }
    // Straight (not premultiplied) colour; transparent outside the image.
    CColor getPixel(int32 x, int32 y) const;
    // Draws `destRect` worth of this image into `dest`, starting at `srcOffset` in this image.
    void copyFrom(CDrawContext* dest, const CRect& destRect, const CPoint& srcOffset = CPoint());
    // Within the clip rectangle.
    void clear(const CColor& color = kTransparentCColor);
    // For looking at a failing test's picture.
    bool writePNG(const char* path) const;
    // The image as a picture, kept by the context: it shows what is drawn here later too.
    // Remember it to keep it past the context.
    CBitmap* getBitmap() const;

private:
    mutable CBitmap* bitmap = nullptr;
    CCoord width;
    CCoord height;
};
} // namespace VSTGUI
