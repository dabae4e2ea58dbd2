// A host's MIDI stream and transport, in short blocks: whatever the messages, their
// offsets and the time info, the instrument renders finite samples and stays whole.
//
// The input is a list of five-byte records. A record whose first byte is below 0xF0 adds
// an event (status, two data bytes, then the offset as a signed byte, so offsets past
// the block and before it come too); bit 0 of a first byte from 0xF0 on adds a system
// exclusive event, which the instrument must skip; any other first byte from 0xF0 on
// ends the block: the events go in, then processReplacing renders 1 to 128 frames
// (second byte), with the tempo and the transport flags (third and fourth bytes) and the
// song position (fifth byte) in the host's time info. What is left renders one last block.
//
// Built with MORVA_WRITE_SEEDS it instead writes the seed corpus: a few notes with a
// controller sweep and a pitch bend, program changes, and an arpeggiated chord.

#include "morvainstance.h"
#include "pluginidentity.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr size_t kRecord = 5;
constexpr size_t kMaxEvents = 256;

struct Block
{
    std::vector<VstMidiEvent> midi;
    std::vector<VstMidiSysexEvent> sysex;
};

void render(Block& block, VstInt32 frames)
{
    std::vector<char> storage(sizeof(VstEvents) + (block.midi.size() + block.sysex.size()) * sizeof(VstEvent*));
    auto* events = reinterpret_cast<VstEvents*>(storage.data());
    events->numEvents = static_cast<VstInt32>(block.midi.size() + block.sysex.size());
    // As hosts do, the list runs past the two entries the struct declares.
    VstEvent** list = events->events;
    size_t n = 0;
    for (VstMidiEvent& event : block.midi)
        list[n++] = reinterpret_cast<VstEvent*>(&event);
    for (VstMidiSysexEvent& event : block.sysex)
        list[n++] = reinterpret_cast<VstEvent*>(&event);
    dispatch(effProcessEvents, 0, 0, events);

    static std::vector<float> samples(static_cast<size_t>(kPlugInNumOutputs) * kFuzzBlockSize);
    float* outputs[kPlugInNumOutputs];
    for (int channel = 0; channel < kPlugInNumOutputs; ++channel)
        outputs[channel] = samples.data() + static_cast<size_t>(channel) * kFuzzBlockSize;
    AEffect* effect = morvaEffect();
    effect->processReplacing(effect, nullptr, outputs, frames);
    for (size_t k = 0; k < static_cast<size_t>(kPlugInNumOutputs) * kFuzzBlockSize; ++k)
        check(std::isfinite(samples[k]));
    block.midi.clear();
    block.sysex.clear();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    morvaEffect();
    Block block;
    // The copy the system exclusive events point into, so reading past it is caught.
    std::vector<char> dumps(data, data + size);
    VstTimeInfo& time = *hostTime();
    for (size_t at = 0; at + kRecord <= size; at += kRecord)
    {
        const uint8_t* record = data + at;
        if (record[0] < 0xF0)
        {
            if (block.midi.size() == kMaxEvents)
                continue;
            VstMidiEvent event{};
            event.type = kVstMidiType;
            event.byteSize = sizeof event;
            event.deltaFrames = static_cast<int8_t>(record[4]);
            event.midiData[0] = static_cast<char>(record[1]);
            event.midiData[1] = static_cast<char>(record[2]);
            event.midiData[2] = static_cast<char>(record[3]);
            event.midiData[3] = static_cast<char>(record[0]);
            block.midi.push_back(event);
        }
        else if (record[0] & 1)
        {
            if (block.sysex.size() == kMaxEvents)
                continue;
            VstMidiSysexEvent event{};
            event.type = kVstSysExType;
            event.byteSize = sizeof event;
            event.deltaFrames = record[1];
            event.dumpBytes = static_cast<VstInt32>(size - at);
            event.sysexDump = dumps.data() + at;
            block.sysex.push_back(event);
        }
        else
        {
            time.tempo = 20.0 + record[2] * 2.0;
            time.flags = record[3] * 0x101;
            time.ppqPos = record[4] / 4.0;
            time.samplePos += record[1] + 1;
            render(block, 1 + record[1] % kFuzzBlockSize);
        }
    }
    render(block, 1 + static_cast<VstInt32>(size % kFuzzBlockSize));

    // The next input starts from silence and the first program.
    for (int part = 0; part < kNumParts; ++part)
        morva().getEngine().chpanic(part);
    if (morva().getProgram() != 0)
        dispatch(effSetProgram, 0, 0);
    checkMorva();
    return 0;
}

#ifdef MORVA_WRITE_SEEDS
#include <string>

namespace
{
void add(std::vector<uint8_t>& bytes, std::initializer_list<uint8_t> record)
{
    bytes.insert(bytes.end(), record);
}

void block(std::vector<uint8_t>& bytes, uint8_t frames)
{
    // Flags 0x606: playing, with a tempo and a song position.
    add(bytes, {0xF0, frames, 50, 6, 0});
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string folder = argv[1];
    std::vector<uint8_t> notes;
    add(notes, {0, 0x90, 60, 100, 0});
    add(notes, {0, 0x90, 64, 90, 10});
    block(notes, 127);
    for (uint8_t value = 0; value < 128; value += 16)
    {
        add(notes, {0, 0xB0, 74, value, 3});
        add(notes, {0, 0xE0, 0, value, 5});
        block(notes, 63);
    }
    add(notes, {0, 0x80, 60, 0, 0});
    add(notes, {0, 0x80, 64, 0, 1});
    block(notes, 127);

    std::vector<uint8_t> programs;
    for (uint8_t number : {1, 7, 0})
    {
        add(programs, {0, 0xC0, number, 0, 0});
        add(programs, {0, 0x91, 48, 127, 2});
        block(programs, 31);
        add(programs, {0xF1, 0, 0, 0, 0});
        add(programs, {0, 0x81, 48, 0, 0});
        block(programs, 31);
    }

    std::vector<uint8_t> arpeggio;
    // The arpeggiator of part 0 on, then a chord held through several blocks.
    add(arpeggio, {0, 0xB0, 14, 127, 0});
    for (uint8_t note : {48, 52, 55, 60})
        add(arpeggio, {0, 0x90, note, 110, 0});
    for (int n = 0; n < 8; ++n)
        block(arpeggio, 127);
    for (uint8_t note : {48, 52, 55, 60})
        add(arpeggio, {0, 0x80, note, 0, 0});
    block(arpeggio, 127);

    const bool ok = saveFile(folder + "/notes", notes) && saveFile(folder + "/programs", programs) &&
                    saveFile(folder + "/arpeggio", arpeggio);
    return ok ? 0 : 1;
}
#endif
