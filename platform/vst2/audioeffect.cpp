#include "audioeffect.h"

#include "aeffeditor.h"

#include <algorithm>
#include <cstring>

namespace
{

AudioEffect* effectOf(AEffect* e)
{
    return e ? static_cast<AudioEffect*>(e->object) : nullptr;
}

} // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster(audioMaster), numPrograms(std::max(numPrograms, 0)), numParams(std::max(numParams, 0))
{
    std::memset(&cEffect, 0, sizeof(cEffect));
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchEffectClass;
    cEffect.process = processClass;
    cEffect.setParameter = setParameterClass;
    cEffect.getParameter = getParameterClass;
    cEffect.numPrograms = this->numPrograms;
    cEffect.numParams = this->numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.flags = effFlagsCanReplacing;
    cEffect.ioRatio = 1.f;
    cEffect.object = this;
    cEffect.uniqueID = CCONST('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = processClassReplacing;
    cEffect.processDoubleReplacing = processClassDoubleReplacing;
}

AudioEffect::~AudioEffect()
{
    delete editor;
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    char* text = static_cast<char*>(ptr);

    switch (opcode)
    {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        return 1;
    case effSetProgram:
        if (value >= 0 && value < numPrograms)
        {
            setProgram(static_cast<VstInt32>(value));
        }
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (text)
        {
            setProgramName(text);
        }
        return 0;
    case effGetProgramName:
        if (text)
        {
            *text = 0;
            getProgramName(text);
        }
        return 0;
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
        if (!text || !isParameterIndex(index))
        {
            return 0;
        }
        *text = 0;
        if (opcode == effGetParamLabel)
        {
            getParameterLabel(index, text);
        }
        else if (opcode == effGetParamDisplay)
        {
            getParameterDisplay(index, text);
        }
        else
        {
            getParameterName(index, text);
        }
        return 0;
    case effSetSampleRate:
        if (isUsableSampleRate(opt))
        {
            setSampleRate(opt);
        }
        return 0;
    case effSetBlockSize:
        if (isUsableBlockSize(value))
        {
            setBlockSize(static_cast<VstInt32>(value));
        }
        return 0;
    case effMainsChanged:
        if (value)
        {
            resume();
        }
        else
        {
            suspend();
        }
        return 0;
    case effEditGetRect:
    {
        // A host reads the rectangle straight after a 1, so never answer 1 with no rectangle.
        ERect** rect = static_cast<ERect**>(ptr);
        if (!editor || !rect)
        {
            return 0;
        }
        *rect = nullptr;
        const bool ok = editor->getRect(rect);
        return ok && *rect ? 1 : 0;
    }
    case effEditOpen:
        return editor && editor->open(ptr) ? 1 : 0;
    case effEditClose:
        if (editor)
        {
            editor->close();
        }
        return 0;
    case effEditIdle:
        if (editor)
        {
            editor->idle();
        }
        return 0;
    case effGetChunk:
    {
        // Same reasoning: a size with no data pointer would send the host reading at null.
        void** data = static_cast<void**>(ptr);
        if (!data)
        {
            return 0;
        }
        *data = nullptr;
        const VstInt32 size = getChunk(data, index != 0);
        if (size <= 0 || !*data)
        {
            *data = nullptr;
            return 0;
        }
        return size;
    }
    case effSetChunk:
        if (value < 0 || value > INT32_MAX || (value > 0 && !ptr))
        {
            return 0;
        }
        return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
    default:
        return 0;
    }
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value)
{
    setParameter(index, value);
    if (audioMaster)
    {
        audioMaster(&cEffect, audioMasterAutomate, index, 0, nullptr, value);
    }
}

VstInt32 AudioEffect::getMasterVersion()
{
    if (!audioMaster)
    {
        return 1;
    }
    const VstIntPtr version = audioMaster(&cEffect, audioMasterVersion, 0, 0, nullptr, 0.f);
    return version > 0 && version <= INT32_MAX ? static_cast<VstInt32>(version) : 1;
}

VstInt32 AudioEffect::getCurrentUniqueId()
{
    if (!audioMaster)
    {
        return 0;
    }
    return static_cast<VstInt32>(audioMaster(&cEffect, audioMasterCurrentId, 0, 0, nullptr, 0.f));
}

void AudioEffect::masterIdle()
{
    if (audioMaster)
    {
        audioMaster(&cEffect, audioMasterIdle, 0, 0, nullptr, 0.f);
    }
}

//------------------------------------------------------------------------------------------------
// C entry points

VstIntPtr AudioEffect::dispatchEffectClass(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                           void* ptr, float opt) noexcept
{
    AudioEffect* effect = effectOf(e);
    if (!effect)
    {
        return 0;
    }
    if (opcode == effClose)
    {
        // The host forgets the object after effClose whatever we answer, so it goes even
        // when close() throws.
        VstIntPtr result = 0;
        try
        {
            result = effect->dispatcher(opcode, index, value, ptr, opt);
        }
        catch (...)
        {
            result = 0;
        }
        delete effect;
        return result;
    }
    try
    {
        return effect->dispatcher(opcode, index, value, ptr, opt);
    }
    catch (...)
    {
        return 0;
    }
}

float AudioEffect::getParameterClass(AEffect* e, VstInt32 index) noexcept
{
    AudioEffect* effect = effectOf(e);
    if (!effect || !effect->isParameterIndex(index))
    {
        return 0.f;
    }
    try
    {
        return effect->getParameter(index);
    }
    catch (...)
    {
        return 0.f;
    }
}

void AudioEffect::setParameterClass(AEffect* e, VstInt32 index, float value) noexcept
{
    AudioEffect* effect = effectOf(e);
    if (!effect || !effect->isParameterIndex(index) || !std::isfinite(value))
    {
        return;
    }
    try
    {
        effect->setParameter(index, value);
    }
    catch (...)
    {
    }
}

// The accumulating process call is gone from the 2.4 interface; hosts that still call it
// get silence rather than a crash.
void AudioEffect::processClass(AEffect*, float**, float**, VstInt32) noexcept {}

namespace
{

// Buses the effect declares must come with buffers; a host passing null for them would
// have the effect write through null.
template <typename Sample>
bool buffersUsable(const AEffect& e, Sample** inputs, Sample** outputs, VstInt32 sampleFrames)
{
    return sampleFrames >= 0 && (inputs || e.numInputs <= 0) && (outputs || e.numOutputs <= 0);
}

} // namespace

void AudioEffect::processClassReplacing(AEffect* e, float** inputs, float** outputs,
                                        VstInt32 sampleFrames) noexcept
{
    AudioEffect* effect = effectOf(e);
    if (!effect || !buffersUsable(*e, inputs, outputs, sampleFrames))
    {
        return;
    }
    try
    {
        effect->processReplacing(inputs, outputs, sampleFrames);
    }
    catch (...)
    {
    }
}

void AudioEffect::processClassDoubleReplacing(AEffect* e, double** inputs, double** outputs,
                                              VstInt32 sampleFrames) noexcept
{
    AudioEffect* effect = effectOf(e);
    if (!effect || !buffersUsable(*e, inputs, outputs, sampleFrames))
    {
        return;
    }
    try
    {
        effect->processDoubleReplacing(inputs, outputs, sampleFrames);
    }
    catch (...)
    {
    }
}
