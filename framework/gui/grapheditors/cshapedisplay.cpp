/*
 * Draws a curve supplied by the editor as a filled, outlined shape and turns drags over it into
 * edits of two parameters. drawShape() asks the editor for one value per pixel column, maps it to
 * a row and fills the strip up to the zero row from a ramp bitmap cached in onBackground. draw()
 * makes that bitmap again when it is absent or its size no longer fits. The entries kX and kY hold
 * their values as fractions of their ranges, and drags change them through edit(). Both setValue()
 * and edit() call setOffscreenDirty(), which asks for the redraw.
 */
#include "cshapedisplay.h"

#include "cbitmap.h"
#include "cdrawcontext.h"
#include "cframe.h"
#include "editorservices.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

using namespace VSTGUI;

namespace
{
float clamp01(float value)
{
    // NaN fails the first comparison and so becomes 0.
    return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
}

// The row of a buffer value: `scale` is the zero row. Held within reach of the view so that
// no value draws far off it.
CCoord curveRow(float value, double k, double scale, double height)
{
    // For a view 100 high showing -1 to 1, scale is 50 and k is -49: a value of 1 lands on row 1,
    // 0 on row 50 and -1 on row 99.
    const double y = double(value) * k + scale;
    return std::isfinite(y) ? std::clamp(y, -height, 2.0 * height) : scale;
}
} // namespace

CShapeDisplay::CShapeDisplay(const CRect& size, CControlListener* listener, long tag, CBitmap* background)
    : CMultiControl(size, listener, tag, background)
{
    // Entries kX and kY must exist from the start, because the mouse code and the tag getters
    // index them directly. The tag -1 marks them as unbound until setXTag() and setYTag().
    parameters.resize(2);
    parameters[kX].tag = -1;
    parameters[kY].tag = -1;
    // Runs parallel to parameters: index i names the same entry in both, so the two must grow
    // together.
    defaults.resize(2, 0.0f);
    lastUpdate = size;
}

// The ramp bitmap is not copied. onBackground starts null in the copy, which renders its own at
// its first draw, so the two objects don't release the same reference.
CShapeDisplay::CShapeDisplay(const CShapeDisplay& other)
    : CMultiControl(other),
      brightFill(other.brightFill),
      darkFill(other.darkFill),
      lineColour(other.lineColour),
      lineWidth(other.lineWidth),
      guideColour(other.guideColour),
      guideWidth(other.guideWidth),
      coarseResolution(other.coarseResolution),
      fineResolution(other.fineResolution),
      displayMin(other.displayMin),
      displayMax(other.displayMax),
      lastUpdate(other.lastUpdate),
      defaults(other.defaults)
{
    parameters = other.parameters;
}

CShapeDisplay::~CShapeDisplay()
{
    releaseOnBackground();
}

bool CShapeDisplay::isBound(int64_t tag)
{
    return tag != -1 && tag != INT_MAX && tag != kParameterInvalidIndex;
}

void CShapeDisplay::setXTag(long tag)
{
    // Swaps the tag alone; the entry keeps its value and range.
    parameters[kX].tag = tag;
}

void CShapeDisplay::setYTag(long tag)
{
    parameters[kY].tag = tag;
}

void CShapeDisplay::addDirtyTag(long tag)
{
    CMultiControlParameter entry;
    entry.tag = tag;
    // Goes behind kX and kY, where setValue() finds it by tag and asks for a redraw, while the
    // mouse gestures leave it alone.
    parameters.push_back(entry);
    defaults.push_back(0.0f);
}

// The stored fraction stays as it is, so a new range changes what getValue() reports: 0.5 reads as
// 0.5 in 0 to 1 and as 5 once the maximum is 10. Set the range before the value to keep the real
// value.
void CShapeDisplay::setMin(long tag, float value)
{
    for (CMultiControlParameter& entry : parameters)
        if (entry.tag == tag)
            entry.minimum = value;
    setOffscreenDirty(true);
}

void CShapeDisplay::setMax(long tag, float value)
{
    for (CMultiControlParameter& entry : parameters)
        if (entry.tag == tag)
            entry.maximum = value;
    setOffscreenDirty(true);
}

// Gives back the reference taken in createOnBackground(). The pointer is nulled so that a second
// call does nothing and draw() knows to render a new ramp.
void CShapeDisplay::releaseOnBackground()
{
    if (onBackground)
        onBackground->forget();
    onBackground = nullptr;
}

void CShapeDisplay::setBrightFillColor(CColor colour)
{
    brightFill = colour;
    // The colours are baked into the ramp, so it has to be rendered again.
    releaseOnBackground();
    setOffscreenDirty(true);
}

void CShapeDisplay::setDarkFillColor(CColor colour)
{
    // Used twice: as the ramp's colour at the zero row and as the plain backdrop in drawAll().
    darkFill = colour;
    releaseOnBackground();
    setOffscreenDirty(true);
}

// Passing false does nothing here; the dirty flag is cleared by draw() and invalid().
void CShapeDisplay::setOffscreenDirty(bool dirty)
{
    if (!dirty)
        return;
    setDirty(true);
    invalidRect(getViewSize());
}

void CShapeDisplay::invalid()
{
    setDirty(false);
    invalidRect(getViewSize());
}

bool CShapeDisplay::isTagDiscrete(long) const
{
    return false;
}

// A range of no width holds every value at its minimum.
void CShapeDisplay::setValue(long tag, float value)
{
    for (CMultiControlParameter& entry : parameters)
        if (entry.tag == tag)
        {
            // Stores the position within the range: 70 in a range of 20 to 120 becomes 0.5. Values
            // outside the range are not clamped, and the listener is not called.
            const float span = entry.maximum - entry.minimum;
            const float fraction = span != 0.0f ? (value - entry.minimum) / span : 0.0f;
            entry.value = std::isfinite(fraction) ? fraction : 0.0f;
        }
    setOffscreenDirty(true);
}

float CShapeDisplay::getValue(long tag) const
{
    // The inverse of setValue(), taken from the first entry with the tag; an unknown tag reads as
    // 0.
    for (const CMultiControlParameter& entry : parameters)
        if (entry.tag == tag)
            return (entry.maximum - entry.minimum) * entry.value + entry.minimum;
    return 0.0f;
}

void CShapeDisplay::setDefaultValue(long tag, float value)
{
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].tag == tag)
            defaults[i] = value;
}

float CShapeDisplay::getDefaultValue(long tag) const
{
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].tag == tag)
            return defaults[i];
    return 0.0f;
}

void CShapeDisplay::draw(CDrawContext* context)
{
    const CRect& size = getViewSize();
    // Drawn whole unless a partial redraw asked for less.
    if (!partialUpdate)
        lastUpdate = size;
    // Cleared at once so that the next plain draw() covers the whole view again.
    partialUpdate = false;
    // The bitmap was created with whole-pixel sizes, so the view's size is truncated the same way
    // before comparing. Otherwise a fractional size would rebuild it at each draw.
    if (onBackground && (onBackground->getWidth() != CCoord(int32(size.getWidth())) ||
                         onBackground->getHeight() != CCoord(int32(size.getHeight()))))
        releaseOnBackground();
    if (!onBackground)
        createOnBackground(context, size);
    drawAll(context, size);
    setDirty(false);
}

void CShapeDisplay::drawRect(CDrawContext* context, const CRect& update)
{
    // lastUpdate becomes the clip rectangle in drawShape(). The flag has to be set before draw(),
    // which would otherwise reset it to the full view.
    lastUpdate = update;
    lastUpdate.bound(getViewSize());
    partialUpdate = true;
    draw(context);
}

// Two ramps from the bright colour at the top and bottom edges to the dark one at the zero row.
void CShapeDisplay::createOnBackground(CDrawContext*, CRect rect)
{
    releaseOnBackground();
    const int32 width = int32(rect.getWidth());
    const int32 height = int32(rect.getHeight());
    COffscreenContext* offscreen = COffscreenContext::create(getFrame(), width, height);
    if (!offscreen)
        return;
    const double span = double(displayMax) - double(displayMin);
    // For 100 rows and a range of -1 to 1 this gives 51: the upper ramp covers rows 0 to 50 and
    // the lower one rows 99 up to 51.
    double z = span != 0.0 ? double(height) / span + 1.0 : double(height) / 2.0;
    if (!std::isfinite(z))
        z = double(height) / 2.0;
    const int32 zero = int32(std::clamp(z, 0.0, double(height)));
    auto ramp = [&](int32 from, int32 to, int32 direction)
    {
        // Works in both directions: from 99 to 51 with direction -1 gives 49 rows. A ramp whose
        // end lies before its start has no rows and is skipped, which also keeps the divisions
        // below away from zero.
        const int32 length = (to - from) * direction + 1;
        if (length <= 0)
            return;
        const double steps[4] = {
            (double(brightFill.red) - darkFill.red) / length, (double(brightFill.green) - darkFill.green) / length,
            (double(brightFill.blue) - darkFill.blue) / length, (double(brightFill.alpha) - darkFill.alpha) / length};
        for (int32 k = 0; k < length; ++k)
        {
            const int32 row = from + k * direction;
            auto channel = [&](uint8_t bright, double step)
            { return uint8_t(std::clamp(double(bright) - step * k, 0.0, 255.0)); };
            offscreen->setFillColor(CColor{channel(brightFill.red, steps[0]), channel(brightFill.green, steps[1]),
                                           channel(brightFill.blue, steps[2]), channel(brightFill.alpha, steps[3])});
            offscreen->drawRect(CRect(0, row, width, row + 2), kDrawFilled);
        }
    };
    ramp(0, zero - 1, 1);
    ramp(height - 1, std::max(height - zero + 2, zero), -1);
    onBackground = offscreen->getBitmap();
    // The bitmap belongs to the offscreen context, so our own reference must be taken before the
    // context is let go.
    if (onBackground)
        onBackground->remember();
    offscreen->forget();
}

void CShapeDisplay::drawAll(CDrawContext* context, CRect rect)
{
    context->setDrawMode(kAntiAliasing);
    if (CBitmap* background = getBackground())
        background->draw(context, rect, getBackOffset());
    else if (!getTransparency())
    {
        context->setFillColor(darkFill);
        context->drawRect(rect, kDrawFilled);
    }
    // The frame colour and line width set here are what drawShape() strokes the outline with.
    context->setFrameColor(lineColour);
    context->setLineWidth(lineWidth);
    drawShape(context, rect);
}

void CShapeDisplay::drawShape(CDrawContext* context, CRect rect)
{
    const int32 n = std::max(int32(rect.getWidth()), 0);
    // Zero-filled, so without an editor the curve is a flat line on the zero row. The extra
    // element keeps the buffer non-empty at zero width.
    std::vector<float> buffer(size_t(n) + 1, 0.0f);
    // The editor is told one tag: the X parameter's if bound, otherwise the Y parameter's.
    const int64_t shapeTag = isBound(parameters[kX].tag) ? parameters[kX].tag : parameters[kY].tag;
    EditorServices* editor = EditorServices::of(this);
    if (editor && n > 0)
        editor->drawShape(this, buffer.data(), n, shapeTag);

    const double height = rect.getHeight();
    const double span = double(displayMax) - double(displayMin);
    // A range of no height shows its zero line across the middle.
    const bool flat = !(std::fabs(span) > 0.0) || !std::isfinite(span);
    const double scale = flat ? height / 2.0 : height / span;
    const double k = flat ? 0.0 : height / -span + 1.0;

    context->pushClipRect(lastUpdate);
    std::vector<CPoint> outline;
    outline.reserve(size_t(n) + 3);
    outline.emplace_back(rect.left + 0.5, rect.top + scale);
    for (int32 i = 0; i < n; ++i)
    {
        const CCoord y = curveRow(buffer[size_t(i)], k, scale, height);
        if (onBackground)
        {
            // Rounded outwards to whole rows and held inside the view. The strip is copied from
            // the same column and row of the ramp, so a colour depends on its row and not on the
            // curve's height.
            const CCoord from = std::floor(std::max(std::min(y, scale), 0.0));
            const CCoord to = std::ceil(std::min(std::max(y, scale), height));
            if (to > from)
                onBackground->draw(context, CRect(rect.left + i, rect.top + from, rect.left + i + 1, rect.top + to),
                                   CPoint(i, from));
        }
        outline.emplace_back(rect.left + 0.5 + i, rect.top + y);
    }
    // Returns to the zero row at the right edge, then repeats the first point to close the shape.
    // With the starting point that makes the n + 3 points reserved above.
    outline.emplace_back(rect.right, rect.top + scale);
    outline.push_back(outline.front());
    context->drawPolygon(outline);
    context->popClipRect();
}

void CShapeDisplay::edit(size_t entry, float value)
{
    CMultiControlParameter& parameter = parameters[entry];
    value = clamp01(value);
    // Set even when the value turns out unchanged, and before the listener is called, since it
    // tells which of the two parameters is meant.
    currentTag = parameter.tag;
    if (value == parameter.value)
        return;
    parameter.value = value;
    setOffscreenDirty(true);
    if (listener)
        listener->valueChanged(this);
}

CMouseEventResult CShapeDisplay::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!isVisible() || getAlphaValue() <= 0.0f || !buttons.isLeftButton())
        return kMouseEventNotHandled;
    const bool x = isBound(parameters[kX].tag);
    const bool y = isBound(parameters[kY].tag);
    if (y)
    {
        currentTag = parameters[kY].tag;
        beginEdit();
    }
    if (x)
    {
        currentTag = parameters[kX].tag;
        beginEdit();
    }
    // Drags are measured from this point and from the start values, not from one move to the next,
    // so rounding doesn't add up.
    startPoint = where;
    for (CMultiControlParameter& entry : parameters)
        entry.startValue = entry.value;
    startButtons = buttons;
    // Marks that no move has happened yet, which onMouseMoved() checks before it takes lastPoint
    // as a new start.
    lastPoint = CPoint(-1, -1);

    // Control-click: each edited parameter back to its default, inside its own gesture.
    if (buttons == (kLButton | kControl))
    {
        for (size_t entry : {kY, kX})
        {
            if (!isBound(parameters[entry].tag))
                continue;
            currentTag = parameters[entry].tag;
            // Defaults are kept in real units, and setValue() turns them into fractions.
            setValue(long(currentTag), defaults[entry]);
            if (listener)
                listener->valueChanged(this);
            endEdit();
        }
        // No mouse-up follows this result, which is why the gestures were ended in the loop above.
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    return onMouseMoved(where, buttons);
}

CMouseEventResult CShapeDisplay::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    const bool x = isBound(parameters[kX].tag);
    const bool y = isBound(parameters[kY].tag);
    if (buttons.isLeftButton())
    {
        // A new modifier carries on from here with the values reached.
        if (int32_t(buttons) != startButtons)
        {
            if (lastPoint.x >= 0 || lastPoint.y >= 0)
                startPoint = lastPoint;
            // Without new start values, pressing shift after a coarse drag of 64 pixels would
            // rescale the whole distance and drop the change from 0.5 to 0.125.
            for (CMultiControlParameter& entry : parameters)
                entry.startValue = entry.value;
            startButtons = buttons;
        }
        const float resolution = (buttons & kShift) != 0 ? fineResolution : coarseResolution;
        // Held at an end, the drag starts again from there, so moving back changes it at once.
        if (y && where.y != lastPoint.y)
        {
            // Rows grow downwards, so the difference is turned round to make an upward drag raise
            // the value.
            const float value = float(startPoint.y - where.y) * resolution + parameters[kY].startValue;
            edit(kY, value);
            // They differ when edit() clamped. From 0.9, a coarse drag of 64 pixels up asks for
            // 1.4 and stores 1; with the start moved here, one pixel down gives 1 - 1/128.
            if (value != parameters[kY].value)
            {
                startPoint.y = where.y;
                parameters[kY].startValue = parameters[kY].value;
            }
        }
        if (x && where.x != lastPoint.x)
        {
            const float value = float(where.x - startPoint.x) * resolution + parameters[kX].startValue;
            edit(kX, value);
            if (value != parameters[kX].value)
            {
                startPoint.x = where.x;
                parameters[kX].startValue = parameters[kX].value;
            }
        }
    }
    else
    {
        // While hovering, the main direction of movement picks the current parameter: vertical or
        // a tie means Y, horizontal X. If that one is unbound, the other is taken.
        const double dx = std::fabs(where.x - lastPoint.x);
        const double dy = std::fabs(where.y - lastPoint.y);
        if (dy >= dx)
        {
            if (y)
                currentTag = parameters[kY].tag;
            else if (x)
                currentTag = parameters[kX].tag;
        }
        else if (x)
            currentTag = parameters[kX].tag;
        else if (y)
            currentTag = parameters[kY].tag;
    }
    lastPoint = where;
    return kMouseEventHandled;
}

CMouseEventResult CShapeDisplay::onMouseUp(CPoint&, const CButtonState&)
{
    // Ends one gesture per bound entry, in the order in which onMouseDown() began them.
    for (size_t entry : {kY, kX})
    {
        if (!isBound(parameters[entry].tag))
            continue;
        currentTag = parameters[entry].tag;
        endEdit();
    }
    return kMouseEventHandled;
}
