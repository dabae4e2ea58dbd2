/*
 * Draws an envelope as a chain of stages and lets the mouse drag them. Each stage has a
 * horizontal, a vertical and a slope direction, each with its own value, tag and behaviour.
 * Drawing starts with calculateStageRects, which turns the values into points measured from the
 * view's left and bottom edges. The guides, lines, handles and the mouse hit test all read those
 * points, so a click finds the stages where the last calculation put them. A drag writes values
 * back, reports them by tag and sets envDirty, which makes the next offscreen draw repaint the
 * picture.
 */
#include "cenvelope.h"

#include "cbitmap.h"
#include "cdrawcontext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using VSTGUI::CBitmap;
using VSTGUI::CButtonState;
using VSTGUI::CColor;
using VSTGUI::CDrawContext;
using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace
{
// log2 of 1000: a slope of ±1 bends its segment 1000:1.
constexpr float kCurvature = 9.965784f;
// Segment boxes narrower than this are widened, so a vertical segment can still be caught.
constexpr double kMinimumHitSize = 4;
// Added on both sides, so a box of width 0 becomes 4 wide and one of width 3 becomes 7.
constexpr double kHitWidening = 2;

// One colour channel of row k in a ramp that starts at the bright colour. From 200 to 100 over 50
// rows, row 10 gets 200 - 10 * 100 / 50 = 180. The clamp comes before the cast because a double
// outside the range of uint8_t has no defined conversion.
uint8_t rampChannel(uint8_t bright, uint8_t dark, double k, double height)
{
    const double value = double(bright) - k * (double(bright) - double(dark)) / height;
    return uint8_t(std::clamp(value, 0.0, 255.0));
}

bool finite(double a, double b, double c, double d)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}
} // namespace

// The match is exact, case included; null and unknown words both mean relative.
EnvelopeDirectionBehaviour envelopeBehaviourFromText(const char* text)
{
    if (!text)
        return kEnvelopeRelative;
    if (std::strcmp(text, "absolute") == 0)
        return kEnvelopeAbsolute;
    if (std::strcmp(text, "slave") == 0)
        return kEnvelopeSlave;
    if (std::strcmp(text, "relativelimit") == 0)
        return kEnvelopeRelativeLimit;
    return kEnvelopeRelative;
}

CEnvelopeStage::CEnvelopeStage()
{
    // A slope bends either way, so its range reaches below zero.
    directions[kEnvelopeSlope].minValue = -1;
}

// The handle is left out of the initialisers and goes through setHandle, which takes a reference
// for this copy; the destructor gives back exactly that one.
CEnvelopeStage::CEnvelopeStage(const CEnvelopeStage& other)
    : previousX(other.previousX), previousY(other.previousY), x(other.x), y(other.y), extend(other.extend),
      curveMultiplier(other.curveMultiplier), curveAddend(other.curveAddend)
{
    std::copy(std::begin(other.directions), std::end(other.directions), std::begin(directions));
    setHandle(other.handle);
}

CEnvelopeStage& CEnvelopeStage::operator=(const CEnvelopeStage& other)
{
    if (this == &other)
        return *this;
    std::copy(std::begin(other.directions), std::end(other.directions), std::begin(directions));
    previousX = other.previousX;
    previousY = other.previousY;
    x = other.x;
    y = other.y;
    extend = other.extend;
    curveMultiplier = other.curveMultiplier;
    curveAddend = other.curveAddend;
    // Releases the bitmap held until now and takes a reference to the new one, so the counts stay
    // balanced.
    setHandle(other.handle);
    return *this;
}

CEnvelopeStage::~CEnvelopeStage()
{
    if (handle)
        handle->forget();
}

void CEnvelopeStage::setHandle(CBitmap* bitmap)
{
    // The new bitmap is remembered before the old one is forgotten. Setting the same bitmap again
    // then takes its count from 1 to 2 and back, where the other order would destroy it in
    // between.
    if (bitmap)
        bitmap->remember();
    if (handle)
        handle->forget();
    handle = bitmap;
}

CEnvelope::CEnvelope(const CRect& size, VSTGUI::CControlListener* listener, long tag, CBitmap* background)
    : CMultiControl(size, listener, tag, background)
{
}

// The fill image is shared, with a reference of its own. The offscreen image and the drag pointers
// are not taken over: the pointers lead into the other envelope's stages, and checkOffscreen makes
// an image when this one first needs it.
CEnvelope::CEnvelope(const CEnvelope& other)
    : CMultiControl(other), stages(other.stages), minX(other.minX), minY(other.minY), maxX(other.maxX),
      maxY(other.maxY), inset(other.inset), scaleX(other.scaleX), scaleY(other.scaleY),
      onBackground(other.onBackground), onBackgroundGiven(other.onBackgroundGiven),
      brightFillColour(other.brightFillColour), darkFillColour(other.darkFillColour),
      lineColour(other.lineColour), lineWidth(other.lineWidth), guideColour(other.guideColour),
      guideWidth(other.guideWidth), offscreenDrawing(other.offscreenDrawing)
{
    if (onBackground)
        onBackground->remember();
}

CEnvelope::~CEnvelope()
{
    if (offscreen)
        offscreen->forget();
    if (onBackground)
        onBackground->forget();
}

// Finds a stage's direction for the setters and creates missing stages on the way. The axis is
// checked first, so a bad axis adds no stage. The pointer holds only until the number of stages
// changes, since that can move the stages in memory.
CEnvelopeDirection* CEnvelope::direction(size_t stage, int32_t axis)
{
    if (axis < 0 || axis >= kEnvelopeDirections || !checkNumStages(stage))
        return nullptr;
    return &stages[stage].directions[axis];
}

void CEnvelope::setOnBackground(CBitmap* bitmap)
{
    if (bitmap)
        bitmap->remember();
    if (onBackground)
        onBackground->forget();
    onBackground = bitmap;
    // Records who supplied the image: one given here survives colour changes, while null lets the
    // next draw build the ramp from the two colours.
    onBackgroundGiven = bitmap != nullptr;
    setEnvDirty(true);
}

// Forgets only a ramp that createOnBackground made, because that one shows the old colours. draw
// builds a new one when it finds none.
void CEnvelope::dropFillImage()
{
    if (onBackground && !onBackgroundGiven)
    {
        onBackground->forget();
        onBackground = nullptr;
    }
}

void CEnvelope::setNumStages(size_t count)
{
    // A drag points into the stages.
    std::fill(std::begin(dragged), std::end(dragged), nullptr);
    stages.resize(std::min(count, kMaxStages));
}

// More than a check: a stage within the limit is created if it is missing. Asking for stage 5 when
// there are 2 leaves 6 stages, and since this goes through setNumStages it also drops any drag in
// progress.
bool CEnvelope::checkNumStages(size_t stage)
{
    if (stage >= kMaxStages)
        return false;
    if (stage >= stages.size())
        setNumStages(stage + 1);
    return true;
}

void CEnvelope::setBrightFillColor(const CColor& colour)
{
    brightFillColour = colour;
    dropFillImage();
    setEnvDirty(true);
}

void CEnvelope::setDarkFillColor(const CColor& colour)
{
    darkFillColour = colour;
    dropFillImage();
    setEnvDirty(true);
}

void CEnvelope::setStageHandle(size_t stage, CBitmap* bitmap)
{
    if (!checkNumStages(stage))
        return;
    stages[stage].setHandle(bitmap);
    setEnvDirty(true);
}

void CEnvelope::setStageExtend(size_t stage, int64_t bits)
{
    // The bits only widen the area the mouse can hit, so nothing needs redrawing.
    if (checkNumStages(stage))
        stages[stage].extend = bits;
}

void CEnvelope::setStageBehaviour(size_t stage, int32_t axis, EnvelopeDirectionBehaviour behaviour)
{
    if (CEnvelopeDirection* d = direction(stage, axis))
    {
        d->behaviour = behaviour;
        setEnvDirty(true);
    }
}

void CEnvelope::setStageEditable(size_t stage, int32_t axis, bool editable)
{
    if (CEnvelopeDirection* d = direction(stage, axis))
        d->editable = editable;
}

void CEnvelope::setStageShowGuide(size_t stage, int32_t axis, bool show)
{
    if (CEnvelopeDirection* d = direction(stage, axis))
    {
        d->showGuide = show;
        setEnvDirty(true);
    }
}

void CEnvelope::setStageOffset(size_t stage, int32_t axis, double offset)
{
    if (CEnvelopeDirection* d = direction(stage, axis))
    {
        d->offset = offset;
        setEnvDirty(true);
    }
}

void CEnvelope::setStageBounds(size_t stage, int32_t axis, double bounds)
{
    if (CEnvelopeDirection* d = direction(stage, axis))
    {
        d->bounds = bounds;
        setEnvDirty(true);
    }
}

void CEnvelope::setStageTag(size_t stage, int32_t axis, int64_t tag)
{
    if (CEnvelopeDirection* d = direction(stage, axis))
        d->tag = tag;
}

void CEnvelope::setStageDefaultValue(size_t stage, int32_t axis, float value)
{
    if (CEnvelopeDirection* d = direction(stage, axis))
        d->defaultValue = value;
}

// Writes the stored value directly, without the normalize call and the redraw request that
// setValue makes.
void CEnvelope::setStageValue(size_t stage, int32_t axis, float value)
{
    if (CEnvelopeDirection* d = direction(stage, axis))
        d->value = value;
}

// Marks the offscreen picture as out of date and asks for a redraw. Passing false only clears the
// mark.
void CEnvelope::setEnvDirty(bool dirty)
{
    envDirty = dirty;
    if (dirty)
    {
        setDirty(true);
        invalid();
    }
}

// --- the tag protocol -----------------------------------------------------------------------

bool CEnvelope::hasTag(long tag) const
{
    for (const CEnvelopeStage& stage : stages)
        for (const CEnvelopeDirection& d : stage.directions)
            if (d.tag == tag)
                return true;
    return false;
}

// Lists bound directions alone, in stage order; a tag used by two directions appears twice.
void CEnvelope::getAllTags(std::vector<long>& tags) const
{
    tags.clear();
    for (const CEnvelopeStage& stage : stages)
        for (const CEnvelopeDirection& d : stage.directions)
            if (d.isBound())
                tags.push_back(long(d.tag));
}

// Flattens stages and directions into one index. With three directions to a stage, index 7 is
// direction 1 of stage 2; an index past the last stage gives null.
const CMultiControlDirection* CEnvelope::getDirection(size_t index) const
{
    const size_t stage = index / kEnvelopeDirections;
    return stage < stages.size() ? &stages[stage].directions[index % kEnvelopeDirections] : nullptr;
}

void CEnvelope::setValue(long tag, float value)
{
    // Several directions may carry the tag, and each one normalises the incoming value by its own
    // limits.
    forEachDirection(tag,
                     [&](CMultiControlDirection& d)
                     {
                         d.value = d.normalize(value);
                         setEnvDirty(true);
                     });
}

float CEnvelope::getValue(long tag) const
{
    const CMultiControlDirection* d = findDirection(tag);
    return d ? d->realValue() : 0.f;
}

// --- geometry -------------------------------------------------------------------------------

void CEnvelope::calculateEnvelopeBounds()
{
    // Finds the extent of the envelope on both axes. start and end follow where the current stage
    // would lie at value 0 and at value 1. Both extents begin at 0, so the origin is always part
    // of the range.
    double low[2] = {0, 0};
    double high[2] = {0, 0};
    for (int axis = kEnvelopeHorizontal; axis <= kEnvelopeVertical; ++axis)
    {
        double start = 0;
        double end = 0;
        double lo = 0;
        double hi = 0;
        for (const CEnvelopeStage& stage : stages)
        {
            const CEnvelopeDirection& d = stage.directions[axis];
            switch (d.behaviour)
            {
            case kEnvelopeAbsolute:
            case kEnvelopeSlave:
                // A stage with a place of its own ends the running sum, so the range reached so
                // far is saved and a new one begins. Relative bounds of 100 and 200 reach 300; an
                // absolute stage with offset 50 and bounds 100 then restarts at 50 to 150, and the
                // extent stays 0 to 300.
                lo = std::min(lo, start);
                hi = std::max(hi, end);
                start = d.offset;
                end = d.offset + d.bounds;
                break;
            // Adds nothing to the sum; calculateStageRects clamps such a stage into a band
            // instead.
            case kEnvelopeRelativeLimit:
                break;
            default:
                start += d.offset;
                end += d.offset + d.bounds;
                break;
            }
        }
        // The last run has no absolute stage after it to save it, so that happens here.
        lo = std::min(lo, start);
        hi = std::max(hi, end);
        low[axis] = std::min(lo, hi);
        high[axis] = std::max(lo, hi);
    }
    minX = low[kEnvelopeHorizontal];
    maxX = high[kEnvelopeHorizontal];
    minY = low[kEnvelopeVertical];
    maxY = high[kEnvelopeVertical];
}

// Works in two passes. The first places each stage in envelope units, going forwards because most
// behaviours build on the stage before. The second scales all points to pixels, which has to wait
// because a slave stage can still move earlier ones.
void CEnvelope::calculateStageRects(const CRect& rect)
{
    calculateEnvelopeBounds();
    for (size_t i = 0; i < stages.size(); ++i)
    {
        CEnvelopeStage& stage = stages[i];
        const CEnvelopeDirection& horizontal = stage.directions[kEnvelopeHorizontal];
        const CEnvelopeDirection& vertical = stage.directions[kEnvelopeVertical];
        double x = horizontal.bounds * horizontal.value;
        // Points are measured from the bottom edge and screen y grows downwards, so a higher level
        // is a more negative y.
        double y = -(vertical.bounds * vertical.value);
        if (i == 0)
        {
            stage.previousX = 0;
            stage.previousY = 0;
        }
        else
        {
            // The stage before is finished, its offsets included.
            stage.previousX = stages[i - 1].x;
            stage.previousY = stages[i - 1].y;
            switch (horizontal.behaviour)
            {
            case kEnvelopeAbsolute:
                // Measures from the left end of the extent: with minX at -20, a position of 30
                // becomes 50.
                x -= minX;
                break;
            case kEnvelopeRelativeLimit:
                // The inner max keeps the upper limit from falling below the lower one when the
                // bounds are negative, which std::clamp does not allow. From 80, a step of 40 with
                // minX 0 and bounds 100 stops at 100.
                x = std::clamp(x + stage.previousX, minX, std::max(minX, minX + horizontal.bounds));
                break;
            case kEnvelopeSlave:
            {
                x -= minX;
                // A run of slave stages hangs from this one: each ends where the next starts.
                double d = x;
                // Walks back through the run and pulls every earlier end along. If stages 1 and 2
                // are slaves with offsets of 5 and x is 60, stage 2 starts at 60, stage 1 runs
                // from 55 to 60 and stage 0 ends at 55.
                for (size_t j = i;
                     j > 0 && stages[j].directions[kEnvelopeHorizontal].behaviour == kEnvelopeSlave; --j)
                {
                    // The round before has just set this stage's end, so taking its offset away
                    // gives its start.
                    if (j != i)
                        d = stages[j].x - stages[j].directions[kEnvelopeHorizontal].offset;
                    stages[j].previousX = d;
                    stages[j - 1].x = d;
                }
                break;
            }
            default:
                x += stage.previousX;
                break;
            }
            switch (vertical.behaviour)
            {
            case kEnvelopeAbsolute:
                // Same shift as for x, with the sign turned: a level of 30 with minY at -20 goes
                // from -30 to -50.
                y += minY;
                break;
            case kEnvelopeSlave:
                // The level comes from the stage before; this stage's own value and bounds play no
                // part, only its offset below.
                y = stage.previousY;
                break;
            case kEnvelopeRelativeLimit:
                // Levels grow upwards, into negative y: the band of the bounds above the bottom.
                y = std::clamp(y + stage.previousY, -std::max(minY, minY + vertical.bounds), -minY);
                break;
            default:
                y += stage.previousY;
                break;
            }
        }
        stage.x = x + horizontal.offset;
        stage.y = y - vertical.offset;
    }

    // An envelope of no extent has nothing to spread over the rectangle.
    const double spanX = maxX - minX;
    const double spanY = maxY - minY;
    // The last pixel and the inset on both sides are left out. A width of 221 with an inset of 10
    // leaves 200 pixels; over a span of 400 the scale is 0.5, and the far end lands at 400 * 0.5 +
    // 10 = 210.
    scaleX = spanX > 0 ? float((rect.getWidth() - 1 - 2 * inset.x) / spanX) : 0.f;
    scaleY = spanY > 0 ? float((rect.getHeight() - 1 - 2 * inset.y) / spanY) : 0.f;
    // A tiny span can push the quotient beyond what a float holds, and one infinite scale would
    // spoil every point.
    if (!std::isfinite(scaleX))
        scaleX = 0;
    if (!std::isfinite(scaleY))
        scaleY = 0;
    for (CEnvelopeStage& stage : stages)
    {
        // From here on the points are pixels from the rectangle's left and bottom edges, so they
        // fit the view and the offscreen image alike.
        stage.previousX = stage.previousX * scaleX + inset.x;
        stage.previousY = stage.previousY * scaleY - inset.y;
        stage.x = stage.x * scaleX + inset.x;
        stage.y = stage.y * scaleY - inset.y;
    }
}

bool CEnvelope::getStageIndicesAtLocation(const CPoint& where, const CButtonState&, size_t& horizontal,
                                          size_t& vertical, size_t& slope)
{
    // Stage 0 is only the starting point and has no segment, so one stage alone offers nothing to
    // grab.
    if (stages.size() < 2)
        return false;
    const CRect& view = getViewSize();
    // Stage 0 is not tested in either loop, which leaves 0 free to mean that nothing was hit.
    size_t hit = 0;
    // Handles come before segments, since a handle overlaps the segments that meet in it. Going
    // backwards prefers the later stage, whose handle is drawn on top.
    for (size_t i = stages.size() - 1; i > 0 && !hit; --i)
    {
        const CEnvelopeStage& stage = stages[i];
        if (CBitmap* handle = stage.getHandle())
        {
            const double w = handle->getWidth();
            const double h = handle->getHeight();
            const double cx = view.left + stage.x;
            const double cy = view.bottom + stage.y;
            if (where.isInside(CRect(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2)))
                hit = i;
        }
    }
    for (size_t i = stages.size() - 1; i > 0 && !hit; --i)
    {
        const CEnvelopeStage& stage = stages[i];
        CRect box(stage.previousX, stage.previousY, stage.x, stage.y);
        box.normalize();
        // The box is still relative to the view's left and bottom edges, so the left edge is 0,
        // the bottom is 0 and the top of a view 100 high is -100.
        if (stage.extend & VSTGUI::kLeft)
            box.left = 0;
        if (stage.extend & VSTGUI::kTop)
            box.top = view.top - view.bottom;
        if (stage.extend & VSTGUI::kRight)
            box.right = view.getWidth();
        if (stage.extend & VSTGUI::kBottom)
            box.bottom = 0;
        if (box.getWidth() < kMinimumHitSize)
            box.inset(-kHitWidening, 0);
        if (box.getHeight() < kMinimumHitSize)
            box.inset(0, -kHitWidening);
        box.offset(view.left, view.bottom);
        if (where.isInside(box))
            hit = i;
    }
    if (!hit)
        return false;
    slope = hit;
    horizontal = hit;
    // A slave direction hands the grab to an earlier stage. If stages 2 and 3 are slaves, a hit on
    // 3 drags stage 1. The slope always stays with the stage that was hit.
    while (horizontal > 0 && stages[horizontal].directions[kEnvelopeHorizontal].behaviour == kEnvelopeSlave)
        --horizontal;
    vertical = hit;
    while (vertical > 0 && stages[vertical].directions[kEnvelopeVertical].behaviour == kEnvelopeSlave)
        --vertical;
    return true;
}

// --- mouse ----------------------------------------------------------------------------------

void CEnvelope::report(CEnvelopeDirection* d)
{
    // valueChanged takes no arguments, so the tag and the real value have to be in place before
    // the call.
    currentTag = d->tag;
    multiValue = d->realValue();
    valueChanged();
}

VSTGUI::CMouseEventResult CEnvelope::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    std::fill(std::begin(dragged), std::end(dragged), nullptr);
    size_t chosen[kEnvelopeDirections] = {0, 0, 0};
    if (!getStageIndicesAtLocation(where, buttons, chosen[kEnvelopeHorizontal], chosen[kEnvelopeVertical],
                                   chosen[kEnvelopeSlope]))
        return VSTGUI::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // An exact comparison: one more modifier held down makes this an ordinary drag.
    const bool toDefault = buttons == (VSTGUI::kLButton | VSTGUI::kControl);
    for (int axis = 0; axis < kEnvelopeDirections; ++axis)
    {
        CEnvelopeDirection& d = stages[chosen[axis]].directions[axis];
        if (!d.editable || !d.isBound())
            continue;
        dragged[axis] = &d;
        // beginEdit and endEdit go by currentTag, so it is set before each of them. Every
        // beginEdit here is matched by an endEdit, either below for a reset or in onMouseUp for a
        // drag.
        currentTag = d.tag;
        startValues[axis] = d.value;
        beginEdit();
        if (toDefault)
        {
            // The default is given in real units, while value holds the normalised form.
            d.value = d.normalize(d.defaultValue);
            report(&d);
            endEdit();
        }
    }
    if (toDefault)
    {
        std::fill(std::begin(dragged), std::end(dragged), nullptr);
        setEnvDirty(true);
        return VSTGUI::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // A position that a click in the view does not normally have, so the first move counts as a
    // change and reports the starting values.
    lastPoint = CPoint(-1, -1);
    anchor = where;
    anchorButtons = buttons;
    return onMouseMoved(where, buttons);
}

VSTGUI::CMouseEventResult CEnvelope::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return VSTGUI::kMouseEventHandled;
    if (int32_t(buttons) != anchorButtons)
    {
        // A modifier pressed or let go: the drag goes on from here, without a jump.
        anchor = lastPoint;
        anchorButtons = buttons;
        for (int axis = 0; axis < kEnvelopeDirections; ++axis)
            if (dragged[axis])
                startValues[axis] = dragged[axis]->value;
    }
    // With shift held, the mouse has to travel four times as far for the same change.
    const double factor = (buttons & VSTGUI::kShift) ? 4 : 1;
    // A zero span or width would divide by nothing: that direction stays.
    auto moved = [](double distance, double pixelsPerUnit, float start) -> float
    {
        const double value = distance / pixelsPerUnit + double(start);
        return std::isfinite(value) ? float(value) : start;
    };
    CEnvelopeDirection* changed[kEnvelopeDirections] = {nullptr, nullptr, nullptr};
    if (buttons & VSTGUI::kAlt)
    {
        // The view's width bends the curve by one whole unit of its -1..1, however long the
        // envelope is in time.
        CEnvelopeDirection* slope = dragged[kEnvelopeSlope];
        // In a view 200 wide, 50 pixels change the slope by 0.25, or by 0.0625 with shift.
        const double perUnit = factor * getViewSize().getWidth();
        if (slope && where.x != lastPoint.x && perUnit != 0)
        {
            slope->value =
                std::clamp(moved(where.x - anchor.x, perUnit, startValues[kEnvelopeSlope]), -1.f, 1.f);
            changed[kEnvelopeSlope] = slope;
        }
    }
    else
    {
        // The control's limits may be set in reverse order, and std::clamp needs the lower one
        // first.
        const float low = std::min(getMin(), getMax());
        const float high = std::max(getMin(), getMax());
        CEnvelopeDirection* horizontal = dragged[kEnvelopeHorizontal];
        if (horizontal && where.x != lastPoint.x)
        {
            // The pixels that take the value from 0 to 1. A scale of 0.5 and bounds of 200 give
            // 100, so a move of 25 pixels adds 0.25.
            const double perUnit = double(scaleX) * factor * horizontal->bounds;
            if (perUnit != 0)
            {
                horizontal->value = std::clamp(
                    moved(where.x - anchor.x, perUnit, startValues[kEnvelopeHorizontal]), low, high);
                changed[kEnvelopeHorizontal] = horizontal;
            }
        }
        CEnvelopeDirection* vertical = dragged[kEnvelopeVertical];
        if (vertical && where.y != lastPoint.y)
        {
            const double perUnit = double(scaleY) * factor * vertical->bounds;
            if (perUnit != 0)
            {
                // The difference is taken the other way round than for x, because moving up the
                // screen lowers y but raises the level.
                vertical->value =
                    std::clamp(moved(anchor.y - where.y, perUnit, startValues[kEnvelopeVertical]), low, high);
                changed[kEnvelopeVertical] = vertical;
            }
        }
    }
    // Reporting waits until both axes are stored, so a listener told of the first already finds
    // the second up to date.
    for (CEnvelopeDirection* d : changed)
        if (d)
        {
            report(d);
            setEnvDirty(true);
        }
    lastPoint = where;
    return VSTGUI::kMouseEventHandled;
}

VSTGUI::CMouseEventResult CEnvelope::onMouseUp(CPoint&, const CButtonState&)
{
    for (CEnvelopeDirection*& d : dragged)
        if (d)
        {
            currentTag = d->tag;
            endEdit();
            // Clearing the pointer keeps a second mouse-up from ending the same edit twice.
            d = nullptr;
        }
    return VSTGUI::kMouseEventHandled;
}

// --- drawing --------------------------------------------------------------------------------

void CEnvelope::createOnBackground(CDrawContext*, const CRect& rect)
{
    const double width = std::trunc(rect.getWidth());
    const double height = std::trunc(rect.getHeight());
    // Written as a negation so that sizes that are not numbers are refused as well.
    if (!(width > 0 && height > 0))
        return;
    auto* image = new VSTGUI::COffscreenContext(width, height);
    for (int k = 0; k < int(height); ++k)
    {
        image->setFillColor(CColor{rampChannel(brightFillColour.red, darkFillColour.red, k, height),
                                   rampChannel(brightFillColour.green, darkFillColour.green, k, height),
                                   rampChannel(brightFillColour.blue, darkFillColour.blue, k, height),
                                   rampChannel(brightFillColour.alpha, darkFillColour.alpha, k, height)});
        // Each band is two rows high and the next one paints over its second row, which leaves no
        // gap between rows.
        image->drawRect(CRect(0, k, width, k + 2), VSTGUI::kDrawFilled);
    }
    onBackground = image->getBitmap();
    // Our own reference must be taken before the offscreen context is released, or the bitmap
    // could go with it.
    onBackground->remember();
    onBackgroundGiven = false;
    image->forget();
}

void CEnvelope::drawEnvelopeGuides(CDrawContext* context, const CRect& rect)
{
    context->setLineWidth(guideWidth);
    context->setFrameColor(guideColour);
    for (const CEnvelopeStage& stage : stages)
    {
        // The flags name the direction of the line, not of the movement: horizontal draws a level
        // line at the stage's y, vertical an upright one at its x.
        if (stage.directions[kEnvelopeHorizontal].showGuide)
            context->drawLine(CPoint(rect.left + inset.x, rect.bottom + stage.y),
                              CPoint(rect.right - inset.x, rect.bottom + stage.y));
        if (stage.directions[kEnvelopeVertical].showGuide)
            context->drawLine(CPoint(rect.left + stage.x, rect.top + inset.y),
                              CPoint(rect.left + stage.x, rect.bottom - inset.y));
    }
}

void CEnvelope::drawEnvelopeLines(CDrawContext* context, const CRect& rect)
{
    if (stages.empty())
        return;
    context->pushClipRect(rect);
    // A line of odd width gets its segment ends moved by half a pixel, onto the middle of a pixel.
    const double endShift = (int64_t(lineWidth) % 2) != 0 ? 0.5 : 0;
    std::vector<CPoint> points;
    points.emplace_back(stages[0].x + rect.left, stages[0].y + rect.bottom);
    // Past the rectangle's width a walk only draws what the clip throws away.
    const int64_t maximumColumns = int64_t(std::max(0.0, rect.getWidth())) + 2;
    for (size_t i = 1; i < stages.size(); ++i)
    {
        CEnvelopeStage& stage = stages[i];
        if (!finite(stage.previousX, stage.previousY, stage.x, stage.y))
            continue;
        const float dx = float(stage.x - stage.previousX);
        const float dy = float(stage.y - stage.previousY);
        const float s = stage.directions[kEnvelopeSlope].value;
        float multiplier = 1;
        // For an upright segment this value does not shape the curve, as the walk below ends after
        // its first column.
        float addend = -100;
        if (dx != 0)
        {
            // c is the share of the segment still to go and falls from 1 to 0. A straight segment
            // with dx = 4 lowers it by 0.25 a column.
            addend = -1 / dx;
            // Near zero the divisor 1 - a below would approach zero, so such a slope is drawn
            // straight.
            if (std::abs(s) >= 0.001f)
            {
                const float k = s * kCurvature;
                const float a = std::exp2(k);
                const float m = std::exp2(k / dx);
                // Chosen so that c = c * m + addend goes from 1 to 0 in dx steps. With a = 4 and
                // dx = 2, m is 2 and the addend -4/3, and c runs 1, 0.667, 0. A positive slope
                // therefore changes slowly at first, a negative one quickly.
                const float curved = (m - 1) * a / (1 - a);
                // A sub-pixel segment bends beyond what a float holds: straight is as good.
                if (std::isfinite(m) && std::isfinite(curved))
                {
                    multiplier = m;
                    addend = curved;
                }
            }
        }
        stage.curveMultiplier = multiplier;
        stage.curveAddend = addend;

        const int step = dx >= 0 ? 1 : -1;
        // The walk stops one column short, and the exact end point is added after it: from 10 to
        // 14 it visits columns 10 to 13.
        const double last = std::floor(stage.x) - 1;
        double column = std::floor(stage.previousX);
        float c = 1;
        CPoint before;
        CPoint stepBefore;
        int walked = 0;
        for (int64_t n = 0; n < maximumColumns; ++n)
        {
            const CPoint curve(column + rect.left,
                               stage.previousY + double(dy) * (1 - double(c)) + rect.bottom);
            // Fills one column from the curve to the bottom. The source offset is the column's own
            // place in the view, so the ramp stays fixed while the curve moves over it.
            if (onBackground && std::isfinite(curve.y))
                onBackground->draw(context, CRect(curve.x, curve.y, curve.x + 1, rect.bottom),
                                   CPoint(column, curve.y - rect.top));
            if (walked == 0)
                points.push_back(curve);
            else
            {
                const CPoint stepNow = curve - before;
                // Keeps a point only where the step differs from the one before by more than 0.01.
                // A straight segment thus adds its first two columns and its end, however long it
                // is.
                if (walked == 1 || std::abs(stepNow.x - stepBefore.x) > 0.01 ||
                    std::abs(stepNow.y - stepBefore.y) > 0.01)
                    points.push_back(curve);
                stepBefore = stepNow;
            }
            before = curve;
            ++walked;
            c = c * multiplier + addend;
            // Tested after drawing, so even a segment shorter than a pixel gets one column.
            if (step > 0 ? column >= last : column <= last)
                break;
            column += step;
        }
        points.emplace_back(stage.x + rect.left + endShift, stage.y + rect.bottom + endShift);
    }
    // Points that are not numbers would stroke nothing sensible.
    std::erase_if(points, [](const CPoint& p) { return !std::isfinite(p.x) || !std::isfinite(p.y); });
    context->setFrameColor(lineColour);
    context->setLineWidth(lineWidth);
    context->drawPolygon(points);
    context->popClipRect();
}

void CEnvelope::drawEnvelopeHandles(CDrawContext* context, const CRect& rect)
{
    for (const CEnvelopeStage& stage : stages)
    {
        CBitmap* handle = stage.getHandle();
        // A stage that can only be bent shows no handle, since a handle stands for a point that
        // can be moved.
        if (!handle ||
            !(stage.directions[kEnvelopeHorizontal].editable || stage.directions[kEnvelopeVertical].editable))
            continue;
        const double w = handle->getWidth();
        const double h = handle->getHeight();
        // Centres the handle and rounds to whole pixels, which keeps the bitmap sharp: 9 wide at x
        // = 50 starts at 45, not 45.5.
        const double left = std::floor(rect.left + stage.x - w / 2);
        const double top = std::floor(rect.bottom + stage.y - h / 2);
        if (std::isfinite(left) && std::isfinite(top))
            handle->draw(context, CRect(left, top, left + w, top + h));
    }
}

void CEnvelope::drawEnvelope(CDrawContext* context, const CRect& rect)
{
    // The mode is the envelope's own, not the one the view drawn before it in the pass left:
    // the slopes and the fill's columns at fractions of a pixel show it.
    const VSTGUI::CDrawMode mode = context->getDrawMode();
    context->setDrawMode(VSTGUI::kAntiAliasing);
    if (CBitmap* back = getBackground())
        back->draw(context, rect, getBackOffset());
    else if (!getTransparency())
    {
        context->setFillColor(darkFillColour);
        context->drawRect(rect, VSTGUI::kDrawFilled);
    }
    // Must run before the three drawing calls, which only read the points it leaves in the stages.
    calculateStageRects(rect);
    drawEnvelopeGuides(context, rect);
    drawEnvelopeLines(context, rect);
    drawEnvelopeHandles(context, rect);
    context->setDrawMode(mode);
}

void CEnvelope::checkOffscreen()
{
    const double width = std::trunc(getViewSize().getWidth());
    const double height = std::trunc(getViewSize().getHeight());
    // An image of another size cannot be reused; dropping it here makes the next step create one
    // that fits.
    if (offscreen && (offscreen->getWidth() != width || offscreen->getHeight() != height))
    {
        offscreen->forget();
        offscreen = nullptr;
    }
    if (!offscreen && width > 0 && height > 0)
    {
        offscreen = new VSTGUI::COffscreenContext(width, height);
        // The new image is empty and has to be painted. The flag is set directly because
        // setEnvDirty would request another redraw in the middle of this one.
        envDirty = true;
    }
}

void CEnvelope::draw(CDrawContext* context)
{
    const CRect& view = getViewSize();
    if (!onBackground)
        createOnBackground(context, view);
    if (offscreenDrawing)
    {
        checkOffscreen();
        if (offscreen)
        {
            // An unchanged envelope skips the whole calculation and only copies the finished
            // image.
            if (envDirty)
            {
                offscreen->clear();
                // The image has its origin at 0, 0, unlike the view, so the envelope is drawn into
                // a rectangle of its own.
                drawEnvelope(offscreen, CRect(0, 0, offscreen->getWidth(), offscreen->getHeight()));
            }
            offscreen->copyFrom(context, view);
        }
    }
    else
        drawEnvelope(context, view);
    envDirty = false;
    setDirty(false);
}
