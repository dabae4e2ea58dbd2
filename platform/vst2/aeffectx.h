/*
 * Adds the event, time, pin, parameter, naming and key records to the basic interface, together
 * with the numbers that continue its opcode lists. An opcode tells the receiver which of these
 * records, if one is involved, the untyped pointer argument leads to. Several records carry a
 * flags field that says which other fields hold something, so a reader looks there first. Events
 * go as an array of pointers to records that share a header, and the type in it decides the cast.
 * As in the basic header there is only layout, held in place by static_asserts.
 */
#pragma once

// The 2.x extensions of the VST interface: events, time, pins, parameter properties, MIDI
// names, keys and the extended opcodes. Offsets are checked because hosts read by position.

#include "aeffect.h"

// Version 2.4 written as a decimal number with a digit for each part, so later versions compare as
// larger.
constexpr VstInt32 kVstVersion = 2400;

//------------------------------------------------------------------------------------------------
// Events

struct VstEvent
{
    // The common view of an event. The first four fields lie at the same offsets in VstMidiEvent
    // and VstMidiSysexEvent, so type can be read through this struct before casting to the real
    // one.
    VstInt32 type;
    VstInt32 byteSize; // of the whole record less the first two fields
    VstInt32 deltaFrames;
    VstInt32 flags;
    char data[16];
};

enum VstEventTypes
{
    // The four deprecated kinds in between stay listed so that system exclusive comes out as 6.
    kVstMidiType = 1,
    kVstAudioType,     // deprecated
    kVstVideoType,     // deprecated
    kVstParameterType, // deprecated
    kVstTriggerType,   // deprecated
    kVstSysExType
};

static_assert(kVstSysExType == 6);

// The host allocates as many pointers as numEvents; two is only the declared minimum.
struct VstEvents
{
    // Four bytes of padding follow, putting reserved at 8 and the pointers at 16. A block for n
    // events takes 16 + 8 * n bytes: 32 for the declared two, 56 for five. Because of this, sizeof
    // and a plain struct copy cover two events at the most.
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[2];
};

// Exactly as large as VstEvent: the fields from noteLength to reserved2 occupy the 16 bytes that
// are data there.
struct VstMidiEvent
{
    VstInt32 type;
    // By the rule given at VstEvent this is 32 - 8 = 24.
    VstInt32 byteSize;
    // Offset in sample frames from the start of the block being processed, not an absolute time.
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    // Plain char is signed on x86_64, so a note-on status of 0x90 reads as -112. Convert to
    // unsigned char before comparing or shifting.
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// Bits for the flags field of VstMidiEvent.
enum VstMidiEventFlags
{
    kVstMidiEventIsRealtime = 1 << 0
};

// Larger than the generic event, 48 bytes against 32. Copying one as a VstEvent would lose
// sysexDump at offset 32 and resvd2 after it, so the type must be checked before a copy.
struct VstMidiSysexEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    // Length of the block at sysexDump. Four bytes of padding follow, because the next field is
    // pointer-sized and has to start at 24.
    VstInt32 dumpBytes;
    VstIntPtr resvd1;
    // A pointer, so the message lies outside the record and copying the record does not copy the
    // bytes.
    char* sysexDump;
    VstIntPtr resvd2;
};

// Sizes matter here as well as offsets, since a sender and a receiver built separately must agree
// on where a record ends.
static_assert(sizeof(VstEvent) == 32);
static_assert(offsetof(VstEvent, data) == 16);
static_assert(sizeof(VstEvents) == 32);
static_assert(offsetof(VstEvents, numEvents) == 0);
static_assert(offsetof(VstEvents, reserved) == 8);
static_assert(offsetof(VstEvents, events) == 16);
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiEvent, type) == 0);
static_assert(offsetof(VstMidiEvent, byteSize) == 4);
static_assert(offsetof(VstMidiEvent, deltaFrames) == 8);
static_assert(offsetof(VstMidiEvent, flags) == 12);
static_assert(offsetof(VstMidiEvent, noteLength) == 16);
static_assert(offsetof(VstMidiEvent, noteOffset) == 20);
static_assert(offsetof(VstMidiEvent, midiData) == 24);
static_assert(offsetof(VstMidiEvent, detune) == 28);
static_assert(offsetof(VstMidiEvent, noteOffVelocity) == 29);
static_assert(offsetof(VstMidiEvent, reserved1) == 30);
static_assert(offsetof(VstMidiEvent, reserved2) == 31);
static_assert(sizeof(VstMidiSysexEvent) == 48);
static_assert(offsetof(VstMidiSysexEvent, dumpBytes) == 16);
static_assert(offsetof(VstMidiSysexEvent, resvd1) == 24);
static_assert(offsetof(VstMidiSysexEvent, sysexDump) == 32);
static_assert(offsetof(VstMidiSysexEvent, resvd2) == 40);

//------------------------------------------------------------------------------------------------
// Time

struct VstTimeInfo
{
    // Eight doubles and six 32-bit integers, 64 + 24 = 88 bytes without padding. Most positions
    // count only when their bit in flags is set; samplePos and sampleRate have no such bit.
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    // Counted in quarter notes, as are the bar and cycle positions below, while samplePos counts
    // sample frames.
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    // Numerator and denominator share one validity bit, kVstTimeSigValid, so they are used
    // together or not at all.
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    // One of VstSmpteFrameRate, a code and not a number of frames: 1 means 25 frames per second.
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock;
    // Read this first: it holds both the transport state and the validity bits.
    VstInt32 flags;
};

// The bits below 1 << 8 describe the transport and automation, those from there on say which
// fields are filled in. Playing with a known tempo is 2 + 1024 = 1026. Bits 4 and 5 have no name.
enum VstTimeInfoFlags
{
    kVstTransportChanged = 1,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstAutomationWriting = 1 << 6,
    kVstAutomationReading = 1 << 7,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    // Covers both cycleStartPos and cycleEndPos. Whether the cycle is switched on is a separate
    // bit, kVstTransportCycleActive.
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
    kVstSmpteValid = 1 << 14,
    kVstClockValid = 1 << 15
};

// The values are written out because the list has a gap: 8 and 9 have no name, and counting on
// from 7 would give the next rate the wrong code.
enum VstSmpteFrameRate
{
    kVstSmpte24fps = 0,
    kVstSmpte25fps = 1,
    kVstSmpte2997fps = 2,
    kVstSmpte30fps = 3,
    kVstSmpte2997dfps = 4,
    kVstSmpte30dfps = 5,
    kVstSmpteFilm16mm = 6,
    kVstSmpteFilm35mm = 7,
    kVstSmpte239fps = 10,
    kVstSmpte249fps = 11,
    kVstSmpte599fps = 12,
    kVstSmpte60fps = 13
};

static_assert(sizeof(VstTimeInfo) == 88);
static_assert(offsetof(VstTimeInfo, samplePos) == 0);
static_assert(offsetof(VstTimeInfo, sampleRate) == 8);
static_assert(offsetof(VstTimeInfo, nanoSeconds) == 16);
static_assert(offsetof(VstTimeInfo, ppqPos) == 24);
static_assert(offsetof(VstTimeInfo, tempo) == 32);
static_assert(offsetof(VstTimeInfo, barStartPos) == 40);
static_assert(offsetof(VstTimeInfo, cycleStartPos) == 48);
static_assert(offsetof(VstTimeInfo, cycleEndPos) == 56);
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64);
static_assert(offsetof(VstTimeInfo, timeSigDenominator) == 68);
static_assert(offsetof(VstTimeInfo, smpteOffset) == 72);
static_assert(offsetof(VstTimeInfo, smpteFrameRate) == 76);
static_assert(offsetof(VstTimeInfo, samplesToNextClock) == 80);
static_assert(offsetof(VstTimeInfo, flags) == 84);

//------------------------------------------------------------------------------------------------
// Opcodes. Deprecated slots keep their numbers so the later ones stay right.

enum AEffectXOpcodes
{
    // Continues the basic list at 24 + 1 = 25, so both enums together form one number space for
    // the dispatcher. A switch over an opcode can mix names from the two.
    effProcessEvents = effSetChunk + 1,
    effCanBeAutomated,
    effString2Parameter,
    effGetNumProgramCategories, // deprecated
    effGetProgramNameIndexed,
    effCopyProgram,   // deprecated
    effConnectInput,  // deprecated
    effConnectOutput, // deprecated
    // Goes with VstPinProperties, as does the output request after it.
    effGetInputProperties,
    effGetOutputProperties,
    // The answer is a VstPlugCategory value.
    effGetPlugCategory,
    effGetCurrentPosition,   // deprecated
    effGetDestinationBuffer, // deprecated
    effOfflineNotify,
    effOfflinePrepare,
    effOfflineRun,
    effProcessVarIo,
    effSetSpeakerArrangement,
    effSetBlockSizeAndSampleRate, // deprecated
    effSetBypass,
    effGetEffectName,
    effGetErrorText, // deprecated
    effGetVendorString,
    effGetProductString,
    effGetVendorVersion,
    effVendorSpecific,
    effCanDo,
    effGetTailSize,
    effIdle,            // deprecated
    effGetIcon,         // deprecated
    effSetViewPosition, // deprecated
    // Goes with VstParameterProperties.
    effGetParameterProperties,
    effKeysRequired, // deprecated
    effGetVstVersion,
    effEditKeyDown,
    effEditKeyUp,
    effSetEditKnobMode,
    // This and the requests up to effGetMidiKeyName go with the MIDI naming records further down.
    effGetMidiProgramName,
    effGetCurrentMidiProgram,
    effGetMidiProgramCategory,
    effHasMidiProgramsChanged,
    effGetMidiKeyName,
    // Paired with effEndSetProgram: the two enclose a program change, so state set up on the first
    // is to be released on the second.
    effBeginSetProgram,
    effEndSetProgram,
    effGetSpeakerArrangement,
    effShellGetNextPlugin,
    // Start and stop are a pair too, separate from effMainsChanged in the basic list.
    effStartProcess,
    effStopProcess,
    effSetTotalSampleToProcess,
    effSetPanLaw,
    // Announces a bank before its data arrives and goes with VstPatchChunkInfo; the next opcode
    // does the same for a single program.
    effBeginLoadBank,
    effBeginLoadProgram,
    // The value is one of VstProcessPrecision.
    effSetProcessPrecision,
    effGetNumMidiInputChannels,
    effGetNumMidiOutputChannels
};

// Samples along the list rather than each entry. Dropping effCopyProgram, for instance, would turn
// effGetPlugCategory from 35 into 34 and stop the build here.
static_assert(effProcessEvents == 25 && effGetProgramNameIndexed == 29 && effGetPlugCategory == 35);
static_assert(effSetBlockSizeAndSampleRate == 43 && effGetEffectName == 45 && effVendorSpecific == 50);
static_assert(effCanDo == 51 && effIdle == 53 && effGetParameterProperties == 56 && effGetVstVersion == 58);
static_assert(effEditKeyDown == 59 && effGetMidiProgramName == 62 && effBeginSetProgram == 67);
// Checks the last entry too, so a line lost after effBeginLoadBank also shows.
static_assert(effStartProcess == 71 && effBeginLoadBank == 75 && effGetNumMidiOutputChannels == 79);

enum AudioMasterOpcodesX
{
    // Two past the last basic entry, 4 + 2 = 6: number 5 is left without a name, and starting at +
    // 1 would shift the whole list.
    audioMasterWantMidi = audioMasterPinConnected + 2, // deprecated
    // The result is a pointer to a VstTimeInfo carried in a VstIntPtr. A host may answer 0, so it
    // has to be tested before use.
    audioMasterGetTime,
    audioMasterProcessEvents,
    audioMasterSetTime,                     // deprecated
    audioMasterTempoAt,                     // deprecated
    audioMasterGetNumAutomatableParameters, // deprecated
    audioMasterGetParameterQuantization,    // deprecated
    audioMasterIOChanged,
    audioMasterNeedIdle, // deprecated
    audioMasterSizeWindow,
    audioMasterGetSampleRate,
    audioMasterGetBlockSize,
    audioMasterGetInputLatency,
    audioMasterGetOutputLatency,
    audioMasterGetPreviousPlug,         // deprecated
    audioMasterGetNextPlug,             // deprecated
    audioMasterWillReplaceOrAccumulate, // deprecated
    // Answers with one of VstProcessLevels.
    audioMasterGetCurrentProcessLevel,
    // Answers with one of VstAutomationStates.
    audioMasterGetAutomationState,
    audioMasterOfflineStart,
    audioMasterOfflineRead,
    audioMasterOfflineWrite,
    audioMasterOfflineGetCurrentPass,
    audioMasterOfflineGetCurrentMetaPass,
    audioMasterSetOutputSampleRate,         // deprecated
    audioMasterGetOutputSpeakerArrangement, // deprecated
    audioMasterGetVendorString,
    audioMasterGetProductString,
    audioMasterGetVendorVersion,
    audioMasterVendorSpecific,
    audioMasterSetIcon, // deprecated
    audioMasterCanDo,
    // Answers with one of VstHostLanguage.
    audioMasterGetLanguage,
    audioMasterOpenWindow,  // deprecated
    audioMasterCloseWindow, // deprecated
    audioMasterGetDirectory,
    audioMasterUpdateDisplay,
    // Begin and end enclose one gesture on a parameter, with the audioMasterAutomate calls in
    // between, so each begin needs its end.
    audioMasterBeginEdit,
    audioMasterEndEdit,
    audioMasterOpenFileSelector,
    audioMasterCloseFileSelector,
    audioMasterEditFile,                  // deprecated
    audioMasterGetChunkFile,              // deprecated
    audioMasterGetInputSpeakerArrangement // deprecated
};

// As for the dispatcher, picks entries spread over the list, so that a shift shows up close to the
// line that caused it.
static_assert(audioMasterWantMidi == 6 && audioMasterGetTime == 7 && audioMasterIOChanged == 13);
static_assert(audioMasterSizeWindow == 15 && audioMasterGetCurrentProcessLevel == 23);
static_assert(audioMasterGetVendorString == 32 && audioMasterVendorSpecific == 35 && audioMasterCanDo == 37);
static_assert(audioMasterGetDirectory == 41 && audioMasterUpdateDisplay == 42 && audioMasterEndEdit == 44);
static_assert(audioMasterCloseFileSelector == 46 && audioMasterGetInputSpeakerArrangement == 49);

// Selects between processReplacing and processDoubleReplacing in AEffect. The double form is meant
// for plug-ins that set effFlagsCanDoubleReplacing.
enum VstProcessPrecision
{
    kVstProcessPrecision32 = 0,
    kVstProcessPrecision64
};

// Zero means unknown, so a host that merely returns 0 for the request is not mistaken for one
// reporting the user thread.
enum VstProcessLevels
{
    kVstProcessLevelUnknown = 0,
    kVstProcessLevelUser,
    kVstProcessLevelRealtime,
    kVstProcessLevelPrefetch,
    kVstProcessLevelOffline
};

// Here too 0 is the neutral answer: it says the host does not report a state, which differs from
// automation being off (1).
enum VstAutomationStates
{
    kVstAutomationUnsupported = 0,
    kVstAutomationOff,
    kVstAutomationRead,
    kVstAutomationWrite,
    kVstAutomationReadWrite
};

// Starts at 1, so an answer of 0 matches no language and the caller needs a default.
enum VstHostLanguage
{
    kVstLangEnglish = 1,
    kVstLangGerman,
    kVstLangFrench,
    kVstLangItalian,
    kVstLangSpanish,
    kVstLangJapanese
};

// Values for effSetPanLaw.
enum VstPanLawType
{
    kLinearPanLaw = 0,
    kEqualPowerPanLaw
};

// A single choice, not bits: a plug-in has one category, so these cannot be combined with or.
enum VstPlugCategory
{
    kPlugCategUnknown = 0,
    kPlugCategEffect,
    kPlugCategSynth,
    kPlugCategAnalysis,
    kPlugCategMastering,
    kPlugCategSpacializer,
    kPlugCategRoomFx,
    kPlugSurroundFx,
    kPlugCategRestoration,
    kPlugCategOfflineProcess,
    kPlugCategShell,
    kPlugCategGenerator,
    // The number of categories, 12 with the unknown one, and not a category itself. New entries
    // belong directly in front of it.
    kPlugCategMaxCount
};

static_assert(kPlugCategSynth == 2 && kPlugCategShell == 10 && kPlugCategGenerator == 11);

// These double as array lengths in the records below, so changing one moves the fields behind that
// array and trips the offset checks.
enum VstStringConstantsX
{
    kVstMaxNameLen = 64,
    kVstMaxLabelLen = 64,
    kVstMaxShortLabelLen = 8,
    kVstMaxCategLabelLen = 24,
    kVstMaxFileNameLen = 100
};

//------------------------------------------------------------------------------------------------
// Pins and parameters

enum VstSpeakerArrangementType
{
    // The two special cases are negative so that the real layouts count from 0: mono is 0, stereo
    // 1, 5.1 is 15.
    kSpeakerArrUserDefined = -2,
    kSpeakerArrEmpty = -1,
    kSpeakerArrMono = 0,
    kSpeakerArrStereo,
    kSpeakerArrStereoSurround,
    kSpeakerArrStereoCenter,
    kSpeakerArrStereoSide,
    kSpeakerArrStereoCLfe,
    kSpeakerArr30Cine,
    kSpeakerArr30Music,
    kSpeakerArr31Cine,
    kSpeakerArr31Music,
    kSpeakerArr40Cine,
    kSpeakerArr40Music,
    kSpeakerArr41Cine,
    kSpeakerArr41Music,
    kSpeakerArr50,
    kSpeakerArr51,
    kSpeakerArr60Cine,
    kSpeakerArr60Music,
    kSpeakerArr61Cine,
    kSpeakerArr61Music,
    kSpeakerArr70Cine,
    kSpeakerArr70Music,
    kSpeakerArr71Cine,
    kSpeakerArr71Music,
    kSpeakerArr80Cine,
    kSpeakerArr80Music,
    kSpeakerArr81Cine,
    kSpeakerArr81Music,
    kSpeakerArr102,
    // Comes to 29, counting from mono; the two negative entries are not included. An entry put in
    // anywhere before the end changes the numbers after it.
    kNumSpeakerArr
};

// Describes one input or output: 64 + 4 + 4 + 8 + 48 = 128 bytes without padding.
struct VstPinProperties
{
    char label[kVstMaxLabelLen];
    VstInt32 flags;
    // A VstSpeakerArrangementType value, to be considered only when kVstPinUseSpeaker is set in
    // flags.
    VstInt32 arrangementType;
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
};

// Combined with or: an active stereo pin is 1 + 2 = 3.
enum VstPinPropertiesFlags
{
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2
};

static_assert(sizeof(VstPinProperties) == 128);
static_assert(offsetof(VstPinProperties, label) == 0);
static_assert(offsetof(VstPinProperties, flags) == 64);
static_assert(offsetof(VstPinProperties, arrangementType) == 68);
static_assert(offsetof(VstPinProperties, shortLabel) == 72);
static_assert(offsetof(VstPinProperties, future) == 80);

// Which groups of fields hold something is told by flags, so a reader must not take a zero in an
// unflagged field as a value. The 16-bit fields come in a group of four, which keeps categoryLabel
// at 112 without padding.
struct VstParameterProperties
{
    // The three float steps belong to kVstParameterUsesFloatStep.
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    char label[kVstMaxLabelLen];
    VstInt32 flags;
    // The range belongs to kVstParameterUsesIntegerMinMax, while the two integer steps after it
    // have their own bit, kVstParameterUsesIntStep.
    VstInt32 minInteger;
    VstInt32 maxInteger;
    VstInt32 stepInteger;
    VstInt32 largeStepInteger;
    char shortLabel[kVstMaxShortLabelLen];
    // Valid with kVstParameterSupportsDisplayIndex; the category fields and categoryLabel depend
    // on kVstParameterSupportsDisplayCategory instead.
    VstInt16 displayIndex;
    VstInt16 category; // 0: none, else 1-based
    VstInt16 numParametersInCategory;
    VstInt16 reserved;
    char categoryLabel[kVstMaxCategLabelLen];
    char future[16];
};

// Independent bits: an integer range with integer steps is 2 + 8 = 10.
enum VstParameterFlags
{
    kVstParameterIsSwitch = 1 << 0,
    kVstParameterUsesIntegerMinMax = 1 << 1,
    kVstParameterUsesFloatStep = 1 << 2,
    kVstParameterUsesIntStep = 1 << 3,
    kVstParameterSupportsDisplayIndex = 1 << 4,
    kVstParameterSupportsDisplayCategory = 1 << 5,
    kVstParameterCanRamp = 1 << 6
};

// The three floats end at 12 and the label at 12 + 64 = 76, where the integers start already
// aligned, so no hidden bytes arise up to the end at 136 + 16 = 152.
static_assert(sizeof(VstParameterProperties) == 152);
static_assert(offsetof(VstParameterProperties, stepFloat) == 0);
static_assert(offsetof(VstParameterProperties, smallStepFloat) == 4);
static_assert(offsetof(VstParameterProperties, largeStepFloat) == 8);
static_assert(offsetof(VstParameterProperties, label) == 12);
static_assert(offsetof(VstParameterProperties, flags) == 76);
static_assert(offsetof(VstParameterProperties, minInteger) == 80);
static_assert(offsetof(VstParameterProperties, maxInteger) == 84);
static_assert(offsetof(VstParameterProperties, stepInteger) == 88);
static_assert(offsetof(VstParameterProperties, largeStepInteger) == 92);
static_assert(offsetof(VstParameterProperties, shortLabel) == 96);
static_assert(offsetof(VstParameterProperties, displayIndex) == 104);
static_assert(offsetof(VstParameterProperties, category) == 106);
static_assert(offsetof(VstParameterProperties, numParametersInCategory) == 108);
static_assert(offsetof(VstParameterProperties, reserved) == 110);
static_assert(offsetof(VstParameterProperties, categoryLabel) == 112);
static_assert(offsetof(VstParameterProperties, future) == 136);

//------------------------------------------------------------------------------------------------
// MIDI program and key names

struct MidiProgramName
{
    // Names one program. The four single bytes from 68 to 71 bring parentCategoryIndex to 72
    // without padding.
    VstInt32 thisProgramIndex;
    char name[kVstMaxNameLen];
    // The -1 markers here rely on char being signed, as it is on x86_64. With an unsigned char
    // they would read as 255 and a test against -1 would fail.
    char midiProgram; // -1: off
    char midiBankMsb; // -1: off
    char midiBankLsb; // -1: off
    char reserved;
    VstInt32 parentCategoryIndex; // -1: no category
    VstInt32 flags;
};

// A bit for the flags field of MidiProgramName.
enum VstMidiProgramNameFlags
{
    kMidiIsOmni = 1
};

// Categories refer to one another by index through parentCategoryIndex, which is how a tree is
// described without pointers.
struct MidiProgramCategory
{
    VstInt32 thisCategoryIndex;
    char name[kVstMaxNameLen];
    VstInt32 parentCategoryIndex;
    VstInt32 flags;
};

// The program index and the key number together select what is asked for; keyName receives the
// answer.
struct MidiKeyName
{
    VstInt32 thisProgramIndex;
    VstInt32 thisKeyNumber;
    char keyName[kVstMaxNameLen];
    VstInt32 reserved;
    VstInt32 flags;
};

static_assert(sizeof(MidiProgramName) == 80);
static_assert(offsetof(MidiProgramName, thisProgramIndex) == 0);
static_assert(offsetof(MidiProgramName, name) == 4);
static_assert(offsetof(MidiProgramName, midiProgram) == 68);
static_assert(offsetof(MidiProgramName, midiBankMsb) == 69);
static_assert(offsetof(MidiProgramName, midiBankLsb) == 70);
static_assert(offsetof(MidiProgramName, reserved) == 71);
static_assert(offsetof(MidiProgramName, parentCategoryIndex) == 72);
static_assert(offsetof(MidiProgramName, flags) == 76);
static_assert(sizeof(MidiProgramCategory) == 76);
static_assert(offsetof(MidiProgramCategory, name) == 4);
static_assert(offsetof(MidiProgramCategory, parentCategoryIndex) == 68);
static_assert(offsetof(MidiProgramCategory, flags) == 72);
static_assert(sizeof(MidiKeyName) == 80);
static_assert(offsetof(MidiKeyName, thisKeyNumber) == 4);
static_assert(offsetof(MidiKeyName, keyName) == 8);
static_assert(offsetof(MidiKeyName, reserved) == 72);
static_assert(offsetof(MidiKeyName, flags) == 76);

//------------------------------------------------------------------------------------------------
// Keys

struct VstKeyCode
{
    // The fields take 4 + 1 + 1 = 6 bytes and the alignment of the integer rounds the size up to
    // 8. The last two bytes are padding with no defined content, so compare fields, not memory.
    VstInt32 character;
    unsigned char virt;     // a VstVirtualKey
    unsigned char modifier; // VstModifierKey bits
};

static_assert(sizeof(VstKeyCode) == 8);
static_assert(offsetof(VstKeyCode, virt) == 4);
static_assert(offsetof(VstKeyCode, modifier) == 5);

// Starts at 1, which leaves 0 in virt free to mean that no virtual key is involved. The largest
// value, 57, fits the unsigned char it is stored in.
enum VstVirtualKey
{
    VKEY_BACK = 1,
    VKEY_TAB,
    VKEY_CLEAR,
    VKEY_RETURN,
    VKEY_PAUSE,
    VKEY_ESCAPE,
    VKEY_SPACE,
    VKEY_NEXT,
    VKEY_END,
    VKEY_HOME,
    VKEY_LEFT,
    VKEY_UP,
    VKEY_RIGHT,
    VKEY_DOWN,
    VKEY_PAGEUP,
    VKEY_PAGEDOWN,
    VKEY_SELECT,
    VKEY_PRINT,
    VKEY_ENTER,
    VKEY_SNAPSHOT,
    VKEY_INSERT,
    VKEY_DELETE,
    VKEY_HELP,
    // The ten digits are consecutive, so virt - VKEY_NUMPAD0 gives the digit: VKEY_NUMPAD7 is 31,
    // and 31 - 24 = 7.
    VKEY_NUMPAD0,
    VKEY_NUMPAD1,
    VKEY_NUMPAD2,
    VKEY_NUMPAD3,
    VKEY_NUMPAD4,
    VKEY_NUMPAD5,
    VKEY_NUMPAD6,
    VKEY_NUMPAD7,
    VKEY_NUMPAD8,
    VKEY_NUMPAD9,
    VKEY_MULTIPLY,
    VKEY_ADD,
    VKEY_SEPARATOR,
    VKEY_SUBTRACT,
    VKEY_DECIMAL,
    VKEY_DIVIDE,
    // The function keys run on without a gap from 40 to 51, so F5 is 40 + 4 = 44.
    VKEY_F1,
    VKEY_F2,
    VKEY_F3,
    VKEY_F4,
    VKEY_F5,
    VKEY_F6,
    VKEY_F7,
    VKEY_F8,
    VKEY_F9,
    VKEY_F10,
    VKEY_F11,
    VKEY_F12,
    VKEY_NUMLOCK,
    VKEY_SCROLL,
    VKEY_SHIFT,
    VKEY_CONTROL,
    VKEY_ALT,
    VKEY_EQUALS
};

// Pins the start of both runs and the last key, so an entry inserted before any of these stops the
// build.
static_assert(VKEY_NUMPAD0 == 24 && VKEY_F1 == 40 && VKEY_F12 == 51 && VKEY_EQUALS == 57);

// Bits, since several keys can be held at once: shift with control is 1 + 8 = 9. Test with a mask,
// not for equality.
enum VstModifierKey
{
    MODIFIER_SHIFT = 1 << 0,
    MODIFIER_ALTERNATE = 1 << 1,
    MODIFIER_COMMAND = 1 << 2,
    MODIFIER_CONTROL = 1 << 3
};

//------------------------------------------------------------------------------------------------
// Preset loading

struct VstPatchChunkInfo
{
    // Describes the data about to be loaded, so the plug-in can judge the identifier and version
    // before the chunk itself arrives.
    VstInt32 version;
    VstInt32 pluginUniqueID;
    VstInt32 pluginVersion;
    VstInt32 numElements; // programs in a bank, parameters in a program
    // Pads the four integers to the fixed size: 16 + 48 = 64.
    char future[48];
};

static_assert(sizeof(VstPatchChunkInfo) == 64);
static_assert(offsetof(VstPatchChunkInfo, pluginUniqueID) == 4);
static_assert(offsetof(VstPatchChunkInfo, pluginVersion) == 8);
static_assert(offsetof(VstPatchChunkInfo, numElements) == 12);
static_assert(offsetof(VstPatchChunkInfo, future) == 16);
