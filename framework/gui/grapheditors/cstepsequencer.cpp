/*
 * Shows a row of steps as bars and lets the mouse change their value, position and length. draw()
 * renders into an offscreen context, where drawAll() first calls calcStepRects() to lay out cells,
 * bars and grab handles in view-local coordinates. The mouse handlers test against those same
 * rectangles, so they work on the layout of the last drawing. What is grabbed is shared as
 * hovered, the step's index, and hoveredMask, one bit per direction. A press begins one edit per
 * set bit, moves pass through report(), and endEdits() closes what the mask names.
 */
#include "cstepsequencer.h"

#include "cbitmap.h"
#include "cdrawcontext.h"

#include <algorithm>
#include <cmath>
#include <utility>

using VSTGUI::CBitmap;
using VSTGUI::CButtonState;
using VSTGUI::CColor;
using VSTGUI::CDrawContext;
using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace
{
// How many pixels a handle reaches into its bar.
constexpr double kHandleSize = 4;

bool isUnbound(long tag)
{
    return tag < 0 || tag == kParameterInvalidIndex;
}

// From bright at row 0 of a ramp towards dark by (bright - dark) / length per row.
CColor rampColour(const CColor& bright, const CColor& dark, double row, double length)
{
    // Callers keep row below length, so length is at least 1 here. From 255 to 0 over 50 rows, row
    // 10 gives 204; the last row stops one step short of the dark colour.
    auto channel = [&](uint8_t b, uint8_t d)
    { return uint8_t(std::clamp(double(b) - row * (double(b) - double(d)) / length, 0.0, 255.0)); };
    return CColor{channel(bright.red, dark.red), channel(bright.green, dark.green),
                  channel(bright.blue, dark.blue), channel(bright.alpha, dark.alpha)};
}

// An empty display range would put the zero row at infinity: the full range stands in for it.
void displayRange(float minimum, float maximum, double& low, double& high)
{
    low = minimum;
    high = maximum;
    // The negated comparison also catches NaN limits.
    if (!(high - low != 0) || !std::isfinite(high - low))
    {
        low = -1;
        high = 1;
    }
}
} // namespace

CStepSequencer::CStepSequencer(const CRect& size, VSTGUI::CControlListener* listener, long tag,
                               CBitmap* background)
    : CMultiControl(size, listener, tag, background)
{
}

CStepSequencer::CStepSequencer(const CStepSequencer& other)
    : CMultiControl(other), steps(other.steps), onBackground(other.onBackground),
      onBackgroundGiven(other.onBackgroundGiven), brightFillColour(other.brightFillColour),
      darkFillColour(other.darkFillColour), lineColour(other.lineColour), lineWidth(other.lineWidth),
      guideColour(other.guideColour), guideWidth(other.guideWidth), highlightColour(other.highlightColour),
      displayMin(other.displayMin), displayMax(other.displayMax), stepWidth(other.stepWidth),
      lengthTag(other.lengthTag), lastStep(other.lastStep), autoScale(other.autoScale),
      resolution(other.resolution), silenceMin(other.silenceMin), silenceMax(other.silenceMax)
{
    // The bitmap is shared with the original. Each object's destructor drops one reference, so the
    // copy needs its own.
    if (onBackground)
        onBackground->remember();
}

CStepSequencer::~CStepSequencer()
{
    if (offscreen)
        offscreen->forget();
    if (onBackground)
        onBackground->forget();
}

void CStepSequencer::setTag(size_t step, int32_t direction, int64_t tag)
{
    // The direction is checked first, so that a bad one doesn't make checkNumSteps() grow the
    // list.
    if (direction >= 0 && direction < kStepDirections && checkNumSteps(step))
        steps[step].directions[direction].tag = tag;
}

void CStepSequencer::addDirtyTag(int64_t tag)
{
    CMultiControlParameter parameter;
    parameter.tag = tag;
    // Kept apart from the steps, in the base's list; hasTag() and getAllTags() reach it through
    // the base class.
    parameters.push_back(parameter);
}

void CStepSequencer::setEditable(size_t step, int32_t direction, bool editable)
{
    if (direction >= 0 && direction < kStepDirections && checkNumSteps(step))
        steps[step].directions[direction].editable = editable;
}

// Makes all the steps count as in use again, replacing an end set earlier through the length
// parameter. Counts above kMaxSteps are cut to it.
void CStepSequencer::setNumSteps(size_t count)
{
    count = std::min(count, kMaxSteps);
    steps.resize(count);
    lastStep = int64_t(count) - 1;
    // A hovered index past the new end would be used to index steps, so hover and drag are
    // dropped.
    if (hovered >= int64_t(count))
    {
        hovered = -1;
        hoveredMask = 0;
        dragging = false;
    }
}

// More than a check: it grows the list to hold the step, so index 7 in a list of four makes eight.
// It never shrinks the list, and it refuses indices from kMaxSteps on.
bool CStepSequencer::checkNumSteps(size_t step)
{
    if (step >= kMaxSteps)
        return false;
    if (steps.size() <= step)
        setNumSteps(step + 1);
    return true;
}

void CStepSequencer::setOnBackground(CBitmap* bitmap)
{
    // The new bitmap is retained before the old one is released, so passing the current bitmap
    // again can't destroy it in between.
    if (bitmap)
        bitmap->remember();
    if (onBackground)
        onBackground->forget();
    // With null, the next draw() renders a ramp in its place.
    onBackground = bitmap;
    onBackgroundGiven = bitmap != nullptr;
    setOffscreenDirty(true);
}

void CStepSequencer::setOffscreenDirty(bool dirty)
{
    offscreenDirty = dirty;
    if (dirty)
        setDirty(true);
}

// lastStep is the index of the last step in use, so 3 means four steps and -1 none. The length
// parameter may point beyond the list, hence the limit to its size.
size_t CStepSequencer::getStepsInUse() const
{
    if (steps.empty() || lastStep < 0)
        return 0;
    return size_t(std::min<int64_t>(int64_t(steps.size()), lastStep + 1));
}

// --- the tag protocol -----------------------------------------------------------------------

const CMultiControlDirection* CStepSequencer::getDirection(size_t index) const
{
    const size_t step = index / kStepDirections;
    return step < steps.size() ? &steps[step].directions[index % kStepDirections] : nullptr;
}

bool CStepSequencer::hasTag(long tag) const
{
    // The dirty tags count too: without them their changes would never redraw the steps.
    return findDirection(tag) || (!isUnbound(tag) && tag == lengthTag) || CMultiControl::hasTag(tag);
}

void CStepSequencer::getAllTags(std::vector<long>& tags) const
{
    // Appends to the vector without clearing it, and leaves out unbound directions.
    for (const CStep& step : steps)
        for (const CStepDirection& direction : step.directions)
            if (direction.isBound())
                tags.push_back(long(direction.tag));
    if (!isUnbound(long(lengthTag)))
        tags.push_back(long(lengthTag));
    CMultiControl::getAllTags(tags);
}

// The length counts whole steps; the other parameters are continuous.
bool CStepSequencer::isTagDiscrete(long tag) const
{
    return !isUnbound(tag) && tag == lengthTag;
}

void CStepSequencer::setValue(long tag, float value)
{
    if (isUnbound(tag))
        return;
    if (CMultiControlDirection* direction = findDirection(tag))
    {
        // A step direction keeps the normalised value, and getValue() converts it back. The early
        // return means that a tag found here doesn't reach the length or the dirty parameters.
        direction->value = direction->normalize(value);
        setDirty(true);
        return;
    }
    if (tag == lengthTag && std::isfinite(value))
    {
        // Rounded to a whole step index and limited before the conversion to an integer; -1 leaves
        // no step in use. Values that aren't finite never get here.
        lastStep = int64_t(std::clamp(std::round(double(value)), -1.0, double(kMaxSteps)));
        setDirty(true);
    }
    for (CMultiControlParameter& parameter : parameters)
        if (parameter.tag == tag)
        {
            // Stored as given, without normalising. The loop goes on after a match, so duplicate
            // entries are all updated.
            parameter.value = value;
            setDirty(true);
        }
}

float CStepSequencer::getValue(long tag) const
{
    if (const CMultiControlDirection* direction = findDirection(tag))
        return direction->realValue();
    if (!isUnbound(tag) && tag == lengthTag)
        return float(lastStep);
    return 0;
}

// --- geometry -------------------------------------------------------------------------------

void CStepSequencer::calcStepRects(CRect r)
{
    // Emptied first because steps that aren't editable are skipped below. Drawing and hit testing
    // take an empty rectangle to mean that there is nothing there.
    for (CStep& step : steps)
    {
        step.cell = step.bar = CRect();
        for (CStepDirection& direction : step.directions)
            direction.handle = CRect();
    }
    const size_t inUse = getStepsInUse();
    // With autoScale the steps in use share the full width; otherwise the whole list does, and
    // shortening the sequence doesn't change the cell width.
    const size_t laidOut = autoScale ? inUse : steps.size();
    if (laidOut == 0)
    {
        stepWidth = 0;
        return;
    }
    const bool firstPosition = steps.front().directions[kStepPosition].editable;
    const bool lastPosition = steps[laidOut - 1].directions[kStepPosition].editable;
    // A movable bar can leave its cell, so a spare cell is kept at an end whose step can be moved.
    // With 200 pixels and eight steps, both ends movable, there are ten cells of 20 pixels and the
    // first step starts at 20.
    const size_t count = laidOut + (firstPosition ? 1 : 0) + (lastPosition ? 1 : 0);
    stepWidth = float(r.getWidth() / double(count));
    const double w = stepWidth;
    if (firstPosition)
        r.offset(w, 0);

    double low = 0;
    double high = 0;
    displayRange(displayMin, displayMax, low, high);
    const double scaled = r.getHeight() * (1 + double(silenceMax));
    // The height in pixels of one level when the value is shown in resolution levels; 1 when there
    // are none.
    const double quantum = resolution > 0 ? scaled / double(resolution) : 1;
    // Maps a normalised value to a row. With a height of 100, silenceMax 0 and a range of -1 to 1,
    // a is -49 and b is 50: value 1 gives row 1, 0.5 row 50 and 0 row 99.
    const double a = scaled / (low - high) + 1;
    const double b = scaled / (high - low);
    const double zero = std::trunc(b);

    for (size_t n = steps.size(); n-- > 0;)
    {
        CStep& step = steps[n];
        if (!step.directions[kStepItself].editable)
            continue;
        const double i = double(n);
        step.cell = CRect(r.left + i * w, r.top, r.left + (i + 1) * w, r.bottom);
        const CStepDirection& position = step.directions[kStepPosition];
        const CStepDirection& length = step.directions[kStepLength];
        double left = r.left + i * w;
        // A position of 0.5 is the bar's regular place. In a cell 20 pixels wide, 0.75 moves it 5
        // pixels to the right.
        if (position.editable)
            left += (double(position.value) - 0.5) * w;
        const double width = std::round(length.editable ? w * double(length.value) : w);
        left = std::round(left);

        double y = std::trunc((2 * double(step.directions[kStepValue].value) - 1) * a + b);
        double base = zero;
        // Snaps the end to whole levels. From the zero row down, the end moves one level down and
        // the base one level up, so the bar keeps a visible height. With the numbers above and 10
        // levels, value 0.5 gives a bar from row 40 to 60, and value 1 one from row 0 to 50.
        if (quantum >= 1)
        {
            y = std::trunc(std::trunc(y / quantum) * quantum);
            if (y >= zero)
            {
                y = std::trunc(y + quantum);
                base = std::trunc(std::trunc(b) - quantum);
            }
        }
        // A value that isn't finite gives a bar of no height at the base.
        if (!std::isfinite(y))
            y = base;
        const double end = r.top + y;
        const double baseRow = r.top + base;
        // A bar may point up or down from its base, so its edges are sorted to keep top above
        // bottom.
        step.bar = CRect(left, std::min(end, baseRow), left + width, std::max(end, baseRow));

        const CRect& bar = step.bar;
        // The side handles extend outwards to the cell's edge, or to the bar's where that lies
        // further out. The free space beside a short bar can thus be grabbed too.
        step.directions[kStepPosition].handle =
            CRect(std::min(step.cell.left, bar.left), bar.top, bar.left + kHandleSize, bar.bottom);
        step.directions[kStepLength].handle =
            CRect(bar.right - kHandleSize, bar.top, std::max(step.cell.right, bar.right), bar.bottom);
        // The value handle covers the cell from the bar's end outwards: up to the top edge for a
        // bar pointing up, down to the bottom edge for the other case.
        if (end <= baseRow)
            step.directions[kStepValue].handle =
                CRect(step.cell.left, r.top, step.cell.right, end + kHandleSize);
        else
            step.directions[kStepValue].handle =
                CRect(step.cell.left, end - kHandleSize, step.cell.right, r.bottom);
    }
}

// Returns the step under the point, or -1, and sets in mask one bit per grabbed direction. A
// corner can set two bits, so that one drag changes value and position together.
int64_t CStepSequencer::getStepAtLocation(const CPoint& where, const CButtonState&, int32_t& mask)
{
    mask = 0;
    // Runs from the last step back, so where handles overlap the later step wins.
    for (size_t n = steps.size(); n-- > 0;)
    {
        const CStep& step = steps[n];
        if (!step.directions[kStepItself].isHit())
            continue;
        // The step's own direction has no handle: it is grabbed through its cell.
        for (int32_t j = kStepPosition; j < kStepDirections; ++j)
        {
            const CStepDirection& direction = step.directions[j];
            if (direction.isHit() && !direction.handle.isEmpty() && where.isInside(direction.handle))
                mask |= 1 << j;
        }
        if (mask)
        {
            // On a bar narrower than 8 pixels the two side handles overlap. Length wins, so only
            // one of them is dragged.
            if ((mask & (1 << kStepLength)) && (mask & (1 << kStepPosition)))
                mask &= ~(1 << kStepPosition);
            return int64_t(n);
        }
    }
    // Away from the handles, the rest of a cell still grabs the value. This second pass comes
    // after all the handles, because a neighbour's handle may reach into the cell.
    for (size_t n = 0; n < steps.size(); ++n)
    {
        const CStep& step = steps[n];
        if (step.directions[kStepItself].isHit() && step.directions[kStepValue].isHit() &&
            !step.cell.isEmpty() && where.isInside(step.cell))
        {
            mask = 1 << kStepValue;
            return int64_t(n);
        }
    }
    return -1;
}

// --- drawing --------------------------------------------------------------------------------

void CStepSequencer::checkOffscreen()
{
    // Made anew for every drawing, at the view's size.
    if (offscreen)
    {
        offscreen->forget();
        offscreen = nullptr;
    }
    const double width = std::trunc(getViewSize().getWidth());
    const double height = std::trunc(getViewSize().getHeight());
    if (offscreenDrawing && width > 0 && height > 0)
        offscreen = new VSTGUI::COffscreenContext(width, height);
}

// Expects onBackground to be null, as draw() checks: it stores the new bitmap without releasing an
// earlier one.
void CStepSequencer::createOnBackground(CDrawContext*, const CRect& rect)
{
    const double width = std::trunc(rect.getWidth());
    const double height = std::trunc(rect.getHeight());
    if (!(width > 0 && height > 0))
        return;
    double low = 0;
    double high = 0;
    displayRange(displayMin, displayMax, low, high);
    // Bright at the top and bottom edges, dark at the zero row.
    const double zero = height / (high - low) + 1;
    auto* image = new VSTGUI::COffscreenContext(width, height);
    // For 100 rows and a range of -1 to 1, zero is 51: the upper ramp fills rows 0 to 50 and the
    // lower one rows 51 to 99. The clamping keeps the rows inside the image when the range puts
    // the zero row outside it.
    const int topRows = int(std::clamp(std::trunc(zero), 0.0, height));
    for (int k = 0; k < topRows; ++k)
    {
        image->setFillColor(rampColour(brightFillColour, darkFillColour, k, topRows));
        image->drawRect(CRect(0, k, width, k + 2), VSTGUI::kDrawFilled);
    }
    const int bottomEnd = int(std::clamp(std::trunc(height - zero + 2), 0.0, height));
    const int bottomRows = int(height) - bottomEnd;
    for (int k = bottomEnd; k < int(height); ++k)
    {
        // Counts from the bottom edge, so the lower ramp is brightest there and darkens upwards.
        image->setFillColor(rampColour(brightFillColour, darkFillColour, int(height) - 1 - k, bottomRows));
        image->drawRect(CRect(0, k, width, k + 2), VSTGUI::kDrawFilled);
    }
    onBackground = image->getBitmap();
    // The reference has to be taken before the context that made the bitmap is released below.
    onBackground->remember();
    onBackgroundGiven = false;
    image->forget();
}

void CStepSequencer::drawAll(CDrawContext* context, const CRect& r)
{
    // The layout must come first: the lines and bars below use these rectangles, and so does the
    // mouse code until the next drawing.
    calcStepRects(r);
    const size_t inUse = getStepsInUse();
    context->setFrameColor(guideColour);
    context->setLineWidth(guideWidth);
    // The guide lines go first, so the bars lie on top of them.
    for (size_t n = 0; n < inUse; ++n)
        if (!steps[n].cell.isEmpty())
            context->drawLine(CPoint(steps[n].cell.left, steps[n].cell.top),
                              CPoint(steps[n].cell.left, steps[n].cell.bottom));
    context->setFrameColor(lineColour);
    context->setLineWidth(lineWidth);
    for (size_t n = 0; n < inUse; ++n)
    {
        const CStep& step = steps[n];
        if (step.cell.isEmpty())
            continue;
        const float value = step.directions[kStepValue].value;
        // Values from silenceMin up to, but not including, silenceMax show no bar, only the guide
        // line. If the two are equal, nothing is hidden.
        if (value >= silenceMin && value < silenceMax)
            continue;
        const CRect& bar = step.bar;
        // Copies the part of the ramp that lies behind the bar, so bars of different heights show
        // the same colour on the same row.
        if (onBackground)
            onBackground->draw(context, bar, CPoint(bar.left - r.left, bar.top - r.top));
        if (int64_t(n) == hovered)
        {
            context->setFillColor(highlightColour);
            context->drawRect(bar, VSTGUI::kDrawFilled);
            for (int32_t j = kStepPosition; j < kStepDirections; ++j)
                if (hoveredMask & (1 << j))
                {
                    CRect grabbed = step.directions[j].handle;
                    // Handles extend beyond the bar, so the highlight is cut to the part inside
                    // it.
                    grabbed.bound(bar);
                    if (!grabbed.isEmpty())
                        context->drawRect(grabbed, VSTGUI::kDrawFilled);
                }
        }
        context->drawRect(bar, VSTGUI::kDrawStroked);
    }
}

void CStepSequencer::draw(CDrawContext* context)
{
    checkOffscreen();
    const CRect& view = getViewSize();
    if (offscreen)
    {
        // Starts at 0,0 because the layout is relative to the view. The mouse handlers subtract
        // the view's top left corner for the same reason.
        const CRect local(0, 0, offscreen->getWidth(), offscreen->getHeight());
        if (!onBackground)
            createOnBackground(offscreen, local);
        offscreen->clear();
        drawAll(offscreen, local);
        offscreen->copyFrom(context,
                            CRect(view.left, view.top, view.left + local.right, view.top + local.bottom));
    }
    offscreenDirty = false;
    setDirty(false);
}

// --- mouse ----------------------------------------------------------------------------------

bool CStepSequencer::directMode(const CStep& step, const CButtonState& buttons) const
{
    return (buttons & VSTGUI::kAlt) ||
           (!step.directions[kStepPosition].editable && !step.directions[kStepLength].editable);
}

void CStepSequencer::report(CStepDirection& direction)
{
    // The tag and the real value must be in place before valueChanged(), since they say what
    // changed and to what.
    currentTag = direction.tag;
    multiValue = direction.realValue();
    // An unbound direction moves on screen but names nothing to the editor.
    if (direction.isBound())
        valueChanged();
}

void CStepSequencer::startDirect(int64_t step, const CPoint& where)
{
    hovered = step;
    hoveredMask = 1 << kStepValue;
    // Measures from the bottom of the view with a start value of 0, which makes the drag absolute:
    // in a view 100 high, a pointer at row 25 gives 0.75.
    dragStart = CPoint(where.x, getViewSize().getHeight());
    // The first move sets the value at once, wherever the click is.
    lastPoint = dragStart;
    CStepDirection& value = steps[size_t(step)].directions[kStepValue];
    value.startValue = 0;
    currentTag = value.tag;
    beginEdit();
}

// Closes the edits named by hoveredMask, so it must run before hovered or the mask change.
void CStepSequencer::endEdits()
{
    if (hovered < 0 || hovered >= int64_t(steps.size()))
        return;
    for (int32_t j = 0; j < kStepDirections; ++j)
        if (hoveredMask & (1 << j))
        {
            currentTag = steps[size_t(hovered)].directions[j].tag;
            endEdit();
        }
}

VSTGUI::CMouseEventResult CStepSequencer::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!isVisible() || getAlphaValue() <= 0 || !buttons.isLeftButton())
        return VSTGUI::kMouseEventNotHandled;
    const CPoint local = where - getViewSize().getTopLeft();
    int32_t mask = 0;
    const int64_t found = getStepAtLocation(local, buttons, mask);
    if (found < 0 || !mask)
        return VSTGUI::kMouseEventNotHandled;
    CStep& step = steps[size_t(found)];
    // Set before onMouseMoved() is called below, which would otherwise treat the press as
    // hovering.
    dragging = true;
    direct = directMode(step, buttons);
    if (direct)
        startDirect(found, local);
    else
    {
        hovered = found;
        hoveredMask = mask;
        // The start values are what the drag's distance is added to in onMouseMoved().
        for (CStepDirection& direction : step.directions)
            direction.startValue = direction.value;
        for (int32_t j = 0; j < kStepDirections; ++j)
            if (mask & (1 << j))
            {
                currentTag = step.directions[j].tag;
                beginEdit();
            }
        // With both points at the pointer, the press itself changes nothing in this mode; only a
        // later move does.
        dragStart = lastPoint = local;
    }
    setDirty(true);
    return onMouseMoved(where, buttons);
}

VSTGUI::CMouseEventResult CStepSequencer::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    const CPoint local = where - getViewSize().getTopLeft();
    // Also taken with the left button down when the press hit no step.
    if (!buttons.isLeftButton() || !dragging || hovered < 0 || hovered >= int64_t(steps.size()))
    {
        int32_t mask = 0;
        const int64_t found = getStepAtLocation(local, buttons, mask);
        // Asks for a redraw just when the highlight changes, not at each move.
        if (found != hovered || mask != hoveredMask)
            setDirty(true);
        hovered = found;
        hoveredMask = found < 0 ? 0 : mask;
        for (int32_t j = 0; found >= 0 && j < kStepDirections; ++j)
            if (mask & (1 << j))
                currentTag = steps[size_t(found)].directions[j].tag;
        lastPoint = local;
        return VSTGUI::kMouseEventHandled;
    }
    if (direct)
    {
        // Across the steps the value follows the pointer, one edit per step; off the steps the
        // last one stays in hand.
        int32_t mask = 0;
        const int64_t found = getStepAtLocation(local, buttons, mask);
        if (found >= 0 && found != hovered && steps[size_t(found)].directions[kStepValue].isHit())
        {
            // The old step's edit is closed first, because startDirect() overwrites hovered and
            // the mask.
            endEdits();
            startDirect(found, local);
            setDirty(true);
        }
    }
    CStep& step = steps[size_t(hovered)];
    const double cellWidth = step.cell.getWidth();
    const double cellHeight = step.cell.getHeight();
    // lastPoint only tells whether the pointer moved along this axis. The width test guards the
    // division for a cell that has no layout.
    if (local.x != lastPoint.x && cellWidth > 0)
        for (int32_t j : {kStepPosition, kStepLength})
            if (hoveredMask & (1 << j))
            {
                CStepDirection& direction = step.directions[j];
                // One cell width counts as 1, so the bar's edge keeps up with the pointer: 5
                // pixels in a cell of 20 add 0.25.
                direction.value = float((local.x - dragStart.x) / cellWidth + double(direction.startValue));
                report(direction);
                setDirty(true);
            }
    if (local.y != lastPoint.y && cellHeight > 0 && (hoveredMask & (1 << kStepValue)))
    {
        CStepDirection& direction = step.directions[kStepValue];
        // The cell's full height counts as 1, and upwards is positive.
        direction.value = float((dragStart.y - local.y) / cellHeight + double(direction.startValue));
        report(direction);
        setDirty(true);
    }
    lastPoint = local;
    return VSTGUI::kMouseEventHandled;
}

VSTGUI::CMouseEventResult CStepSequencer::onMouseUp(CPoint&, const CButtonState&)
{
    // Without a drag, hoveredMask only says what the pointer is over, and ending edits for it
    // would close gestures that were never begun.
    if (dragging)
        endEdits();
    dragging = false;
    return VSTGUI::kMouseEventHandled;
}

VSTGUI::CMouseEventResult CStepSequencer::onMouseExited(CPoint&, const CButtonState& buttons)
{
    // With the button held, the step stays in hand, because the drag goes on outside the view and
    // still needs hovered and its mask.
    if (!buttons.isLeftButton())
    {
        hovered = -1;
        hoveredMask = 0;
        setDirty(true);
    }
    return VSTGUI::kMouseEventHandled;
}
