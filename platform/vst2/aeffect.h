/*
 * Declares the record a plug-in hands to its host, the function types both sides call each other
 * through, and the numbers that select a request. The host reaches the plug-in through the
 * pointers in AEffect, with the dispatcher taking an opcode plus general-purpose arguments; the
 * plug-in calls back through audioMasterCallback, which has the same shape. Nothing here runs: the
 * static_asserts stop the build when a type, a field order or an enumerator drifts from the binary
 * layout.
 */
#pragma once

// Core records of the VST 2.4 binary interface as hosts see it on Linux x86_64: plain SysV
// calls, natural alignment. Every size and offset is checked below, because a host reads
// these records by position, not by name.

#include <cstddef>
#include <cstdint>

typedef int16_t VstInt16;
typedef int32_t VstInt32;
// Wide enough to carry a pointer as well as a number, since opcode arguments and results may be
// either.
typedef intptr_t VstIntPtr;

static_assert(sizeof(VstIntPtr) == 8, "this interface is laid out for 64-bit hosts");

// Four characters packed big-end first, as every identifier of the interface is.
#define CCONST(a, b, c, d)                                                                                   \
    ((VstInt32)(((uint32_t)(unsigned char)(a) << 24) | ((uint32_t)(unsigned char)(b) << 16) |                \
                ((uint32_t)(unsigned char)(c) << 8) | ((uint32_t)(unsigned char)(d))))

// The bytes are 0x56, 0x73, 0x74 and 0x50, with the first in the highest place. In little-endian
// memory they therefore lie in the reverse order.
constexpr VstInt32 kEffectMagic = CCONST('V', 's', 't', 'P');
static_assert(kEffectMagic == 0x56737450);

// Declared ahead because the function types take a pointer to the record and the record in turn
// holds those function types.
struct AEffect;

// The meaning of index, value, ptr, opt and the result depends on the opcode, so both ends must
// agree on it; the compiler cannot check that.
typedef VstIntPtr (*audioMasterCallback)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                         void* ptr, float opt);
typedef VstIntPtr (*AEffectDispatcherProc)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                           void* ptr, float opt);
typedef void (*AEffectProcessProc)(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);
typedef void (*AEffectProcessDoubleProc)(AEffect* effect, double** inputs, double** outputs,
                                         VstInt32 sampleFrames);
typedef void (*AEffectSetParameterProc)(AEffect* effect, VstInt32 index, float parameter);
typedef float (*AEffectGetParameterProc)(AEffect* effect, VstInt32 index);

// Fields may not be reordered, resized or removed, deprecated ones included. Alignment adds four
// bytes of padding after magic (4 to 8) and after flags (60 to 64), which the offsets below take
// into account.
struct AEffect
{
    VstInt32 magic;
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process; // deprecated accumulating process; hosts may still call it
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    // A combination of VstAEffectFlags bits.
    VstInt32 flags;
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    VstInt32 initialDelay;
    VstInt32 realQualities; // deprecated
    VstInt32 offQualities;  // deprecated
    float ioRatio;          // deprecated
    void* object;
    void* user;
    VstInt32 uniqueID;
    VstInt32 version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    // Fills the record to its fixed size: 136 + 56 = 192. A field added in front of it would have
    // to take its bytes from here.
    char future[56];
};

static_assert(sizeof(AEffect) == 192);
static_assert(offsetof(AEffect, magic) == 0);
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, process) == 16);
static_assert(offsetof(AEffect, setParameter) == 24);
static_assert(offsetof(AEffect, getParameter) == 32);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, numParams) == 44);
static_assert(offsetof(AEffect, numInputs) == 48);
static_assert(offsetof(AEffect, numOutputs) == 52);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, resvd1) == 64);
static_assert(offsetof(AEffect, resvd2) == 72);
static_assert(offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, realQualities) == 84);
static_assert(offsetof(AEffect, offQualities) == 88);
static_assert(offsetof(AEffect, ioRatio) == 92);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, user) == 104);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, version) == 116);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, processDoubleReplacing) == 128);
static_assert(offsetof(AEffect, future) == 136);

// Single bits to be combined with or: an editor plus replacing output is 1 + 16 = 17. Bits 6 and 7
// have no name here, hence the jump to 1 << 8.
enum VstAEffectFlags
{
    effFlagsHasEditor = 1 << 0,
    effFlagsHasClip = 1 << 1, // deprecated
    effFlagsHasVu = 1 << 2,   // deprecated
    effFlagsCanMono = 1 << 3, // deprecated
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsExtIsAsync = 1 << 10,   // deprecated
    effFlagsExtHasBuffer = 1 << 11, // deprecated
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Host -> plug-in. Deprecated slots keep their numbers so the later opcodes stay right.
enum AEffectOpcodes
{
    // Only the first value is written out and the rest count up from it, so a line inserted or
    // removed in the middle renumbers what follows.
    effOpen = 0,
    effClose,
    effSetProgram,
    effGetProgram,
    effSetProgramName,
    effGetProgramName,
    effGetParamLabel,
    effGetParamDisplay,
    effGetParamName,
    effGetVu, // deprecated
    effSetSampleRate,
    effSetBlockSize,
    effMainsChanged,
    effEditGetRect,
    effEditOpen,
    effEditClose,
    effEditDraw,  // deprecated
    effEditMouse, // deprecated
    effEditKey,   // deprecated
    effEditIdle,
    effEditTop,   // deprecated
    effEditSleep, // deprecated
    effIdentify,  // deprecated
    effGetChunk,
    effSetChunk,
    // Comes to 25, the count of this basic set and not a request. The extended set starts at that
    // same number with effProcessEvents.
    effNumOpcodes
};

static_assert(effEditIdle == 19 && effGetChunk == 23 && effSetChunk == 24);

// Plug-in -> host.
enum AudioMasterOpcodes
{
    // Counted from 0 like the opcodes above, but a separate number space: 0 means automate here
    // and open there.
    audioMasterAutomate = 0,
    audioMasterVersion,
    audioMasterCurrentId,
    audioMasterIdle,
    audioMasterPinConnected // deprecated
};

static_assert(audioMasterPinConnected == 4);

enum VstStringConstants
{
    kVstMaxProgNameLen = 24,
    kVstMaxParamStrLen = 8,
    kVstMaxVendorStrLen = 64,
    kVstMaxProductStrLen = 64,
    kVstMaxEffectNameLen = 32
};

// The order is top, left, bottom, right, so width is the fourth field less the second. The fields
// are 16 bits wide, which limits an edge to 32767.
struct ERect
{
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

static_assert(sizeof(ERect) == 8);
static_assert(offsetof(ERect, top) == 0);
static_assert(offsetof(ERect, left) == 2);
static_assert(offsetof(ERect, bottom) == 4);
static_assert(offsetof(ERect, right) == 6);
