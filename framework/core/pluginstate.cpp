// The state a VST 3 binding saves and restores: a class-info dictionary around the
// current program's chunk or the bank's.

#include "byteorder.h"
#include "plugin.h"
#include "pluginidentity.h"
#include "propertylist.h"
#include "statedictionary.h"
#include "stringutilities.h"

#include <algorithm>
#include <cstring>

VstIntPtr PlugIn::vendorSpecific(VstInt32 index, VstIntPtr value, void* pointer, float)
{
    if (value == kSaveStateRequest && pointer)
    {
        // Saving must not silence what is sounding, however many saves overlap.
        quietResumes.fetch_add(1, std::memory_order_acq_rel);
        const int32_t result = SaveState(pointer, index == kStateWholeBank);
        quietResumes.fetch_sub(1, std::memory_order_acq_rel);
        return result;
    }
    if (value == kRestoreStateRequest && pointer)
        return RestoreState(pointer);
    // A request nobody handled is not reported as handled.
    return 0;
}

int32_t PlugIn::SaveState(void* slot, bool wholeBank)
{
    if (!slot)
        return kStateInvalidParameter;
    std::lock_guard<std::recursive_mutex> lock(stateLock);
    auto* out = static_cast<plist_t*>(slot);
    std::vector<uint8_t> data;
    // The name is the program's whose number the chunk ends with, whatever the audio thread
    // selected since.
    ParameterHandler* program = getCurrentProgram();
    if (cEffect.flags & effFlagsProgramChunks)
    {
        suspend();
        void* chunk = nullptr;
        const VstInt32 length = getChunk(&chunk, !wholeBank);
        if (chunk && length >= 1)
        {
            data.assign(static_cast<uint8_t*>(chunk), static_cast<uint8_t*>(chunk) + length);
            program = getProgramWithNumber(data.back());
        }
    }
    else if (numParams >= 1)
    {
        suspend();
        data.resize(4 * static_cast<size_t>(numParams));
        for (VstInt32 index = 0; index < numParams; ++index)
            writeBigEndianFloat(data.data() + 4 * index, getParameter(index));
    }
    else
    {
        // Nothing to save is not a saved state.
        *out = nullptr;
        return -1;
    }
    resume();
    if (data.empty())
    {
        *out = nullptr;
        return -1;
    }

    PropertyList dictionary;
    dictionary.setInt32("version", kStateDictionaryVersion);
    dictionary.setInt32("type", kStateMusicDeviceType);
    dictionary.setInt32("subtype", kPlugInUniqueID);
    dictionary.setInt32("manufacturer", kPlugInManufacturerCode);
    dictionary.setInt32("audiounit-version", getVendorVersion());
    dictionary.setData("data", data.data(), data.size());
    // A name the dictionary cannot take as it is would be left out: it goes in plain.
    dictionary.setString("name", plainName(program ? program->getName() : ""));
    *out = dictionary.release();
    return 0;
}

int32_t PlugIn::RestoreState(void* node)
{
    if (!node)
        return kStateInvalidParameter;
    std::lock_guard<std::recursive_mutex> lock(stateLock);
    const PropertyList dictionary = PropertyList::copyOf(static_cast<plist_t>(node));
    if (!dictionary.isDictionary() || dictionary.has("part"))
        return kStateInvalidPropertyValue;
    int32_t number = 0;
    if (!dictionary.getInt32("version", number))
        return kStateInvalidPropertyValue;
    int32_t plugInVersion = 0;
    dictionary.getInt32("audiounit-version", plugInVersion);
    int32_t subtype = 0;
    int32_t manufacturer = 0;
    if (!dictionary.getInt32("subtype", subtype) || subtype != kPlugInUniqueID ||
        !dictionary.getInt32("manufacturer", manufacturer) || manufacturer != kPlugInManufacturerCode)
        return kStateInvalidPropertyValue;
    if (!dictionary.has("data"))
        return 0;
    std::vector<uint8_t> data;
    if (!dictionary.getData("data", data))
        return -1;

    const bool chunks = (cEffect.flags & effFlagsProgramChunks) != 0;
    bool singleProgram = false;
    if (!data.empty() && bank)
    {
        suspend();
        if (chunks)
        {
            VstPatchChunkInfo info{};
            info.version = 1;
            info.pluginUniqueID = kPlugInUniqueID;
            info.pluginVersion = plugInVersion;
            const auto length = static_cast<VstInt32>(std::min<size_t>(data.size(), INT32_MAX));
            // A whole bank, else (an earlier form, or a preset's) the current program; the bank
            // reader refuses anything but a whole bank before it changes anything.
            info.numElements = numPrograms;
            beginLoadBank(&info);
            if (!setChunk(data.data(), length, false))
            {
                info.numElements = numParams;
                beginLoadProgram(&info);
                setChunk(data.data(), length, true);
            }
        }
        else
            singleProgram = restoreParameterState(data);
        resume();
    }

    std::string name;
    if (dictionary.getString("name", name) && (numPrograms == 1 || chunks || singleProgram))
    {
        std::string cut = cutName(name, kStateNameBytes);
        setProgramName(cut.data());
    }
    return 0;
}

// Values of one program, or of several behind three words that say how many; every count
// is held to the bank and to the bytes present.
bool PlugIn::restoreParameterState(const std::vector<uint8_t>& data)
{
    const size_t words = data.size() / 4;
    const auto count = static_cast<size_t>(std::max(numParams, 0));
    if (count * 2 < words && words >= 3)
    {
        const auto programs = static_cast<int32_t>(readBigEndian32(data.data()));
        const size_t perProgram = std::min<size_t>(readBigEndian32(data.data() + 4), count);
        const auto select = static_cast<int32_t>(readBigEndian32(data.data() + 8));
        size_t position = 3;
        for (int32_t program = 0; program < std::min(programs, numPrograms) && position < words; ++program)
        {
            setProgram(program);
            for (size_t k = 0; k < perProgram && position < words; ++k, ++position)
                setParameter(static_cast<VstInt32>(k), readBigEndianFloat(data.data() + 4 * position));
        }
        setProgram(select);
        return programs == 1;
    }
    setProgram(0);
    for (size_t k = 0; k < std::min(words, count); ++k)
        setParameter(static_cast<VstInt32>(k), readBigEndianFloat(data.data() + 4 * k));
    setProgram(0);
    return true;
}
