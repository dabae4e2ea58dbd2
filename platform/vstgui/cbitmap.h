#pragma once

#include "cbaseobject.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI
{
class CDrawContext;

// Finds the bytes of a named resource in whatever the module carries inside. The toolkit knows
// no resource table of its own: the product installs one lookup before it builds views.
using CResourceLookup = bool (*)(const char* name, const uint8_t*& data, size_t& size);

// A picture from a PNG resource, or an empty image of a given size to draw into. A numbered
// resource is looked up as "bmpNNNNN.png"; a named one by its name, then with ".png".
// Construction checks the whole file (its chunks, their checksums, the header) and reads the
// size; the pixels are decoded once, when first drawn or read, and shared with copies. An
// editor builds all its bitmaps up front and shows few of them at first: decoding them all
// took most of a first instance's start-up.
class CBitmap : public CBaseObject
{
public:
    explicit CBitmap(const CResourceDescription& description);
    CBitmap(CCoord width, CCoord height);
    CBitmap(const CBitmap& other);
    ~CBitmap() override;

    // With `lasting`, the lookup's bytes stay in place as long as the process (a module's own
    // data) and bitmaps read them there; otherwise each bitmap keeps a copy.
    static void setResourceLookup(CResourceLookup lookup, bool lasting = false);
    static CResourceLookup getResourceLookup();
    static int32 getLiveCount();

    const CResourceDescription& getResourceDescription() const { return description; }
    // The resource name looked up first: the name given, or "bmpNNNNN.png" for a number.
    const char* getName() const { return name.c_str(); }
    // False as well once the pixels of a file that passed the checks failed to decode.
    bool isLoaded() const;
    // The decoded picture (a cairo image surface), or null when nothing loaded.
    void* getPlatformBitmap() const { return picture(); }
    CCoord getWidth() const;
    CCoord getHeight() const;

    // Draws the part of the picture that starts at `offset` into `rect`, clipped to `rect`.
    virtual void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(),
                      float alpha = 1.f);
    // Straight colour of one pixel; transparent outside the picture or when nothing loaded.
    CColor getPixel(int32 x, int32 y) const;
    cairo_surface_t* getSurface() const { return picture(); }

    CLASS_METHODS(CBitmap, CBaseObject)

protected:
    friend class COffscreenContext;
    // A picture over an image that something else draws into.
    explicit CBitmap(cairo_surface_t* shared);
    bool loadFromResource();
    // The image, decoding a resource's pixels on first use; null when there are none.
    cairo_surface_t* picture() const;

    struct Resource;
    CResourceDescription description;
    std::string name;
    // An image of its own or one shared with another; null for a resource's picture.
    cairo_surface_t* surface = nullptr;
    // A resource's bytes and, once decoded, its picture; shared with copies.
    std::shared_ptr<Resource> resource;
};
} // namespace VSTGUI
