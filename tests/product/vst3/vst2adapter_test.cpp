// The adapter seen from a VST 3 host on one side and from the plug-in object on the other.

#include "hostprocessing.h"
#include "recordingeffect.h"
#include "statestream.h"
#include "vst2adapter.h"

#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <random>
#include <string>
#include <thread>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// Controller parameters follow from this id as first id + channel * 130 + controller number. With
// the 11150 that the mapping test expects for channel 0, controller 0, channel 2 controller 7 is
// 11150 + 260 + 7 = 11417.
constexpr ParamID kFirstController = VST2Adapter::kMidiControllerFirstId;
constexpr int32 kBlock = 64;

// Keeps the low byte of each UTF-16 unit, so a comparison is only meaningful for ASCII text. The
// text must be non-null and end in a zero.
std::string narrow(const char16* text)
{
    std::string out;
    for (; *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

// Builds the four-byte form in which the recording object keeps a message. The fourth byte
// defaults to 0, which is what the short messages are expected to hold there.
std::array<uint8_t, 4> bytes(int a, int b, int c, int d = 0)
{
    return {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c),
            static_cast<uint8_t>(d)};
}

// Each test gets a fresh adapter that is not yet initialized. Most call start() first, then fill
// the input lists, call run() and look at what the object or the handler recorded. Tests about the
// order of opening leave start() out.
class Adapter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The false makes the IPtr take over the reference that new created instead of adding one,
        // so the adapter goes away together with the fixture.
        adapter = IPtr<VST2Adapter>(new VST2Adapter(), false);
        // Creating an adapter also creates its RecordingEffect, which is then found through this
        // static. It has to be read before another adapter is made, because it then names the
        // newer object.
        object = RecordingEffect::last;
        ASSERT_NE(adapter->getPlugInObject(), nullptr);
        ASSERT_EQ(adapter->getPlugInObject(), object);
    }
    void TearDown() override
    {
        // Only an adapter that was initialized is terminated. A test that calls initialize itself
        // must therefore set the flag as well.
        if (initialized)
            adapter->terminate();
    }

    // Brings the adapter to the state in which it can process: initialize, handler, then setup. An
    // ASSERT that fails here leaves only this helper, and the test body goes on.
    void start()
    {
        ASSERT_EQ(adapter->initialize(&hostApplication), kResultOk);
        // Set before the setup is checked, so TearDown still terminates the adapter if
        // setupProcessing fails.
        initialized = true;
        adapter->setComponentHandler(&handler);
        // kBlock is the largest block announced to the adapter. The tests of longer blocks and of
        // offsets held inside a block depend on this number.
        ProcessSetup setup{kRealtime, kSample32, kBlock, 48000.0};
        ASSERT_EQ(adapter->setupProcessing(setup), kResultOk);
        // Whatever the start itself caused is dropped, so that tests can compare the whole list of
        // calls with what they expect.
        handler.calls.clear();
    }

    // One block with what the fixture's lists hold; the lists are emptied afterwards.
    void run(int32 samples = kBlock, ProcessContext* context = nullptr)
    {
        // The object's records are emptied before the block, so afterwards they hold this block
        // alone. Its lists of blocks and times are not emptied here; tests that count those clear
        // them on their own.
        object->midi.clear();
        object->parameterCalls.clear();
        ProcessData& data = buffers.data(samples);
        data.inputParameterChanges = &changes;
        // Output changes are neither emptied before the block nor after it. A test reads them
        // after run() and must clear them itself before the next block it wants to judge.
        data.outputParameterChanges = &outputChanges;
        data.inputEvents = &events;
        data.processContext = context;
        EXPECT_EQ(adapter->process(data), kResultOk);
        // Without this the next run() would send the same changes and events a second time.
        changes.clear();
        events.events.clear();
    }

    // Reduces the recorded messages to their bytes, in the order of arrival, so a whole block can
    // be compared in one step. Offsets are checked separately.
    std::vector<std::array<uint8_t, 4>> received() const
    {
        std::vector<std::array<uint8_t, 4>> out;
        for (const ReceivedMidi& m : object->midi)
            out.push_back(m.bytes);
        return out;
    }

    HostApplication hostApplication;
    RecordingComponentHandler handler;
    IPtr<VST2Adapter> adapter;
    RecordingEffect* object = nullptr;
    bool initialized = false;
    ParameterChanges changes;
    ParameterChanges outputChanges;
    EventList events;
    // Four stereo buses, with room for twice the announced block so that run() can also be given a
    // block that is too long.
    ProcessBuffers buffers{4, 2 * kBlock};
};
} // namespace

TEST_F(Adapter, InitializeRegistersTheBusesAndParameters)
{
    start();
    EXPECT_EQ(object->opens, 1);
    EXPECT_EQ(adapter->getBusCount(kAudio, kInput), 0);
    ASSERT_EQ(adapter->getBusCount(kAudio, kOutput), 4);
    for (int32 bus = 0; bus < 4; ++bus)
    {
        BusInfo info{};
        ASSERT_EQ(adapter->getBusInfo(kAudio, kOutput, bus, info), kResultTrue);
        EXPECT_EQ(narrow(info.name), "OUT " + std::to_string(bus + 1));
        EXPECT_EQ(info.channelCount, 2);
        EXPECT_EQ(info.busType, kMain);
        EXPECT_EQ(info.flags, static_cast<uint32>(BusInfo::kDefaultActive));
    }
    ASSERT_EQ(adapter->getBusCount(kEvent, kInput), 1);
    BusInfo midi{};
    ASSERT_EQ(adapter->getBusInfo(kEvent, kInput, 0, midi), kResultTrue);
    EXPECT_EQ(narrow(midi.name), "MIDI In");
    // Eight channels with 130 controllers each give the 1040 parameters counted below.
    EXPECT_EQ(midi.channelCount, 8);
    BusInfo none{};
    EXPECT_NE(adapter->getBusInfo(kAudio, kOutput, 4, none), kResultTrue);
    EXPECT_NE(adapter->getBusInfo(kAudio, kOutput, -1, none), kResultTrue);

    // The object's own parameters come first, at indices 0 to kNumParams - 1, and the MIDI
    // controller parameters follow. Index and id agree only in the first group.
    ASSERT_EQ(adapter->getParameterCount(), RecordingEffect::kNumParams + 1040);
    ParameterInfo info{};
    ASSERT_EQ(adapter->getParameterInfo(0, info), kResultTrue);
    EXPECT_EQ(info.id, 0u);
    EXPECT_EQ(narrow(info.title), "Param 0");
    EXPECT_EQ(narrow(info.units), "dB");
    EXPECT_EQ(info.stepCount, 0);
    EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate);
    ASSERT_EQ(adapter->getParameterInfo(RecordingEffect::kUnnamedParameter, info), kResultTrue);
    EXPECT_EQ(narrow(info.title), "Part 1 Row " + std::to_string(RecordingEffect::kUnnamedParameter));
    EXPECT_EQ(info.flags, ParameterInfo::kIsHidden)
        << "a parameter without a name is hidden, not automatable";
    // Defaults are the values the object held before it loaded its bank; the current values are the bank's.
    for (int32 index = 0; index < RecordingEffect::kNumParams; ++index)
    {
        ASSERT_EQ(adapter->getParameterInfo(index, info), kResultTrue);
        EXPECT_EQ(info.defaultNormalizedValue, RecordingEffect::freshValue(index)) << index;
        // 0.5 has an exact form in float and in double, so an exact comparison holds even though
        // the value passes through the object's floats.
        EXPECT_EQ(adapter->getParamNormalized(static_cast<ParamID>(index)), 0.5) << index;
    }
    // The first and the last of the 1040 controller parameters stand for the whole group.
    for (int32 index : {RecordingEffect::kNumParams, RecordingEffect::kNumParams + 1039})
    {
        ASSERT_EQ(adapter->getParameterInfo(index, info), kResultTrue);
        EXPECT_EQ(narrow(info.title), "message");
        EXPECT_EQ(info.flags, 0);
        EXPECT_EQ(info.defaultNormalizedValue, 0.0);
    }
    // info still holds the last parameter of the loop, whose id is 11150 + 1039 = 12189.
    EXPECT_EQ(info.id, 12189u);
    EXPECT_NE(adapter->getParameterInfo(-1, info), kResultTrue);
    EXPECT_NE(adapter->getParameterInfo(adapter->getParameterCount(), info), kResultTrue);
}

// A host may set up processing before it initializes the component. Either call may be the one
// that opens the object, and the other must find it open already.
TEST_F(Adapter, OpensTheObjectOnceWhicheverCallComesFirst)
{
    ProcessSetup setup{kRealtime, kSample32, kBlock, 44100.0};
    ASSERT_EQ(adapter->setupProcessing(setup), kResultOk);
    EXPECT_EQ(object->opens, 1);
    EXPECT_EQ(object->resumes, 1);
    ASSERT_EQ(adapter->initialize(&hostApplication), kResultOk);
    initialized = true;
    EXPECT_EQ(object->opens, 1);
    EXPECT_NE(adapter->initialize(&hostApplication), kResultOk) << "a second initialize without terminate";
    EXPECT_EQ(object->opens, 1);
    EXPECT_EQ(adapter->getBusCount(kAudio, kOutput), 4) << "and registers nothing twice";
    ASSERT_EQ(adapter->setupProcessing(setup), kResultOk);
    EXPECT_EQ(object->resumes, 2) << "every setup resumes";
    // Only 32-bit samples are accepted: the setup is refused, and canProcessSampleSize gives the
    // same answer to a host that asks first.
    ProcessSetup wide{kRealtime, kSample64, kBlock, 44100.0};
    EXPECT_NE(adapter->setupProcessing(wide), kResultOk);
    EXPECT_EQ(adapter->canProcessSampleSize(kSample64), kResultFalse);
}

// A queue with several points in one block reaches the object as a single setParameter call. Of
// 0.1, 0.2 and 0.7 only 0.7 arrives, and the sample offsets of the points play no part.
TEST_F(Adapter, AppliesOnlyTheLastPointOfAQueue)
{
    start();
    int32 index = 0;
    int32 point = 0;
    IParamValueQueue* queue = changes.addParameterData(5, index);
    queue->addPoint(0, 0.1, point);
    queue->addPoint(10, 0.2, point);
    queue->addPoint(20, 0.7, point);
    run();
    ASSERT_EQ(object->parameterCalls.size(), 1u);
    EXPECT_EQ(object->parameterCalls[0].first, 5);
    EXPECT_FLOAT_EQ(object->parameterCalls[0].second, 0.7f);
    EXPECT_TRUE(object->midi.empty());
}

TEST_F(Adapter, ControllerParametersBecomeMidi)
{
    start();
    struct Case
    {
        ParamID id;
        double value;
        std::array<uint8_t, 4> expected;
    };
    // Controllers 0 to 127 become control changes, 128 becomes channel pressure with one data
    // byte, and 129 becomes pitch bend. A value is scaled and cut off, not rounded: 0.5 * 127 =
    // 63.5 gives 63. Pitch bend has 14 bits, sent low seven first: 0.5 * 16383 gives 8191, which
    // is sent as 127 and 63.
    const Case cases[] = {
        {kFirstController + 2 * 130 + 7, 1.0, bytes(0xB2, 7, 127)},
        {kFirstController + 128, 0.5, bytes(0xD0, 63, 0)},
        {kFirstController + 129, 1.0, bytes(0xE0, 127, 127)},
        {kFirstController + 129, 0.0, bytes(0xE0, 0, 0)},
        {kFirstController + 129, 0.5, bytes(0xE0, 8191 & 0x7F, 8191 >> 7)},
        {kFirstController + 64, 0.5, bytes(0xB0, 64, 63)},
        {kFirstController + 7 * 130 + 127, 0.0, bytes(0xB7, 127, 0)},
        // Values that passed through single precision keep their step.
        {kFirstController + 64, static_cast<float>(64.0 / 127.0), bytes(0xB0, 64, 64)},
        {kFirstController + 1, static_cast<float>(100.0 / 127.0), bytes(0xB0, 1, 100)},
        {kFirstController + 129, static_cast<float>(12000.0 / 16383.0),
         bytes(0xE0, 12000 & 0x7F, 12000 >> 7)},
        // Values out of range are held to it.
        {kFirstController + 10, 1.5, bytes(0xB0, 10, 127)},
        {kFirstController + 10, -0.5, bytes(0xB0, 10, 0)},
    };
    for (const Case& c : cases)
    {
        // The 3 is the sample offset of the point. Unlike the object's own parameters, controller
        // messages keep it, as the deltaFrames check below shows.
        changes.add(c.id, c.value, 3);
        run();
        ASSERT_EQ(object->midi.size(), 1u) << "id " << c.id;
        EXPECT_EQ(object->midi[0].bytes, c.expected) << "id " << c.id << " value " << c.value;
        EXPECT_EQ(object->midi[0].deltaFrames, 3);
        EXPECT_TRUE(object->parameterCalls.empty());
    }
}

// A host may store a value as float. step / 127 can then come back slightly too small, and plain
// truncation would give the step below. Walking through all 128 steps shows that the conversion
// allows for this.
TEST_F(Adapter, EveryStepOfSevenBitsSurvivesSinglePrecision)
{
    start();
    for (int step = 0; step < 128; ++step)
    {
        changes.add(kFirstController + 1, static_cast<float>(step / 127.0));
        run();
        ASSERT_EQ(object->midi.size(), 1u);
        EXPECT_EQ(object->midi[0].bytes[2], step);
    }
}

TEST_F(Adapter, IgnoresIdentifiersOutsideBothRanges)
{
    start();
    // The ids lie at the edges of the gaps: the first after the object's parameters, one inside
    // the gap, 11149 just below the first controller, 12190 just above the last, and the largest
    // id there is.
    for (ParamID id : {ParamID(RecordingEffect::kNumParams), ParamID(2010), ParamID(11149), ParamID(12190),
                       ParamID(0xFFFFFFFF)})
        changes.add(id, 0.5);
    // Parameter 2 does exist, so here it is the value that has to be refused: a NaN must not reach
    // the object.
    changes.add(2, std::numeric_limits<double>::quiet_NaN());
    run();
    EXPECT_TRUE(object->parameterCalls.empty());
    EXPECT_TRUE(object->midi.empty());
}

// Nine events and one controller change go in, and eight messages come out. The controller message
// comes first although its offset, 40, is later than most of the notes: parameters are sent before
// events, and the two are not merged by time.
TEST_F(Adapter, EventsBecomeMidiAfterTheParameterMessages)
{
    start();
    const uint8 program[] = {0xC0, 0x05};
    const uint8 sysex[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    events.noteOn(3, 60, 1.0f, 5);
    events.noteOff(3, 60, 9);
    events.data(program, sizeof(program), 10);
    events.data(sysex, sizeof(sysex), 11);
    events.noteOn(0, 61, 0.001f, 12);                            // below 1/127: still a note-on
    events.noteOn(17, 62, 0.5f, 13);                             // channels are masked to MIDI's 16
    events.noteOn(0, 128, 0.5f, 14);                             // no such pitch
    events.noteOn(0, 63, static_cast<float>(100 / 127.0f), 500); // offset held inside the block
    // An event type the adapter does not translate; it must add no message to the list below.
    Event other{};
    other.type = Event::kPolyPressureEvent;
    events.addEvent(other);
    changes.add(kFirstController + 7, 1.0, 40);
    run();
    // The values follow from the input: channel 17 masked to four bits is 1, hence 0x91, and
    // velocity 0.5 gives 63. Velocity 0.001 is raised to 1, because a note-on with velocity 0
    // means note-off in MIDI. Of the six sysex bytes the record shows the first four.
    const std::vector<std::array<uint8_t, 4>> expected = {
        bytes(0xB0, 7, 127),           bytes(0x93, 60, 127), bytes(0x83, 60, 0),  bytes(0xC0, 0x05, 0),
        bytes(0xF0, 0x7E, 0x7F, 0x09), bytes(0x90, 61, 1),   bytes(0x91, 62, 63), bytes(0x90, 63, 100),
    };
    EXPECT_EQ(received(), expected);
    // Offset 500 lies outside the block of 64 and is held to 63, the last sample.
    const std::vector<VstInt32> deltas = {40, 5, 9, 10, 11, 12, 13, kBlock - 1};
    ASSERT_EQ(object->midi.size(), deltas.size());
    for (size_t i = 0; i < deltas.size(); ++i)
    {
        EXPECT_EQ(object->midi[i].deltaFrames, deltas[i]) << i;
        EXPECT_EQ(object->midi[i].numEvents, 1) << "each message in its own list";
    }
}

TEST_F(Adapter, MapsTheProcessContextIntoTheTimeRecord)
{
    start();
    run();
    ASSERT_TRUE(object->sawTime);
    EXPECT_EQ(object->lastTime.sampleRate, 48000.0)
        << "before any context: the default record, at the setup's rate";
    EXPECT_EQ(object->lastTime.flags, 0x402);

    ProcessContext context{};
    // With every state bit set, the flags that come out show exactly which bits the adapter passes
    // on.
    context.state = 0xFFFFFFFF;
    context.sampleRate = 96000.0;
    context.projectTimeSamples = 123456;
    context.systemTime = 987654321;
    context.projectTimeMusic = 12.5;
    context.barPositionMusic = 12.0;
    context.cycleStartMusic = 4.0;
    context.cycleEndMusic = 20.0;
    context.tempo = 133.0;
    context.timeSigNumerator = 7;
    context.timeSigDenominator = 8;
    context.samplesToNextClock = 17;
    context.smpteOffsetSubframes = 99;
    run(kBlock, &context);
    const VstTimeInfo& t = object->lastTime;
    // 0xBF0E holds bits 1 to 3, 8 to 13 and 15. Bit 14, the one for a valid SMPTE position, is
    // left out, which fits the SMPTE fields that stay 0 below although the context carries an
    // offset of 99.
    EXPECT_EQ(t.flags, 0xBF0E);
    EXPECT_EQ(t.samplePos, 123456.0);
    EXPECT_EQ(t.sampleRate, 96000.0);
    EXPECT_EQ(t.nanoSeconds, 987654321.0);
    EXPECT_EQ(t.ppqPos, 12.5);
    EXPECT_EQ(t.barStartPos, 12.0);
    EXPECT_EQ(t.cycleStartPos, 4.0);
    EXPECT_EQ(t.cycleEndPos, 20.0);
    EXPECT_EQ(t.tempo, 133.0);
    EXPECT_EQ(t.timeSigNumerator, 7);
    EXPECT_EQ(t.timeSigDenominator, 8);
    EXPECT_EQ(t.samplesToNextClock, 17);
    EXPECT_EQ(t.smpteOffset, 0);
    EXPECT_EQ(t.smpteFrameRate, 0);

    // One bit at a time shows that a passed bit keeps its position and that no dropped bit turns
    // up in another place.
    for (uint32 bit = 0; bit < 32; ++bit)
    {
        context.state = 1u << bit;
        run(kBlock, &context);
        EXPECT_EQ(static_cast<uint32>(object->lastTime.flags), (1u << bit) & 0xBF0E) << "bit " << bit;
    }

    context.sampleRate = 0.0;
    run(kBlock, &context);
    EXPECT_EQ(object->lastTime.sampleRate, 48000.0) << "a context without a rate takes the setup's";

    // The tempo and the rate differ from the earlier ones, so the check after the block without a
    // context can only hold if this very record was kept.
    context.tempo = 99.0;
    context.sampleRate = 44100.0;
    run(kBlock, &context);
    run(kBlock, nullptr);
    EXPECT_EQ(object->lastTime.tempo, 99.0) << "a block without a context keeps the last record";
}

TEST_F(Adapter, ServesMissingBuffersFromScratch)
{
    start();
    // All four buses: the object writes them all.
    buffers.fill(0.0f);
    run();
    for (int32 bus = 0; bus < 4; ++bus)
    {
        EXPECT_EQ(buffers.peak(bus, kBlock), RecordingEffect::kOutputValue) << bus;
        EXPECT_EQ(buffers.buses[bus].silenceFlags, 0u) << "silence flags are cleared on every bus";
    }

    // Two buses, then mono buses, then buses without channel arrays, then nothing at all.
    ProcessBuffers two(2, kBlock);
    ProcessData& twoData = two.data(kBlock);
    EXPECT_EQ(adapter->process(twoData), kResultOk);
    EXPECT_EQ(two.peak(1, kBlock), RecordingEffect::kOutputValue);

    ProcessBuffers mono(4, kBlock, 1);
    EXPECT_EQ(adapter->process(mono.data(kBlock)), kResultOk);
    EXPECT_EQ(mono.peak(3, kBlock), RecordingEffect::kOutputValue);

    ProcessBuffers empty(4, kBlock);
    for (AudioBusBuffers& bus : empty.buses)
        bus.channelBuffers32 = nullptr;
    EXPECT_EQ(adapter->process(empty.data(kBlock)), kResultOk);
    // Here the bus has its array of channels, but the second entry is null. That is a different
    // case from a missing array and has to be caught per channel.
    empty.pointers[0][1] = nullptr;
    empty.buses[0].channelBuffers32 = empty.pointers[0].data();
    EXPECT_EQ(adapter->process(empty.data(kBlock)), kResultOk);

    // No output buses, and no parameter, event or context pointers either.
    ProcessData nothing;
    nothing.numSamples = kBlock;
    nothing.numOutputs = 0;
    EXPECT_EQ(adapter->process(nothing), kResultOk);

    // No samples: parameters still arrive.
    changes.add(1, 0.75);
    run(0);
    ASSERT_EQ(object->parameterCalls.size(), 1u);
    // The object is still called, with a length of 0.
    EXPECT_EQ(object->blocks.back(), 0);
}

// 128 samples against an announced maximum of 64 reach the object as two calls of 64. An event
// belongs to the piece that contains it, with its offset counted from the start of that piece: 69
// - 64 = 5.
TEST_F(Adapter, SplitsBlocksLongerThanAnnounced)
{
    start();
    object->blocks.clear();
    buffers.fill(0.0f);
    events.noteOn(0, 60, 1.0f, kBlock + 5);
    run(2 * kBlock);
    EXPECT_EQ(object->blocks, (std::vector<VstInt32>{kBlock, kBlock}));
    ASSERT_EQ(object->midi.size(), 1u);
    EXPECT_EQ(object->midi[0].deltaFrames, 5) << "the note lands in the second piece";
    EXPECT_EQ(buffers.peak(0, 2 * kBlock), RecordingEffect::kOutputValue);
    // The very last sample of the right channel shows that the second piece was written behind the
    // first and not over it.
    EXPECT_EQ(buffers.channel(0, 1)[2 * kBlock - 1], RecordingEffect::kOutputValue);
}

// Each piece of a block longer than announced reads the time where it starts, so the clocks that
// follow the song position (the arpeggiators, synced delays) run on through the block as they
// do through blocks of the announced size; the next block starts from the host's time again.
TEST_F(Adapter, EachPieceOfALongBlockReadsTheTimeWhereItStarts)
{
    start();
    ProcessContext context{};
    context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid;
    context.sampleRate = 48000.0;
    context.tempo = 120.0;
    context.projectTimeSamples = 96000;
    context.projectTimeMusic = 4.0;
    object->times.clear();
    run(2 * kBlock, &context);
    ASSERT_EQ(object->times.size(), 2u);
    EXPECT_EQ(object->times[0].samplePos, 96000.0);
    EXPECT_EQ(object->times[0].ppqPos, 4.0);
    EXPECT_EQ(object->times[1].samplePos, 96000.0 + kBlock);
    // At 120 beats a minute and 48000 samples a second, 64 samples are 64 * 2 / 48000, or about
    // 0.00267 quarters, so the second piece starts at about 4.00267.
    EXPECT_DOUBLE_EQ(object->times[1].ppqPos, 4.0 + kBlock * 2.0 / 48000.0) << "two quarters a second";
    EXPECT_EQ(object->times[1].tempo, 120.0);
    EXPECT_EQ(object->times[1].flags, object->times[0].flags);

    // The host moves its own time on by the whole long block. The third record must show 96000 +
    // 128 = 96128, with no piece counted twice.
    context.projectTimeSamples += 2 * kBlock;
    context.projectTimeMusic += 2 * kBlock * 2.0 / 48000.0;
    run(kBlock, &context);
    ASSERT_EQ(object->times.size(), 3u);
    EXPECT_EQ(object->times[2].samplePos, 96000.0 + 2 * kBlock);
}

// The layout is fixed at four stereo outputs. Another speaker type on one bus is refused, and so
// is a shorter list, even if each of its entries is stereo.
TEST_F(Adapter, AcceptsOnlyTheRegisteredArrangement)
{
    start();
    SpeakerArrangement stereo[4] = {SpeakerArr::kStereo, SpeakerArr::kStereo, SpeakerArr::kStereo,
                                    SpeakerArr::kStereo};
    EXPECT_EQ(adapter->setBusArrangements(nullptr, 0, stereo, 4), kResultTrue);
    SpeakerArrangement mixed[4] = {SpeakerArr::kStereo, SpeakerArr::kMono, SpeakerArr::kStereo,
                                   SpeakerArr::kStereo};
    EXPECT_EQ(adapter->setBusArrangements(nullptr, 0, mixed, 4), kResultFalse);
    EXPECT_EQ(adapter->setBusArrangements(nullptr, 0, stereo, 2), kResultFalse);
    SpeakerArrangement arrangement = 0;
    EXPECT_EQ(adapter->getBusArrangement(kOutput, 2, arrangement), kResultTrue);
    EXPECT_EQ(arrangement, SpeakerArr::kStereo);
}

TEST_F(Adapter, MapsOnlyTheControllersItHas)
{
    start();
    struct Case
    {
        int32 bus;
        int16 channel;
        CtrlNumber controller;
        tresult result;
        ParamID id;
    };
    // The accepted ids follow 11150 + channel * 130 + controller: channel 1, controller 129 gives
    // 11150 + 130 + 129 = 11409. The refused cases step just outside each range: controller 130
    // and -1, channel 8 and -1, and bus 1.
    const Case cases[] = {
        {0, 1, 129, kResultTrue, 11409}, {0, 0, 0, kResultTrue, 11150},
        {0, 7, 129, kResultTrue, 12189}, {0, 2, 7, kResultTrue, 11417},
        {0, 0, 130, kResultFalse, 0},    {0, 0, ControllerNumbers::kCtrlPolyPressure, kResultFalse, 0},
        {0, 8, 0, kResultFalse, 0},      {0, -1, 0, kResultFalse, 0},
        {1, 0, 0, kResultFalse, 0},      {0, 0, -1, kResultFalse, 0},
    };
    IMidiMapping* mapping = nullptr;
    ASSERT_EQ(adapter->queryInterface(IMidiMapping::iid, reinterpret_cast<void**>(&mapping)), kResultOk);
    for (const Case& c : cases)
    {
        ParamID id = 0;
        EXPECT_EQ(mapping->getMidiControllerAssignment(c.bus, c.channel, c.controller, id), c.result)
            << c.bus << " " << c.channel << " " << c.controller;
        if (c.result == kResultTrue)
        {
            EXPECT_EQ(id, c.id);
        }
    }
    // queryInterface added a reference for the caller, which has to be given back.
    mapping->release();
}

TEST_F(Adapter, EditsAndGesturesReachTheHostOnlyForRegisteredParameters)
{
    start();
    // Outside a block, an edit by the object goes straight to the handler, and the adapter's
    // controller side takes the value too, as the last check shows.
    object->setParameterAutomated(2, 0.25f);
    object->beginEdit(4);
    object->endEdit(4);
    object->setParameterAutomated(RecordingEffect::kNumParams + 1,
                                  0.5f); // the object's own, unknown to VST 3
    object->beginEdit(RecordingEffect::kNumParams + 1);
    const std::vector<std::string> expected = {"perform 2 0.25", "begin 4", "end 4"};
    EXPECT_EQ(handler.calls, expected);
    EXPECT_DOUBLE_EQ(adapter->getParamNormalized(2), 0.25);
}

// The host knows each parameter's declared default; what the object loaded reaches it as the
// object's own changes with the first block, and no edit or restart goes with them.
TEST_F(Adapter, TheFirstBlockTellsTheHostTheValuesTheObjectLoaded)
{
    start();
    run();
    EXPECT_TRUE(handler.calls.empty());
    for (int32 index = 0; index < RecordingEffect::kNumParams; ++index)
    {
        const auto* point = outputChanges.last(static_cast<ParamID>(index));
        // A parameter whose declared default already equals the loaded value needs no message, and
        // none may be sent.
        if (RecordingEffect::freshValue(index) == 0.5f)
        {
            EXPECT_EQ(point, nullptr) << index << ": the host knows this one";
            continue;
        }
        ASSERT_NE(point, nullptr) << index;
        EXPECT_DOUBLE_EQ(point->second, 0.5) << index;
    }
    outputChanges.clear();
    run();
    EXPECT_EQ(outputChanges.getParameterCount(), 0) << "told once";
}

TEST_F(Adapter, ProgramChangesOnTheAudioThreadGoOutAsOutputChanges)
{
    start();
    // The first block reports the values the object loaded. It is run and cleared here so that
    // these do not mix with the changes caused by the program change.
    run();
    outputChanges.clear();
    const uint8 program[] = {0xC0, 32};
    events.data(program, sizeof(program));
    run();
    EXPECT_TRUE(handler.calls.empty()) << "no controller call from the audio thread";
    // A program change may alter any parameter, so every one of the object's parameters is
    // reported.
    EXPECT_EQ(outputChanges.getParameterCount(), RecordingEffect::kNumParams);
    const auto* point = outputChanges.last(6);
    ASSERT_NE(point, nullptr);
    EXPECT_DOUBLE_EQ(point->second, 0.25);

    // MIDI that automates one parameter reports just that one.
    outputChanges.clear();
    // The recording object answers controller 7 by automating its parameter 1, so exactly one
    // change is expected.
    changes.add(kFirstController + 7, 1.0);
    run();
    EXPECT_TRUE(handler.calls.empty());
    ASSERT_EQ(outputChanges.getParameterCount(), 1);
    EXPECT_EQ(outputChanges.queues[0]->getParameterId(), 1u);
    EXPECT_DOUBLE_EQ(outputChanges.queues[0]->points[0].second, 1.0);

    // The host's own automation is not echoed back.
    outputChanges.clear();
    // Both kinds of input share a block. Parameter 4 was set by the host and must stay out of the
    // output, so the single change left is the one the controller message caused.
    changes.add(4, 0.9);
    changes.add(kFirstController + 7, 0.0);
    run();
    EXPECT_EQ(outputChanges.getParameterCount(), 1);
    EXPECT_EQ(outputChanges.last(4), nullptr);
}

// The controller takes the values at once; the host is asked to read them again, and told the
// state changed, on its next idle, outside the call the change came in (which may hold a lock
// of the host's that its answer to a restart would wait for).
TEST_F(Adapter, DisplayUpdatesOnTheMainThreadRestartOnTheNextIdle)
{
    start();
    object->values.fill(0.125f);
    object->renamed = "Center";
    // Called twice before the idle: requests are gathered, and the host gets one restart and one
    // dirty notice.
    object->updateDisplay();
    object->updateDisplay();
    EXPECT_DOUBLE_EQ(adapter->getParamNormalized(9), 0.125);
    EXPECT_TRUE(handler.calls.empty());
    adapter->onIdle();
    EXPECT_EQ(handler.performCount, 0u);
    // Values and the names they choose.
    const std::vector<std::string> expected = {
        "restart " + std::to_string(kParamValuesChanged | kParamTitlesChanged), "dirty 1"};
    EXPECT_EQ(handler.calls, expected);
    ParameterInfo info{};
    ASSERT_EQ(adapter->getParameterInfo(9, info), kResultOk);
    EXPECT_EQ(narrow(info.title), "Center");
    ASSERT_EQ(adapter->getParameterInfo(RecordingEffect::kUnnamedParameter, info), kResultOk);
    // The new name does not reach the parameter without a name, which keeps its substitute title.
    EXPECT_EQ(narrow(info.title), "Part 1 Row " + std::to_string(RecordingEffect::kUnnamedParameter));
    adapter->onIdle();
    EXPECT_EQ(handler.calls, expected) << "once";
}

// The values of a state the host gives reach the controller, and the host, which reads them
// back itself, is asked for nothing: neither inside setState nor on the next idle.
TEST_F(Adapter, AStateTheHostGivesAsksTheHostForNothing)
{
    start();
    MemoryStream saved;
    ASSERT_EQ(adapter->getState(&saved), kResultOk);
    object->values.fill(0.75f);
    object->updateDisplay();
    // The idle delivers the restart that this update asked for, and the list is then cleared. Any
    // call found later can only come from setState.
    adapter->onIdle();
    handler.calls.clear();
    // getState left the stream at its end; reading has to start at the beginning again.
    saved.seek(0, IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ(adapter->setState(&saved), kResultOk);
    EXPECT_EQ(object->restores, 1);
    EXPECT_TRUE(handler.calls.empty());
    adapter->onIdle();
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_DOUBLE_EQ(adapter->getParamNormalized(9), 0.5);
}

TEST_F(Adapter, ConvertsValuesToTextWhateverTheLocale)
{
    start();
    // German text uses a decimal comma, which would show in the output if the conversion followed
    // the locale. setlocale returns null if the system lacks this locale; the test then runs in
    // the one already in force, and there is nothing to set back.
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    String128 text{};
    EXPECT_EQ(adapter->getParamStringByValue(5, 0.25, text), kResultTrue);
    EXPECT_EQ(narrow(text), "0.2500");
    ParamValue value = 0.0;
    String128 typed;
    // Leading white space is accepted, while text that holds no number is refused below.
    UString(typed, 128).fromAscii(" 0.75");
    EXPECT_EQ(adapter->getParamValueByString(5, typed, value), kResultTrue);
    EXPECT_DOUBLE_EQ(value, 0.75);
    UString(typed, 128).fromAscii("loud");
    EXPECT_EQ(adapter->getParamValueByString(5, typed, value), kResultFalse);
    EXPECT_EQ(adapter->getParamStringByValue(2010, 0.25, text), kResultFalse);
    if (previous)
        std::setlocale(LC_NUMERIC, "C");
}

TEST_F(Adapter, StateRoundTripsThroughTheStream)
{
    start();
    object->values[7] = 0.875f;
    MemoryStream stream;
    ASSERT_EQ(adapter->getState(&stream), kResultOk);

    IPtr<VST2Adapter> other(new VST2Adapter(), false);
    // From here on the static names the second adapter's object, while object still points to the
    // first.
    RecordingEffect* otherObject = RecordingEffect::last;
    ASSERT_EQ(other->initialize(&hostApplication), kResultOk);
    stream.seek(0, IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ(other->setState(&stream), kResultOk);
    EXPECT_EQ(otherObject->values, object->values);
    EXPECT_DOUBLE_EQ(other->getParamNormalized(7), 0.875) << "the controller follows the restored values";
    stream.seek(0, IBStream::kIBSeekSet, nullptr);
    // A VST 3 host hands a component's state to the controller as well. Both are one object here,
    // so the same call arrives twice and has to succeed both times.
    EXPECT_EQ(other->setState(&stream), kResultOk) << "the same state again, as the controller's";

    MemoryStream again;
    ASSERT_EQ(other->getState(&again), kResultOk);
    ASSERT_EQ(again.getSize(), stream.getSize());
    // Saving what was restored must give the same bytes, so a state does not drift when a project
    // is saved and loaded repeatedly.
    EXPECT_EQ(std::memcmp(again.getData(), stream.getData(), static_cast<size_t>(stream.getSize())), 0);
    // The fixture knows only its own adapter, so this one has to be terminated here.
    other->terminate();
}

TEST_F(Adapter, RefusesBadStreamsAndChangesNothing)
{
    start();
    MemoryStream good;
    ASSERT_EQ(adapter->getState(&good), kResultOk);
    const std::string whole(good.getData(), static_cast<size_t>(good.getSize()));
    object->values.fill(0.5f);

    // Cuts at the places that matter: nothing, four bytes, one byte less than the 12-byte header,
    // and a full header whose contents are one byte short.
    std::vector<std::string> streams = {"", "MrvS", whole.substr(0, 11), whole.substr(0, whole.size() - 1)};
    std::string wrongMagic = whole;
    wrongMagic[0] = 'X';
    std::string wrongVersion = whole;
    wrongVersion[4] = 2;
    std::string hugeLength = whole;
    // Bytes 8 to 11 hold the length with the lowest byte first, so this sets the highest byte and
    // announces far more than the stream contains.
    hugeLength[11] = 0x7F;
    std::string zeroLength = whole.substr(0, 12);
    zeroLength[8] = zeroLength[9] = zeroLength[10] = zeroLength[11] = 0;
    // The header and length stay correct here; only the contents are unreadable, so the refusal
    // has to come from reading them.
    std::string notAList = whole;
    for (size_t i = 12; i < notAList.size(); ++i)
        notAList[i] = 'x';
    streams.insert(streams.end(), {wrongMagic, wrongVersion, hugeLength, zeroLength, notAList});
    // A fixed seed makes the noise the same in every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 20; ++i)
    {
        std::string noise = whole.substr(0, 12);
        for (int k = 0; k < 200; ++k)
            noise += static_cast<char>(random());
        // Announces 200 bytes, exactly what follows, so the noise gets past the length check and
        // its contents are what is put to the test.
        noise[8] = static_cast<char>(200);
        noise[9] = noise[10] = noise[11] = 0;
        streams.push_back(noise);
    }
    for (const std::string& bytes : streams)
    {
        // The stream works on the string's own memory, so the string must outlive it. The cast is
        // needed because the constructor takes a non-const pointer.
        MemoryStream stream(const_cast<char*>(bytes.data()), static_cast<TSize>(bytes.size()));
        EXPECT_NE(adapter->setState(&stream), kResultOk) << bytes.size() << " bytes";
    }
    // A bad stream must be turned away before the object is asked to restore anything; its values
    // are then untouched.
    EXPECT_EQ(object->restores, 0);
    EXPECT_EQ(object->values[7], 0.5f);
    EXPECT_EQ(adapter->setState(nullptr), kInvalidArgument);
}

TEST_F(Adapter, ProcessesWhileTheStateIsRestored)
{
    start();
    MemoryStream saved;
    ASSERT_EQ(adapter->getState(&saved), kResultOk);
    const std::string whole(saved.getData(), static_cast<size_t>(saved.getSize()));
    std::atomic<bool> stop{false};
    std::thread audio(
        [&]
        {
            // The thread uses its own buffers and change list instead of run(), whose lists belong
            // to the fixture and are not made for two threads.
            ProcessBuffers own(4, kBlock);
            ParameterChanges noChanges;
            while (!stop.load())
            {
                ProcessData& data = own.data(kBlock);
                data.inputParameterChanges = &noChanges;
                adapter->process(data);
            }
        });
    for (int i = 0; i < 200; ++i)
    {
        MemoryStream stream(const_cast<char*>(whole.data()), static_cast<TSize>(whole.size()));
        // EXPECT rather than ASSERT: leaving the test early would destroy a thread that was not
        // joined, which ends the whole program.
        EXPECT_EQ(adapter->setState(&stream), kResultOk);
        MemoryStream out;
        EXPECT_EQ(adapter->getState(&out), kResultOk);
    }
    stop = true;
    // The thread must have ended before TearDown terminates the adapter it is calling.
    audio.join();
}

TEST(AdapterFactory, CreatesAnAudioProcessorWithItsOwnHost)
{
    FUnknown* first = VST2Adapter::createInstance(nullptr);
    FUnknown* second = VST2Adapter::createInstance(nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    IAudioProcessor* processor = nullptr;
    ASSERT_EQ(first->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&processor)), kResultOk);
    // The FUnknown that the factory returns is the adapter's IAudioProcessor side. The casts
    // further down go back through that same base and depend on it.
    EXPECT_EQ(static_cast<FUnknown*>(processor), first);
    processor->release();
    for (const TUID& iid : {IComponent::iid, IEditController::iid, IEditController2::iid, IMidiMapping::iid,
                            IPluginBase::iid, IConnectionPoint::iid, IUnitInfo::iid})
    {
        FUnknown* face = nullptr;
        EXPECT_EQ(first->queryInterface(iid, reinterpret_cast<void**>(&face)), kResultOk);
        if (face)
            face->release();
    }
    auto* a = static_cast<VST2Adapter*>(static_cast<IAudioProcessor*>(first));
    auto* b = static_cast<VST2Adapter*>(static_cast<IAudioProcessor*>(second));
    // Two instances in one process share neither host nor object, so one cannot disturb the other.
    EXPECT_NE(&a->getHost(), &b->getHost());
    EXPECT_NE(a->getPlugInObject(), b->getPlugInObject());
    // Each instance is held by the one reference createInstance returned, now that all the queried
    // interfaces were released; a and b must not be used after this.
    first->release();
    second->release();
}
