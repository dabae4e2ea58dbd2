/*
 * Keeps float samples and paints them into an offscreen image that draw copies to the screen.
 * Every change of samples, zoom, scroll or size ends in setOffscreenDirty, and the next draw
 * repaints the image once, however many changes came before it.
 */
#include "cbufferdisplay.h"

#include "cbitmap.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace VSTGUI;

CBufferDisplay::CBufferDisplay(const CRect& size, CControlListener* listener, int32 tag, CBitmap* background)
    : CControl(size, listener, tag, background)
{
    setBufferSize(16);
    createOffscreen();
}

CBufferDisplay::CBufferDisplay(const CBufferDisplay& other)
    : CControl(other), offscreen(nullptr), zoomX(other.zoomX), zoomY(other.zoomY), scrollXValue(other.scrollXValue),
      scrollYValue(other.scrollYValue)
{
    // Allocates a separate buffer first, because the samples belong to one display alone.
    setBufferSize(long(other.count));
    if (count > 0)
        std::copy(other.samples.get(), other.samples.get() + count, samples.get());
    createOffscreen();
}

CBufferDisplay::~CBufferDisplay()
{
    if (offscreen)
        offscreen->forget();
}

void CBufferDisplay::setViewSize(const CRect& rect, bool invalidate)
{
    // The same rectangle returns early, which spares a new offscreen image.
    const CRect& current = getViewSize();
    if (rect.left == current.left && rect.top == current.top && rect.right == current.right &&
        rect.bottom == current.bottom)
        return;
    CControl::setViewSize(rect, invalidate);
    createOffscreen();
    if (invalidate)
        setDirty(true);
}

void CBufferDisplay::setBufferSize(long n)
{
    samples.reset();
    // A negative size is stored as 0, so the index checks and loops over count need no further
    // test.
    count = n > 0 ? n : 0;
    if (count > 0)
        samples = std::make_unique<float[]>(size_t(count));
}

void CBufferDisplay::setValue(long index, float sample)
{
    if (index >= 0 && index < count)
        samples[size_t(index)] = sample;
    setOffscreenDirty();
}

void CBufferDisplay::setZoomX(float zoom)
{
    zoomX = zoom;
    setOffscreenDirty();
}

void CBufferDisplay::setZoomY(float zoom)
{
    zoomY = zoom;
    setOffscreenDirty();
}

void CBufferDisplay::scrollX(float scroll)
{
    scrollXValue = scroll;
    setOffscreenDirty();
}

void CBufferDisplay::scrollY(float scroll)
{
    scrollYValue = scroll;
    setOffscreenDirty();
}

void CBufferDisplay::setOffscreenDirty()
{
    offscreenDirty = true;
    setDirty(true);
}

void CBufferDisplay::createOffscreen()
{
    if (offscreen)
        offscreen->forget();
    // The image has the view's size, so it is replaced whenever that changes and starts out in
    // need of painting.
    offscreen = COffscreenContext::create(getFrame(), getViewSize().getWidth(), getViewSize().getHeight());
    setOffscreenDirty();
}

void CBufferDisplay::drawBackground(CDrawContext* context)
{
    const CCoord w = getViewSize().getWidth();
    const CCoord h = getViewSize().getHeight();
    const CRect all(0, 0, w, h);
    if (CBitmap* bitmap = getBackground())
        bitmap->draw(context, all, getBackOffset(), 1.f);
    else
        context->drawRect(all, kDrawFilled);
    const float minimum = getMin();
    const float range = getMax() - minimum;
    // An empty or reversed range has no place for 0.
    if (minimum < 0 && range > 0)
    {
        // Measured down from the top: with a minimum of -1, a maximum of 1 and a height of 100, y
        // is 100 + 100 * -0.5 = 50.
        const CCoord y = h + h * (minimum / range);
        context->drawLine(CPoint(0, y), CPoint(w, y));
    }
}

void CBufferDisplay::drawBuffer(CDrawContext* context)
{
    const float range = getMax() - getMin();
    // The negated test also turns away a range that is not a number.
    if (count <= 0 || !(range > 0))
        return;
    const double w = getViewSize().getWidth();
    const double h = getViewSize().getHeight();
    const double step = w / double(count) * zoomX;
    std::vector<CPoint> trace;
    trace.reserve(size_t(count));
    for (int64_t i = 0; i < count; ++i)
    {
        // The half puts each sample in the middle of its slot: 16 samples over 160 pixels at zoom
        // 1 have a step of 10, and sample 0 lands at x = 5.
        const double x = (double(i) - scrollXValue + 0.5) * step;
        const double v = double(samples[size_t(i)]) * zoomY - scrollYValue;
        if (!std::isfinite(x) || !std::isfinite(v))
            continue;
        const double y = h - (v - getMin()) / range * h;
        // Far-off values are held within one height above and below the view, so the trace still
        // leaves the edge without huge coordinates.
        trace.emplace_back(x, std::clamp(y, -h, 2 * h));
    }
    if (trace.size() > 1)
        context->drawPolygon(trace);
}

void CBufferDisplay::drawOffscreen()
{
    if (offscreen)
    {
        drawBackground(offscreen);
        drawBuffer(offscreen);
    }
    offscreenDirty = false;
}

void CBufferDisplay::draw(CDrawContext* context)
{
    if (offscreenDirty)
        drawOffscreen();
    if (offscreen)
        offscreen->copyFrom(context, getViewSize(), CPoint(0, 0));
    setDirty(false);
}
