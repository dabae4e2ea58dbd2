// The component state: the plug-in object's state dictionary, carried through the host's
// stream in the form of statestream.h.

#include "propertylist.h"
#include "statedictionary.h"
#include "statestream.h"
#include "vst2adapter.h"

using namespace Steinberg;

tresult PLUGIN_API VST2Adapter::getState(IBStream* state)
{
    if (!state)
        return kInvalidArgument;
    if (!effect)
        return kResultFalse;
    // The audio thread renders on while the object reads its values.
    plist_t dictionary = nullptr;
    const VstIntPtr answer =
        effect->dispatcher(effect, effVendorSpecific, 0, kSaveStateRequest, &dictionary, 0.0f);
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
    restoringState = true;
    const VstIntPtr answer =
        effect->dispatcher(effect, effVendorSpecific, 0, kRestoreStateRequest, node, 0.0f);
    restoringState = false;
    plist_free(node);
    return answer == 0 ? kResultOk : kResultFalse;
}
