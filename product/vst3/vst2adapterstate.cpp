// The component state: the plug-in object's state dictionary, carried through the host's
// stream in the form of statestream.h.

#include "propertylist.h"
#include "statedictionary.h"
#include "statestream.h"
#include "vst2adapter.h"

#include "pluginterfaces/vst/ivstattributes.h"

#include <cstring>

using namespace Steinberg;

namespace
{
// The stream attribute through which a host says what a state is for, and its value for a
// preset (the other, "Project", is a session's).
constexpr const char* kStateTypeKey = "StateType";
constexpr const char* kPresetStateType = "Default";

// A preset holds the current program; anything else the whole bank, so a session keeps the
// musician's work on every slot.
bool isPresetStream(IBStream* stream)
{
    FUnknownPtr<Vst::IStreamAttributes> attributes(stream);
    Vst::IAttributeList* list = attributes ? attributes->getAttributes() : nullptr;
    Vst::TChar wide[128] = {};
    if (!list || list->getString(kStateTypeKey, wide, sizeof(wide)) != kResultTrue)
        return false;
    wide[127] = 0;
    char text[128] = {};
    for (size_t i = 0; i < 127 && wide[i]; ++i)
        text[i] = wide[i] < 128 ? static_cast<char>(wide[i]) : '?';
    return std::strcmp(text, kPresetStateType) == 0;
}
} // namespace

tresult PLUGIN_API VST2Adapter::getState(IBStream* state)
{
    if (!state)
        return kInvalidArgument;
    if (!effect)
        return kResultFalse;
    // The audio thread renders on while the object reads its values.
    plist_t dictionary = nullptr;
    const VstInt32 form = isPresetStream(state) ? 0 : kStateWholeBank;
    const VstIntPtr answer =
        effect->dispatcher(effect, effVendorSpecific, form, kSaveStateRequest, &dictionary, 0.0f);
    const PropertyList saved(dictionary);
    if (answer != 0 || !saved.isDictionary())
        return kResultFalse;
    return StateStream::write(state, saved.toBinary()) ? kResultOk : kResultFalse;
}

// Anything but a whole state of ours is refused before the object sees it. The controller's
// state call lands here too, so a host may hand the same state twice.
tresult PLUGIN_API VST2Adapter::setState(IBStream* state)
{
    if (!state)
        return kInvalidArgument;
    if (!effect)
        return kResultFalse;
    std::vector<uint8_t> bytes;
    if (!StateStream::read(state, bytes))
        return kResultFalse;
    std::optional<PropertyList> dictionary = PropertyList::parse(bytes.data(), bytes.size());
    if (!dictionary || !dictionary->isDictionary())
        return kResultFalse;
    plist_t node = dictionary->release();
    // The audio thread renders on; the object hands the new values over to it.
    restoringStates.fetch_add(1, std::memory_order_acq_rel);
    const VstIntPtr answer =
        effect->dispatcher(effect, effVendorSpecific, 0, kRestoreStateRequest, node, 0.0f);
    restoringStates.fetch_sub(1, std::memory_order_acq_rel);
    plist_free(node);
    return answer == 0 ? kResultOk : kResultFalse;
}
