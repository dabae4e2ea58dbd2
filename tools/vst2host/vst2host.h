#pragma once

#include "aeffectx.h"

#include <string>
#include <vector>

// A minimal VST 2.4 host: loads a plug-in module from disk through its real entry, records
// every call the plug-in makes back to it, and drives the plug-in through its dispatcher.
class Vst2Host
{
public:
    struct Call
    {
        VstInt32 opcode;
        VstInt32 index;
        VstIntPtr value;
        float opt;
    };

    Vst2Host();
    ~Vst2Host();
    Vst2Host(const Vst2Host&) = delete;
    Vst2Host& operator=(const Vst2Host&) = delete;

    // Loads the module and creates one instance; false with a reason in getError().
    bool load(const std::string& path);
    // Closes the instance (effClose) and unloads the module.
    void unload();

    AEffect* getEffect() const { return effect; }
    const std::string& getError() const { return error; }
    const std::vector<Call>& getCalls() const { return calls; }
    bool hasEntry(const char* name) const;

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f);
    std::string getString(VstInt32 opcode, VstInt32 index = 0, size_t size = 256);
    VstInt32 canDo(const char* text);

    // Starts the instance (open, rate, block size, resume), as hosts do before processing.
    void start(float sampleRate, VstInt32 blockSize);
    void stop();
    // A MIDI event as hosts send it, at a frame within the next block.
    static VstMidiEvent midiEvent(unsigned char status, unsigned char data1, unsigned char data2,
                                  VstInt32 deltaFrames = 0);
    // Sends MIDI events and renders one block into per-output buffers.
    void sendMidi(const std::vector<VstMidiEvent>& events);
    std::vector<std::vector<float>> process(VstInt32 sampleFrames);

    VstTimeInfo timeInfo{};

private:
    static VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt);
    VstIntPtr answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    void* module = nullptr;
    AEffect* effect = nullptr;
    std::string error;
    std::vector<Call> calls;
};
