// The editor's controls and the plug-in's parameters: values both ways, ranges, value lists
// and edit gestures.
#include "calertdialog.h"
#include "ceditor.h"

#include "cedit.h"
#include "cindexedmenu.h"
#include "ckeyboard.h"
#include "cmenu.h"
#include "cmulticontrol.h"
#include "coptionmenu.h"
#include "csliderdisplay.h"
#include "ctable.h"
#include "cviewcontainer.h"
#include "internalparameters.h"
#include "parametertype.h"
#include "plugin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

namespace
{
// Indexes above this are the plug-in's own and never reach the host.
constexpr int64_t kLastHostIndex = 16383;
// Ranges from this on mean "no range": no maximum is set and no list is built.
constexpr float kNoRange = 1e10f;
// More entries than this in one menu or table are no list but a range-less parameter.
constexpr double kMaxListEntries = 4096;

// For these indexes the value handed to applyParameter is shown as it came instead of being read
// back from the plug-in.
bool isDisplayIndex(int64_t index)
{
    return index == kInternalDisplayParameter || index == kInternalDisplayValue ||
           index == kInternalDisplayController;
}
} // namespace

// Five steps have four gaps between them, so the result is 1 / 4 = 0.25.
float stepFraction(float stepCount)
{
    // One step would divide by zero: treated as no steps.
    return stepCount > 1 ? 1.f / (stepCount - 1) : 0.01f;
}

void sliderDisplayResolution(float minimum, float maximum, float fraction, float& coarse, float& fine)
{
    // Worked out in double so that two large floats of opposite sign do not overflow. The negated
    // comparisons below also catch NaN, which a plain "<= 0" would let through to the division.
    const double extent = double(maximum) - double(minimum);
    if (maximum >= 256 || !(extent > 0) || !(fraction > 0) || !std::isfinite(extent))
    {
        coarse = 1;
        fine = 10;
        return;
    }
    // For a range of 0 to 10 with a fraction of 0.25, the root is 0.5 and k is 1 / (0.5 * 10) =
    // 0.2, which gives 16 for coarse and 160 for fine. Fine is ten times coarse here as in the
    // fallback above.
    const double k = 1 / (std::sqrt(double(fraction)) * extent);
    coarse = float(80 * k);
    fine = float(800 * k);
}

int32_t CEditor::getViewPart(CView* view)
{
    if (!view)
        return -1;
    int64_t part = -1;
    VSTGUI::int32 size = 0;
    // A part stored on the view wins. A missing attribute, one of another size or the value -1
    // makes the view follow the plug-in's current part, so the answer for such a view changes when
    // the part does.
    if (view->getAttribute(kPartAttribute, sizeof part, &part, size) && size == sizeof part && part != -1)
        return int32_t(part);
    PlugIn* plugIn = getPlugIn();
    return plugIn ? plugIn->getCurrentPart() : 0;
}

bool CEditor::isDiscreteControl(CControl*, int64_t)
{
    // In this class every control works with real values. The normalized branches elsewhere run
    // only when a derived editor answers false here, and both directions ask this method, so a
    // control must get the same answer for sending and for showing.
    return true;
}

void CEditor::valueChanged(CControl* control)
{
    PlugIn* plugIn = getPlugIn();
    if (!plugIn || !control)
        return;
    int64_t tag = control->getTag();
    float value = control->getValue();
    const int32_t part = getViewPart(control);
    if (control->isTypeOf("CMultiControl"))
    {
        auto* multi = static_cast<CMultiControl*>(control);
        // A multi-tag control has no single tag of its own: the tag it is currently changing names
        // the parameter, and the value is read for that tag.
        tag = multi->getCurrentTag();
        value = multi->getValue(long(tag));
    }
    if (control->isTypeOf("CTable"))
    {
        auto* table = static_cast<CTable*>(control);
        const int64_t select = table->getSelectTag();
        const float chosen = table->getValue(long(select));
        // An edited entry is a renaming, not a new value: the text is stored for the selected
        // value under the select tag, and no parameter value is sent.
        if (table->getEntryTextChanged())
        {
            const auto number = int64_t(chosen);
            plugIn->setParameterDisplayForValue(part, select, float(number), table->getEntry(number));
            return;
        }
        plugIn->setValueRealFromGUI(part, tag, value);
        return;
    }
    // A slider display gives its text only while a typed one is committed, else its value.
    const bool valueOnly =
        control->isTypeOf("CSliderDisplay") && !static_cast<CSliderDisplay*>(control)->isTextEdited();
    // Kinds of text edit part ways here: a name edit stores its text as a display text and carries
    // on below, while other fields have their text parsed by the plug-in and stop here.
    if (control->isTypeOf("CTextEdit") && !valueOnly)
    {
        const std::string text = static_cast<VSTGUI::CTextEdit*>(control)->getText();
        if (!control->isTypeOf("CNameEdit"))
        {
            // A text that names no value stays open to be typed again.
            if (!plugIn->setValueAsStringFromGUI(part, tag, text))
            {
                static_cast<VSTGUI::CTextEdit*>(control)->refuseCommit();
                return;
            }
            // The value is set inside the gesture, which the field out of the tree cannot end.
            if (retireInlineEdit(control))
                endEdit(long(tag));
            return;
        }
        plugIn->setParameterDisplayForValue(part, tag, 0, text);
    }
    if (control->isTypeOf("COptionMenu"))
    {
        // An indexed menu's position picks an entry, which carries the value.
        if (control->isTypeOf("CIndexedMenu"))
            value = static_cast<CIndexedMenu*>(control)->getIndexedValue();
        setDeferredInvalidation(control);
        plugIn->setValueRealFromGUI(part, tag, value);
        return;
    }
    // The menu and table branches above send real values whatever isDiscreteControl says; only the
    // remaining controls reach this choice.
    if (isDiscreteControl(control, tag))
        plugIn->setValueRealFromGUI(part, tag, value);
    else
        plugIn->setValueNormalizedFromGUI(part, tag, value);
}

void CEditor::beginEdit(long tag)
{
    PlugIn* plugIn = getPlugIn();
    if (!plugIn)
        return;
    // The control under edit decides the part, since the same tag on two parts means two plain
    // indexes. With no current control the tag is taken as the plain index already.
    const int64_t index =
        currentControl ? plugIn->convertPartIndexToPlainIndex(getViewPart(currentControl), tag) : tag;
    if (index >= 0 && index <= kLastHostIndex)
    {
        // Recorded under the host's index, not the tag, so that the gesture can still be ended
        // when its control is gone.
        openGestures.push_back(VstInt32(index));
        plugIn->beginEdit(VstInt32(index));
    }
}

void CEditor::endEdit(long tag)
{
    PlugIn* plugIn = getPlugIn();
    if (!plugIn)
        return;
    const int64_t index =
        currentControl ? plugIn->convertPartIndexToPlainIndex(getViewPart(currentControl), tag) : tag;
    if (index >= 0 && index <= kLastHostIndex)
    {
        // Removes one entry only: if the same index was begun twice, the second gesture stays on
        // record until its own end.
        if (auto open = std::find(openGestures.begin(), openGestures.end(), VstInt32(index));
            open != openGestures.end())
            openGestures.erase(open);
        plugIn->endEdit(VstInt32(index));
    }
}

void CEditor::letGoOfEverything()
{
    // Keys held with the mouse sound on until their note-off, which no release will send now.
    for (IMIDIControl* control : midiControls)
        if (auto* keyboard = dynamic_cast<CKeyboard*>(control))
            keyboard->allNotesOff();
    // A control taken away mid-drag never ends its gesture; the host must not wait for it.
    PlugIn* plugIn = getPlugIn();
    // The list is emptied before the host is called, so an endEdit that comes back in meanwhile
    // finds nothing to erase and cannot disturb this loop. The recorded numbers are plain indexes,
    // so they go to the plug-in directly, without the conversion by current control that the
    // editor's own endEdit does.
    for (const VstInt32 index : std::exchange(openGestures, {}))
        if (plugIn)
            plugIn->endEdit(index);
}

void CEditor::setParameter(VstInt32 index, float value)
{
    // The audio thread (automation, MIDI) never touches a view: idle shows the change.
    if (!onMainThread())
    {
        // Only the index is marked; the value passed in is not kept.
        dirtyValues.mark(index);
        return;
    }
    applyParameter(index, value);
}

void CEditor::applyParameter(int64_t index, float value)
{
    PlugIn* plugIn = getPlugIn();
    if (!openFlag || !plugIn || index < 0)
        return;
    ViewScope scope(*this);
    // The frame tag is held back even when it lies within the host's range, because a change of
    // part concerns all controls and not just those bound to one index.
    if (index != frameTag && index < plugIn->getAeffect()->numParams)
    {
        applyHostParameter(index, value);
        return;
    }
    int32_t part = 0;
    int64_t tag = index;
    ParameterHandler* handler = nullptr;
    // Fills in part and tag from the plain index. Beyond the host's parameters the index itself
    // serves as the tag, so there only the part of the answer is kept.
    plugIn->convertPlainIndexToPartIndex(part, tag, handler);
    if (index >= plugIn->getAeffect()->numParams)
        tag = index;

    if (index == frameTag)
    {
        // A new part: its sounding notes end on screen, and every control reads its values.
        VstMidiEvent allSoundOff{};
        // A MIDI control change: 0xB in the high half, the channel in the low half, so part 2
        // gives 0xB2. The mask keeps larger part numbers from spilling into the message type.
        // Controller 120 is All Sound Off.
        allSoundOff.midiData[0] = char(0xB0 | (plugIn->getCurrentPart() & 0x0F));
        allSoundOff.midiData[1] = 120;
        sendMIDIEventToControls(&allSoundOff);
        updateControls();
        return;
    }

    for (const int64_t key : {tag, index})
    {
        auto [first, last] = viewMap.equal_range(key);
        for (auto entry = first; entry != last; ++entry)
        {
            // Multi-tag controls need their tag along with the value, so they are left to the loop
            // at the end.
            if (!entry->second->isTypeOf("CControl") || entry->second->isTypeOf("CMultiControl"))
                continue;
            auto* control = static_cast<CControl*>(entry->second);
            if (getViewPart(control) != part)
                continue;
            if (control->isTypeOf("CIndexedMenu"))
                showIndexedValue(static_cast<CIndexedMenu*>(control), part, tag, plugIn->getValueReal(part, tag));
            else if (isDiscreteControl(control, tag) && !isDisplayIndex(index))
                control->setValue(plugIn->getValueReal(part, tag));
            else
                control->setValue(value);
            // Marked dirty even if the number did not change, because the text shown for it may
            // have.
            if (control->isTypeOf("CEdit"))
                control->setDirty();
        }
    }
    if (!openFlag)
        return;
    auto [first, last] = viewMap.equal_range(kMultiControlKey);
    for (auto entry = first; entry != last; ++entry)
    {
        auto* multi = static_cast<CMultiControl*>(entry->second);
        // The kMultiControlKey range holds every multi-tag control, whatever its tags, so each one
        // is asked for the tag and then for its part.
        if (!multi->hasTag(long(tag)) || getViewPart(multi) != part)
            continue;
        multi->setValue(long(tag), isDiscreteControl(multi, tag) ? plugIn->getValueReal(part, tag) : value);
    }
}

// Lays out two flat arrays: hostBindings holds the controls of all indexes one after another, and
// each HostIndex marks its own stretch from first up to, but not including, end. If index 0
// reaches three controls and index 1 two, their stretches are 0 to 3 and 3 to 5. A change then
// walks one short stretch instead of searching the view map. The pointers are not owned, so the
// arrays must not outlive the views.
void CEditor::bindHostIndexes()
{
    PlugIn* plugIn = getPlugIn();
    hostIndexes.clear();
    hostBindings.clear();
    if (!plugIn)
        return;
    // Makes the same test as getViewPart but without falling back to the current part: the
    // bindings stay in use when the part changes, so a view that follows it must be recorded as
    // following, not with the part of the moment.
    auto fixedPart = [](CView* view, int64_t& part)
    {
        VSTGUI::int32 size = 0;
        return view->getAttribute(kPartAttribute, sizeof part, &part, size) && size == sizeof part &&
               part != -1;
    };
    // The multi-tag controls by tag, each in view-map order.
    std::multimap<int64_t, CMultiControl*> multis;
    auto [firstMulti, lastMulti] = viewMap.equal_range(kMultiControlKey);
    for (auto entry = firstMulti; entry != lastMulti; ++entry)
    {
        auto* multi = static_cast<CMultiControl*>(entry->second);
        std::vector<long> tags;
        multi->getAllTags(tags);
        // A control may list a tag more than once; sorting and removing repeats keeps it from
        // being bound, and later set, twice for one index.
        std::sort(tags.begin(), tags.end());
        tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
        for (long tag : tags)
            if (multi->hasTag(tag))
                multis.emplace(tag, multi);
    }
    const int64_t count = plugIn->getAeffect()->numParams;
    hostIndexes.reserve(size_t(std::max<int64_t>(count, 0)));
    for (int64_t index = 0; index < count; ++index)
    {
        // The part and tag given here are only starting values, which the conversion below
        // replaces; first is the current end of the shared array.
        HostIndex host{0, index, uint32_t(hostBindings.size()), 0};
        ParameterHandler* handler = nullptr;
        plugIn->convertPlainIndexToPartIndex(host.part, host.tag, handler);
        auto take = [&](CControl* control, bool multi)
        {
            int64_t part = -1;
            const bool fixed = fixedPart(control, part);
            // A view fixed to another part can never show this index, so it is dropped for good.
            // One that follows the current part is kept and checked at each change.
            if (fixed && part != host.part)
                return;
            // The type questions are answered once here and stored as flags, so that a stream of
            // automation does not ask them again for every value.
            hostBindings.push_back({control, !fixed, multi, !multi && control->isTypeOf("CIndexedMenu"),
                                    !multi && control->isTypeOf("CEdit")});
        };
        auto takeKey = [&](int64_t key)
        {
            auto [first, last] = viewMap.equal_range(key);
            for (auto entry = first; entry != last; ++entry)
                if (entry->second->isTypeOf("CControl") && !entry->second->isTypeOf("CMultiControl"))
                    take(static_cast<CControl*>(entry->second), false);
        };
        takeKey(host.tag);
        // An index that is its own tag names its controls once.
        if (index != host.tag)
            takeKey(index);
        auto [first, last] = multis.equal_range(host.tag);
        for (auto entry = first; entry != last; ++entry)
            take(entry->second, true);
        host.end = uint32_t(hostBindings.size());
        hostIndexes.push_back(host);
    }
}

void CEditor::applyHostParameter(int64_t index, float value)
{
    PlugIn* plugIn = getPlugIn();
    // Bound on first use, so an open editor that gets no host change never does this work.
    if (hostIndexes.empty())
        bindHostIndexes();
    if (index < 0 || index >= int64_t(hostIndexes.size()))
        return;
    // Copied, as is each binding below: setting a control can clear the vectors, and a reference
    // into them would dangle.
    const HostIndex host = hostIndexes[size_t(index)];
    int32_t currentPart = -1;
    bool realRead = false;
    float real = 0;
    // A control's new value may close the editor, which drops the bindings.
    for (uint32_t n = host.first; openFlag && n < host.end && n < hostBindings.size(); ++n)
    {
        const HostBinding binding = hostBindings[n];
        if (binding.followsPart)
        {
            // Read at most once per call, and only if some control needs it; -1 stands for not
            // read yet.
            if (currentPart < 0)
                currentPart = plugIn->getCurrentPart();
            if (currentPart != host.part)
                continue;
        }
        const bool discrete = isDiscreteControl(binding.control, host.tag);
        // The plug-in is asked for the real value at most once, however many controls show the
        // parameter. The indexed menu needs it even when it is not discrete, because its entries
        // hold real values.
        if (!realRead && (discrete || binding.indexedMenu))
        {
            real = plugIn->getValueReal(host.part, host.tag);
            realRead = true;
        }
        if (binding.multi)
            static_cast<CMultiControl*>(binding.control)->setValue(long(host.tag), discrete ? real : value);
        else if (binding.indexedMenu)
            showIndexedValue(static_cast<CIndexedMenu*>(binding.control), host.part, host.tag, real);
        else
            binding.control->setValue(discrete ? real : value);
        if (binding.edit)
            binding.control->setDirty();
    }
}

void CEditor::showIndexedValue(CIndexedMenu* menu, int32_t part, int64_t tag, float real)
{
    bool offered = false;
    // An entry at or above the value is enough for the menu to place it. With entries 0 and 1, a
    // value of 0.4 is offered through the 1, while a value of 5 is not and goes on to the
    // comparison of texts.
    for (long i = 0; i < menu->getValueCount() && !offered; ++i)
        offered = menu->getValueForIndex(i) >= real;
    PlugIn* plugIn = getPlugIn();
    if (offered || !plugIn)
    {
        menu->setIndexedValue(real);
        return;
    }
    // A value beyond every entry (any nonzero value where the entries are off and on) shows
    // as the entry that reads as it does, which is what it plays; else the entry stays.
    const int64_t plain = plugIn->convertPartIndexToPlainIndex(part, tag);
    char shown[256] = {};
    plugIn->getValueDisplayForRealValue(plain, real, shown);
    shown[sizeof shown - 1] = 0;
    // With no text for the value there is nothing to match, and an unnamed entry with an empty
    // text would match wrongly.
    if (!shown[0])
        return;
    // Each entry is compared by the text the menu would show: its own name if it has one, else the
    // parameter's text for its value. The first match wins.
    for (long i = 0; i < menu->getValueCount(); ++i)
    {
        char text[256] = {};
        const std::string name = menu->getNameForIndex(i);
        if (!name.empty())
            std::snprintf(text, sizeof text, "%s", name.c_str());
        else
            plugIn->getValueDisplayForRealValue(plain, menu->getValueForIndex(i), text);
        text[sizeof text - 1] = 0;
        if (std::strcmp(text, shown) == 0)
        {
            menu->setIndexedValue(menu->getValueForIndex(i));
            return;
        }
    }
}

void CEditor::applyRange(CControl* control, int32_t part, int64_t tag)
{
    PlugIn* plugIn = getPlugIn();
    if (!plugIn || control->isTypeOf("CRadioButton") || control->isTypeOf("CVisibler"))
        return;
    // The plug-in is asked in two ways: limits by part and tag, step count and default by plain
    // index. Both must name the same parameter, so the index is derived from the same part and
    // tag.
    const int64_t plain = plugIn->convertPartIndexToPlainIndex(part, tag);
    const float minimum = plugIn->getMinValue(part, tag);
    const float maximum = plugIn->getMaxValue(part, tag);
    const float fraction = stepFraction(plugIn->getStepCount(plain));
    if (maximum < kNoRange)
        control->setMax(maximum);
    control->setMin(minimum);
    control->setDefaultValue(plugIn->getDefaultValue(plain));
    // A knob's wheel step is a fraction of its travel, other controls' a distance in the
    // parameter's units. For 0 to 100 in 101 steps the fraction is 0.01, so a knob steps by 0.01
    // and a slider by 1.
    control->setWheelInc(control->isTypeOf("CKnob") ? fraction : (maximum - minimum) * fraction);
    // Uses the wheel step just set, so it must come after it. A parameter without steps gets 0.
    control->setValueStep(plugIn->getStepCount(plain) > 1 ? control->getWheelInc() : 0);
    if (control->isTypeOf("CSliderDisplay"))
    {
        float coarse = 1, fine = 10;
        sliderDisplayResolution(minimum, maximum, fraction, coarse, fine);
        static_cast<CSliderDisplay*>(control)->setResolution(coarse, fine);
    }
}

void CEditor::updateControls()
{
    if (!onMainThread())
    {
        // No value or view is touched from another thread; all values are marked because there is
        // no single index to name.
        dirtyValues.markAll();
        return;
    }
    if (!getPlugIn())
        return;
    ViewScope scope(*this);
    for (const auto& [key, view] : viewMap)
        updateView(view);
}

void CEditor::updateView(CView* view)
{
    PlugIn* plugIn = getPlugIn();
    if (!plugIn)
        return;
    if (view->isTypeOf("CMultiControl"))
    {
        auto* multi = static_cast<CMultiControl*>(view);
        const int32_t part = getViewPart(multi);
        std::vector<long> tags;
        multi->getAllTags(tags);
        // The tags of one control may differ in whether they are discrete, so the choice between
        // real and normalized is made for each tag.
        for (long tag : tags)
            multi->setValue(tag, isDiscreteControl(multi, tag) ? plugIn->getValueReal(part, tag)
                                                               : plugIn->getValueNormalized(part, tag));
        return;
    }
    if (!view->isTypeOf("CControl"))
        return;
    auto* control = static_cast<CControl*>(view);
    const int32_t part = getViewPart(control);
    const int64_t tag = control->getTag();
    // The range goes first, so that the value arrives at a control that already has the limits
    // belonging to it.
    applyRange(control, part, tag);
    if (control->isTypeOf("CIndexedMenu"))
        showIndexedValue(static_cast<CIndexedMenu*>(control), part, tag, plugIn->getValueReal(part, tag));
    else
        control->setValue(isDiscreteControl(control, tag) ? plugIn->getValueReal(part, tag)
                                                          : plugIn->getValueNormalized(part, tag));
    // These show a text that can change while the number stays the same, as when a program is
    // renamed, so they are redrawn regardless.
    if (control->isTypeOf("CNameEdit") || control->isTypeOf("CLabel"))
        control->setDirty();
}

// Answers whether the control was the inline field. The caller needs to know, because a field
// outside the view tree can no longer reach the frame to end its gesture, and valueChanged then
// ends it itself.
bool CEditor::retireInlineEdit(CControl* control)
{
    if (!inlineEdit || control != inlineEdit)
        return false;
    // The field has done its work; the editor's reference keeps it until it is hidden.
    if (auto* parent = static_cast<CViewContainer*>(inlineEdit->getParentView()))
        parent->removeView(inlineEdit, true);
    // Set after the removal, with the field itself as the view; the editor's own reference keeps
    // that pointer valid.
    setDeferredInvalidation(inlineEdit);
    return true;
}

void CEditor::updateControlValueRanges(CControl* control)
{
    if (!control)
        return;
    const int32_t part = getViewPart(control);
    retireInlineEdit(control);
    if (control->isTypeOf("CMultiControl"))
    {
        std::vector<long> tags;
        static_cast<CMultiControl*>(control)->getAllTags(tags);
        // Each tag goes through the lookup by part and tag, so other controls that show the same
        // parameter get the new range too.
        for (long tag : tags)
            updateControlValueRanges(part, tag);
        return;
    }
    updateControlValueRanges(part, control->getTag());
}

void CEditor::updateControlValueRanges(int32_t part, int64_t tag)
{
    PlugIn* plugIn = getPlugIn();
    if (!plugIn)
        return;
    auto [first, last] = viewMap.equal_range(tag);
    // Matching by getViewPart means that a view following the current part is included only while
    // that part is the one asked for.
    for (auto entry = first; entry != last; ++entry)
        if (entry->second->isTypeOf("CControl") && !entry->second->isTypeOf("CMultiControl") &&
            getViewPart(entry->second) == part)
            applyRange(static_cast<CControl*>(entry->second), part, tag);
    auto [firstMulti, lastMulti] = viewMap.equal_range(kMultiControlKey);
    for (auto entry = firstMulti; entry != lastMulti; ++entry)
    {
        auto* multi = static_cast<CMultiControl*>(entry->second);
        if (multi->hasTag(long(tag)) && getViewPart(multi) == part)
            applyMultiRange(multi, part, tag);
    }
}

void CEditor::applyMultiRange(CMultiControl* multi, int32_t part, int64_t tag)
{
    PlugIn* plugIn = getPlugIn();
    if (!plugIn)
        return;
    // Only default and limits are kept per tag; the wheel and value steps that applyRange sets on
    // a single control have no counterpart here.
    multi->setDefaultValue(long(tag), plugIn->getDefaultValue(plugIn->convertPartIndexToPlainIndex(part, tag)));
    multi->setMinValue(long(tag), plugIn->getMinValue(part, tag));
    multi->setMaxValue(long(tag), plugIn->getMaxValue(part, tag));
}

void CEditor::applyOwnRanges(CControl* control)
{
    const int32_t part = getViewPart(control);
    if (control->isTypeOf("CMultiControl"))
    {
        auto* multi = static_cast<CMultiControl*>(control);
        std::vector<long> tags;
        multi->getAllTags(tags);
        // Goes straight to this control's own entries; updateControlValueRanges would visit every
        // view that shares the tag.
        for (long tag : tags)
            applyMultiRange(multi, part, tag);
    }
    else if (getPlugIn())
        applyRange(control, part, control->getTag());
}

void CEditor::valueListChanged(int64_t tag)
{
    if (!onMainThread())
    {
        // Lists have marks of their own, since rebuilding a menu's entries is a different job from
        // showing a new value.
        dirtyValueLists.mark(tag);
        return;
    }
    PlugIn* plugIn = getPlugIn();
    if (!plugIn)
        return;
    ViewScope scope(*this);
    // The program menu lists the programs' names, which change under the program list's tag.
    if (tag == kInternalProgramList && viewMap.count(kInternalProgram))
        valueListChanged(kInternalProgram);
    // The range still comes from the program parameter while the texts come from the program list,
    // since the menu's values are program numbers and its entries their names.
    const int64_t textTag = tag == kInternalProgram ? kInternalProgramList : tag;
    const float low = plugIn->getMinValue(tag);
    const float high = plugIn->getMaxValue(tag);
    // A range-less parameter has no list: counting to 1e10 would hang the editor.
    const bool listable = std::isfinite(low) && std::isfinite(high) && high < kNoRange && low > -kNoRange &&
                          std::round(double(high)) - std::round(double(low)) < kMaxListEntries;
    // The limits 0 and -1 make the counting loop below run zero times, so a menu without a usable
    // range ends up empty. The size test above is made in double, before anything is turned into a
    // long: 0 to 4095 is still listed, 0 to 4096 is not.
    const long minimum = listable ? std::lround(low) : 0;
    const long maximum = listable ? std::lround(high) : -1;

    // Single-tag and multi-tag controls sit under different keys; gathering them first lets one
    // loop serve both. Parts are not compared, so every view of the tag is refilled.
    std::vector<CControl*> controls;
    auto [first, last] = viewMap.equal_range(tag);
    for (auto entry = first; entry != last; ++entry)
        if (entry->second->isTypeOf("CControl"))
            controls.push_back(static_cast<CControl*>(entry->second));
    auto [firstMulti, lastMulti] = viewMap.equal_range(kMultiControlKey);
    for (auto entry = firstMulti; entry != lastMulti; ++entry)
        if (static_cast<CMultiControl*>(entry->second)->hasTag(long(tag)))
            controls.push_back(static_cast<CControl*>(entry->second));

    for (CControl* control : controls)
    {
        if (control->isTypeOf("CSearchRecentMenu"))
            continue;
        if (control->isTypeOf("CTable"))
        {
            // A table takes its rows from its select tag, which need not be the tag that changed.
            fillTable(static_cast<CTable*>(control));
            control->setDirty();
            continue;
        }
        if (control->isTypeOf("COptionMenu"))
        {
            auto* menu = static_cast<VSTGUI::COptionMenu*>(control);
            menu->removeAllEntry();
            // Turns one value into one entry. A given name is used as it is, else the parameter's
            // text for the value; both are cut to the 256-byte buffer.
            auto add = [&](float value, const std::string& name)
            {
                char text[256] = {};
                if (!name.empty())
                    std::snprintf(text, sizeof text, "%s", name.c_str());
                else
                    plugIn->getValueDisplayForRealValue(textTag, value, text);
                text[sizeof text - 1] = 0;
                if (textTag == kInternalProgramList)
                {
                    // Numbered as the program table numbers them; a program without a name
                    // keeps its place.
                    const std::string name = text;
                    // The name is copied out first because snprintf must not read from the buffer
                    // it writes. Value 0 becomes "001" followed by the name, so the numbers shown
                    // start at 1 while the values start at 0.
                    std::snprintf(text, sizeof text, "%03ld %s", std::lround(value) + 1, name.c_str());
                }
                // A value without a text gets no entry. Program entries always pass, as they have
                // at least their number.
                if (!text[0])
                    return;
                if (std::string_view(text) == "----")
                    menu->addEntry(new VSTGUI::CMenuItem("-", VSTGUI::CMenuItem::kSeparator));
                else
                    menu->addEntry(text);
            };
            if (control->isTypeOf("CIndexedMenu"))
            {
                // Its own entries, in its order, named or else shown as the parameter shows them.
                auto* indexed = static_cast<CIndexedMenu*>(control);
                // The counting range plays no part here, so an indexed menu is filled even when
                // its parameter has no listable range.
                for (long i = 0; i < indexed->getValueCount(); ++i)
                    add(indexed->getValueForIndex(i), indexed->getNameForIndex(i));
            }
            else
                for (long value = minimum; value <= maximum; ++value)
                    add(float(value), {});
            // New entries carry no mark: the current one gets its mark again.
            if (menu->isTypeOf("CMenu"))
                menu->setValue(menu->getValue());
        }
        control->setDirty();
    }
}

void CEditor::fillTable(CTable* table)
{
    PlugIn* plugIn = getPlugIn();
    if (!plugIn || !table)
        return;
    // Entries and postfixes both follow the select tag's values, whichever list changed.
    const int64_t select = table->getSelectTag();
    const int64_t postfix = table->getPostfixTag();
    const float low = plugIn->getMinValue(select);
    const float high = plugIn->getMaxValue(select);
    // The same limits as in valueListChanged, checked again because the select tag may have
    // another range than the tag that changed. On a refusal the table keeps the entries it has.
    if (!std::isfinite(low) || !std::isfinite(high) || high >= kNoRange || low <= -kNoRange ||
        std::round(double(high)) - std::round(double(low)) >= kMaxListEntries)
        return;
    for (long value = std::lround(low); value <= std::lround(high); ++value)
    {
        char text[256] = {};
        plugIn->getValueDisplayForRealValue(select, float(value), text);
        text[sizeof text - 1] = 0;
        table->setEntry(value, text);
        // The postfix is optional, and the invalid index means there is none. Otherwise the row
        // takes the postfix parameter's text at the same number: row 3 shows the select text for 3
        // and the postfix text for 3.
        if (postfix == kParameterInvalidIndex)
            continue;
        char postfixText[256] = {};
        plugIn->getValueDisplayForRealValue(postfix, float(value), postfixText);
        postfixText[sizeof postfixText - 1] = 0;
        table->setPostfix(value, postfixText);
    }
}

void CEditor::sendMIDIEventToControls(VstMidiEvent* event)
{
    PlugIn* plugIn = getPlugIn();
    if (!event || !plugIn)
        return;
    // From the audio thread the event waits in the editor's ring for the next idle.
    if (!onMainThread())
    {
        plugIn->pushEventToEditorQueue(*event);
        return;
    }
    // The low half of the status byte is the channel, so 0x92, a note-on, gives channel 2.
    const int channel = event->midiData[0] & 0x0F;
    ViewScope scope(*this);
    // The event goes to every control whose part plays on that channel, which can be several or
    // none. A MIDI control is not itself typed as a view, so the cast asks for its view side; if
    // it has none, getViewPart gets null and answers -1.
    for (IMIDIControl* control : midiControls)
        if (plugIn->getChannelForPart(getViewPart(dynamic_cast<CView*>(control))) == channel)
            control->sendMIDIEventToControl(event);
}
