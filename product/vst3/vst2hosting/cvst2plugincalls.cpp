/*
 * Turns requests about parameters, programs, MIDI names and the editor into calls on the loaded
 * effect. Opcodes go through Dispatch, which answers 0 when there is no effect, when it has failed
 * or when it throws; parameter values go through the effect's own function pointers, so those two
 * methods catch for themselves. Text answers share one buffer, so a returned pointer keeps its
 * text only until the next text request.
 */
#include "cvst2plugin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

const char* CVst2Plugin::AskText(VstInt32 opcode, long index, long count)
{
    std::memset(text, 0, sizeof(text));
    // With a count of 8, indexes 0 to 7 are asked; others, like a plug-in that has failed, get an
    // empty string and not null.
    if (Callable() && index >= 0 && index < count)
        Dispatch(opcode, static_cast<VstInt32>(index), 0, text);
    text[sizeof(text) - 1] = 0;
    return text;
}

void CVst2Plugin::SetParameter(long index, float value)
{
    if (!Callable() || !effect->setParameter || index < 0 || index >= numParameters)
        return;
    try
    {
        effect->setParameter(effect, static_cast<VstInt32>(index), value);
    }
    catch (...)
    {
        // Stays set until Unload, so Callable refuses the calls that follow, Dispatch's included.
        failed = true;
    }
}

float CVst2Plugin::GetParameter(long index)
{
    // VST parameters run from 0 to 1, so -1 tells a refusal from a value.
    if (!Callable() || !effect->getParameter || index < 0 || index >= numParameters)
        return -1.0f;
    try
    {
        return effect->getParameter(effect, static_cast<VstInt32>(index));
    }
    catch (...)
    {
        failed = true;
        return -1.0f;
    }
}

const char* CVst2Plugin::GetParameterDisplay(long index)
{
    return AskText(effGetParamDisplay, index, numParameters);
}

const char* CVst2Plugin::GetParameterName(long index)
{
    return AskText(effGetParamName, index, numParameters);
}

const char* CVst2Plugin::GetParameterLabel(long index)
{
    return AskText(effGetParamLabel, index, numParameters);
}

long CVst2Plugin::GetProgram()
{
    // Here -1 means nothing could be asked; a plug-in that throws during the request itself yields
    // Dispatch's 0.
    return Callable() ? static_cast<long>(Dispatch(effGetProgram)) : -1;
}

void CVst2Plugin::SetProgram(long index)
{
    if (index >= 0 && index < numPrograms)
        Dispatch(effSetProgram, 0, index);
}

const char* CVst2Plugin::GetProgramNameByIndex(long index)
{
    return AskText(effGetProgramNameIndexed, index, numPrograms);
}

std::string CVst2Plugin::CurrentProgramName()
{
    // The request needs no index, so 0 of 1 passes AskText's range check even when numPrograms is
    // 0. The string is a copy and outlives the shared buffer.
    return AskText(effGetProgramName, 0, 1);
}

long CVst2Plugin::GetNumMidiPrograms()
{
    if (!Callable())
        return -1;
    MidiProgramName program{};
    return static_cast<long>(Dispatch(effGetMidiProgramName, 0, 0, &program));
}

long CVst2Plugin::GetNumMidiCategories()
{
    if (!Callable())
        return -1;
    MidiProgramCategory category{};
    return static_cast<long>(Dispatch(effGetMidiProgramCategory, 0, 0, &category));
}

const char* CVst2Plugin::GetMidiCategory(long index)
{
    std::memset(text, 0, sizeof(text));
    MidiProgramCategory category{};
    category.thisCategoryIndex = static_cast<VstInt32>(index);
    if (Callable() && index >= 0)
    {
        Dispatch(effGetMidiProgramCategory, 0, 0, &category);
        // Ends the name within its array whatever the plug-in wrote, since strcpy runs to the
        // first zero.
        category.name[kVstMaxNameLen - 1] = 0;
        std::strcpy(text, category.name);
    }
    return text;
}

const char* CVst2Plugin::GetMidiProgram(long index)
{
    std::memset(text, 0, sizeof(text));
    if (!Callable() || index < 0)
        return text;
    MidiProgramName program{};
    program.thisProgramIndex = static_cast<VstInt32>(index);
    Dispatch(effGetMidiProgramName, 0, 0, &program);
    program.name[kVstMaxNameLen - 1] = 0;
    char category[kVstMaxNameLen] = "-";
    if (program.parentCategoryIndex >= 0 && program.parentCategoryIndex < GetNumMidiCategories())
    {
        // GetMidiCategory answers in text, which the snprintf below overwrites, so the name is
        // copied out first.
        std::strncpy(category, GetMidiCategory(program.parentCategoryIndex), sizeof(category) - 1);
        category[sizeof(category) - 1] = 0;
    }
    // Category Drums, LSB 3, MSB 0 and name Kit give " Drums ; ? ; 3 ; 0 ; Kit "; with no valid
    // parent the first field is "-".
    std::snprintf(text, sizeof(text), " %s ; ? ; %d ; %d ; %s ", category, static_cast<int>(program.midiBankLsb),
                  static_cast<int>(program.midiBankMsb), program.name);
    return text;
}

intptr_t CVst2Plugin::VendorSpecific(bool& handled, long index, intptr_t value, void* ptr, float opt)
{
    // Tells only that an effect is loaded, not that it knew the request.
    handled = effect != nullptr;
    return Dispatch(effVendorSpecific, static_cast<VstInt32>(index), value, ptr, opt);
}

bool CVst2Plugin::HasEditor() const
{
    return effect && (effect->flags & effFlagsHasEditor) != 0;
}

bool CVst2Plugin::OpenEditor(void* window)
{
    return Dispatch(effEditOpen, 0, 0, window) != 0;
}

bool CVst2Plugin::GetEditorSize(long& x, long& y, long& width, long& height)
{
    ERect* rect = nullptr;
    // The plug-in hands back a pointer to its own rectangle. Left 10 and right 650 make a width of
    // 640; on false the four outputs keep their old values.
    if (!Dispatch(effEditGetRect, 0, 0, &rect) || !rect)
        return false;
    x = rect->left;
    y = rect->top;
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
    return true;
}

bool CVst2Plugin::OpenEditor(void* window, bool& resizable, long& titleHeight, long& x, long& y, long& width,
                             long& height)
{
    resizable = true;
    titleHeight = 40;
    const bool opened = OpenEditor(window);
    // Asked after opening and even when that failed, so the outputs may be filled although the
    // answer is false.
    const bool sized = GetEditorSize(x, y, width, height);
    return opened && sized;
}

void CVst2Plugin::CloseEditor()
{
    Dispatch(effEditClose);
}

void CVst2Plugin::Idle()
{
    Dispatch(effEditIdle);
}

bool CVst2Plugin::GetChannels(long& inputs, long& outputs) const
{
    inputs = numInputs;
    outputs = numOutputs;
    return true;
}
