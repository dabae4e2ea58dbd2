#include "audioeffectx.h"

#include "aeffeditor.h"

#include <cmath>

namespace
{

// The modifier bits arrive as a float; converting a NaN or an out-of-range float to an
// integer type is undefined, so anything that is not a byte counts as no modifier.
unsigned char modifierFromOpt(float opt)
{
    return std::isfinite(opt) && opt >= 0.f && opt <= 255.f ? static_cast<unsigned char>(opt) : 0;
}

} // namespace

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    char* text = static_cast<char*>(ptr);

    switch (opcode)
    {
    case effProcessEvents:
    {
        VstEvents* events = static_cast<VstEvents*>(ptr);
        return events && events->numEvents >= 0 ? processEvents(events) : 0;
    }
    case effCanBeAutomated:
        return isParameterIndex(index) && canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
        return text && isParameterIndex(index) && string2parameter(index, text) ? 1 : 0;
    case effGetParameterProperties:
        return ptr && isParameterIndex(index) &&
                       getParameterProperties(index, static_cast<VstParameterProperties*>(ptr))
                   ? 1
                   : 0;
    case effGetProgramNameIndexed:
        if (!text || index < 0 || index >= numPrograms || !fitsInt32(value))
        {
            return 0;
        }
        *text = 0;
        return getProgramNameIndexed(static_cast<VstInt32>(value), index, text) ? 1 : 0;
    case effGetInputProperties:
        return ptr && index >= 0 && index < cEffect.numInputs &&
                       getInputProperties(index, static_cast<VstPinProperties*>(ptr))
                   ? 1
                   : 0;
    case effGetOutputProperties:
        return ptr && index >= 0 && index < cEffect.numOutputs &&
                       getOutputProperties(index, static_cast<VstPinProperties*>(ptr))
                   ? 1
                   : 0;
    case effGetPlugCategory:
        return getPlugCategory();
    case effSetBlockSizeAndSampleRate:
        if (!isUsableBlockSize(value) || !isUsableSampleRate(opt))
        {
            return 0;
        }
        setBlockSizeAndSampleRate(static_cast<VstInt32>(value), opt);
        return 1;
    case effSetBypass:
        return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName:
    case effGetVendorString:
    case effGetProductString:
    {
        if (!text)
        {
            return 0;
        }
        *text = 0;
        bool ok = false;
        if (opcode == effGetEffectName)
        {
            ok = getEffectName(text);
        }
        else if (opcode == effGetVendorString)
        {
            ok = getVendorString(text);
        }
        else
        {
            ok = getProductString(text);
        }
        return ok ? 1 : 0;
    }
    case effGetVendorVersion:
        return getVendorVersion();
    case effVendorSpecific:
        // Meaning of every argument is private to the request; the override checks them.
        return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
        return text ? canDo(text) : 0;
    case effGetTailSize:
        return getGetTailSize();
    case effGetVstVersion:
        return getVstVersion();
    case effEditKeyDown:
    case effEditKeyUp:
    {
        if (!editor)
        {
            return 0;
        }
        VstKeyCode keyCode{index, static_cast<unsigned char>(value & 0xFF), modifierFromOpt(opt)};
        const bool used = opcode == effEditKeyDown ? editor->onKeyDown(keyCode) : editor->onKeyUp(keyCode);
        return used ? 1 : 0;
    }
    case effSetEditKnobMode:
        return editor && fitsInt32(value) && editor->setKnobMode(static_cast<VstInt32>(value)) ? 1 : 0;
    case effGetMidiProgramName:
        return ptr && isMidiChannel(index) ? getMidiProgramName(index, static_cast<MidiProgramName*>(ptr))
                                           : 0;
    case effGetCurrentMidiProgram:
        return ptr && isMidiChannel(index) ? getCurrentMidiProgram(index, static_cast<MidiProgramName*>(ptr))
                                           : 0;
    case effGetMidiProgramCategory:
        return ptr && isMidiChannel(index)
                   ? getMidiProgramCategory(index, static_cast<MidiProgramCategory*>(ptr))
                   : 0;
    case effHasMidiProgramsChanged:
        return isMidiChannel(index) && hasMidiProgramsChanged(index) ? 1 : 0;
    case effGetMidiKeyName:
        return ptr && isMidiChannel(index) && getMidiKeyName(index, static_cast<MidiKeyName*>(ptr)) ? 1 : 0;
    case effBeginSetProgram:
        return beginSetProgram() ? 1 : 0;
    case effEndSetProgram:
        return endSetProgram() ? 1 : 0;
    case effStartProcess:
        return startProcess();
    case effStopProcess:
        return stopProcess();
    case effSetTotalSampleToProcess:
        return fitsInt32(value) ? setTotalSampleToProcess(static_cast<VstInt32>(value)) : 0;
    case effSetPanLaw:
        return fitsInt32(value) && setPanLaw(static_cast<VstInt32>(value), opt) ? 1 : 0;
    case effBeginLoadBank:
        return ptr ? beginLoadBank(static_cast<VstPatchChunkInfo*>(ptr)) : 0;
    case effBeginLoadProgram:
        return ptr ? beginLoadProgram(static_cast<VstPatchChunkInfo*>(ptr)) : 0;
    case effSetProcessPrecision:
        return fitsInt32(value) && setProcessPrecision(static_cast<VstInt32>(value)) ? 1 : 0;
    case effGetNumMidiInputChannels:
        return getNumMidiInputChannels();
    case effGetNumMidiOutputChannels:
        return getNumMidiOutputChannels();
    default:
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

VstPlugCategory AudioEffectX::getPlugCategory()
{
    return (cEffect.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
}

//------------------------------------------------------------------------------------------------
// Calls to the host

VstIntPtr AudioEffectX::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

VstTimeInfo* AudioEffectX::getTimeInfo(VstInt32 filter)
{
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

VstInt32 AudioEffectX::canHostDo(char* text)
{
    return text && callHost(audioMasterCanDo, 0, 0, text) > 0 ? 1 : 0;
}

bool AudioEffectX::updateDisplay()
{
    return callHost(audioMasterUpdateDisplay) != 0;
}

bool AudioEffectX::beginEdit(VstInt32 index)
{
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(VstInt32 index)
{
    return callHost(audioMasterEndEdit, index) != 0;
}

bool AudioEffectX::sizeWindow(VstInt32 width, VstInt32 height)
{
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

bool AudioEffectX::ioChanged()
{
    return callHost(audioMasterIOChanged) != 0;
}

void* AudioEffectX::getDirectory()
{
    return reinterpret_cast<void*>(callHost(audioMasterGetDirectory));
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events)
{
    return events && callHost(audioMasterProcessEvents, 0, 0, events) != 0;
}

double AudioEffectX::updateSampleRate()
{
    const VstIntPtr rate = callHost(audioMasterGetSampleRate);
    if (rate > 0 && rate <= INT32_MAX)
    {
        sampleRate = static_cast<float>(rate);
    }
    return sampleRate;
}

VstInt32 AudioEffectX::updateBlockSize()
{
    const VstIntPtr size = callHost(audioMasterGetBlockSize);
    if (isUsableBlockSize(size))
    {
        blockSize = static_cast<VstInt32>(size);
    }
    return blockSize;
}

VstInt32 AudioEffectX::getInputLatency()
{
    return static_cast<VstInt32>(callHost(audioMasterGetInputLatency));
}

VstInt32 AudioEffectX::getOutputLatency()
{
    return static_cast<VstInt32>(callHost(audioMasterGetOutputLatency));
}

VstInt32 AudioEffectX::getCurrentProcessLevel()
{
    return static_cast<VstInt32>(callHost(audioMasterGetCurrentProcessLevel));
}

VstInt32 AudioEffectX::getAutomationState()
{
    return static_cast<VstInt32>(callHost(audioMasterGetAutomationState));
}

VstInt32 AudioEffectX::getHostLanguage()
{
    return static_cast<VstInt32>(callHost(audioMasterGetLanguage));
}

bool AudioEffectX::getHostVendorString(char* text)
{
    if (!text)
    {
        return false;
    }
    *text = 0;
    return callHost(audioMasterGetVendorString, 0, 0, text) != 0;
}

bool AudioEffectX::getHostProductString(char* text)
{
    if (!text)
    {
        return false;
    }
    *text = 0;
    return callHost(audioMasterGetProductString, 0, 0, text) != 0;
}

VstInt32 AudioEffectX::getHostVendorVersion()
{
    return static_cast<VstInt32>(callHost(audioMasterGetVendorVersion));
}

VstIntPtr AudioEffectX::hostVendorSpecific(VstInt32 lArg1, VstIntPtr lArg2, void* ptrArg, float floatArg)
{
    return callHost(audioMasterVendorSpecific, lArg1, lArg2, ptrArg, floatArg);
}
