#pragma once

#include "cbaseobject.h"

#include <cstddef>
#include <cstdint>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI
{
class CDrawContext;

// Finds the bytes of a named resource in whatever the module carries inside. The toolkit knows
// no resource table of its own: the product installs one lookup before it builds views.
using CResourceLookup = bool (*)(const char* name, const uint8_t*& data, size_t& size);

// A picture decoded once from a PNG resource, or an empty image of a given size to draw into.
// A numbered resource is looked up as "bmpNNNNN.png"; a named one by its name, then with ".png".
class CBitmap : public CBaseObject
{
public:
    explicit CBitmap(const CResourceDescription& description);
    CBitmap(CCoord width, CCoord height);
    CBitmap(const CBitmap& other);
    ~CBitmap() override;

    static void setResourceLookup(CResourceLookup lookup);
    static CResourceLookup getResourceLookup();
    static int32 getLiveCount();

    const CResourceDescription& getResourceDescription() const { return description; }
    // The resource name looked up first: the name given, or "bmpNNNNN.png" for a number.
    const char* getName() const { return name.c_str(); }
    bool isLoaded() const { return surface != nullptr; }
    // The decoded picture (a cairo image surface), or null when nothing loaded.
    void* getPlatformBitmap() const { return surface; }
    CCoord getWidth() const;
    CCoord getHeight() const;

    // Draws the part of the picture that starts at `offset` into `rect`, clipped to `rect`.
    virtual void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(),
                      float alpha = 1.f);
    // Straight colour of one pixel; transparent outside the picture or when nothing loaded.
    CColor getPixel(int32 x, int32 y) const;
    cairo_surface_t* getSurface() const { return surface; }

    CLASS_METHODS(CBitmap, CBaseObject)

protected:
    friend class COffscreenContext;
    // A picture over an image that something else draws into.
    explicit CBitmap(cairo_surface_t* shared);
    bool loadFromResource();

    CResourceDescription description;
    std::string name;
    cairo_surface_t* surface = nullptr;
};
} // namespace VSTGUI
