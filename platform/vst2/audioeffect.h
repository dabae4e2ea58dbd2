#pragma once

// Base of a VST 2.4 effect: owns the AEffect record the host sees and turns the host's C
// calls into virtual calls. Every value the host passes is checked here, once, so the
// virtuals only ever see indexes in range, non-null buffers and finite values.

#include "aeffect.h"

#include <atomic>
#include <cmath>

class AEffEditor;

class AudioEffect
{
public:
    AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
    virtual ~AudioEffect(); // deletes the editor

    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // Base opcodes 0-24. effClose only calls close(); the C entry deletes the object, so a
    // C++ caller that calls dispatcher(effClose) directly still owns it.
    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}

    virtual void setSampleRate(float newSampleRate) { sampleRate = newSampleRate; }
    virtual void setBlockSize(VstInt32 newBlockSize) { blockSize = newBlockSize; }

    virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) = 0;
    virtual void processDoubleReplacing(double** /*inputs*/, double** /*outputs*/, VstInt32 /*sampleFrames*/)
    {
    }

    virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}
    virtual float getParameter(VstInt32 /*index*/) { return 0.f; }
    virtual void setParameterAutomated(VstInt32 index, float value); // set, then tell the host

    virtual VstInt32 getProgram() { return curProgram; }
    virtual void setProgram(VstInt32 program) { curProgram = program; }
    virtual void setProgramName(char* /*name*/) {}
    virtual void getProgramName(char* name) { clearText(name); }

    virtual void getParameterLabel(VstInt32 /*index*/, char* label) { clearText(label); }
    virtual void getParameterDisplay(VstInt32 /*index*/, char* text) { clearText(text); }
    virtual void getParameterName(VstInt32 /*index*/, char* text) { clearText(text); }

    // Answers the chunk's size and points *data at it (memory the effect keeps).
    virtual VstInt32 getChunk(void** /*data*/, bool /*isPreset*/ = false) { return 0; }
    virtual VstInt32 setChunk(void* /*data*/, VstInt32 /*byteSize*/, bool /*isPreset*/ = false) { return 0; }

    // Host queries; each answers a neutral value when there is no host.
    virtual VstInt32 getMasterVersion();
    virtual VstInt32 getCurrentUniqueId();
    virtual void masterIdle();

    void setUniqueID(VstInt32 iD) { cEffect.uniqueID = iD; }
    void setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }
    void setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }
    void setInitialDelay(VstInt32 delay) { cEffect.initialDelay = delay; }
    void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    void canDoubleReplacing(bool state = true) { setFlag(effFlagsCanDoubleReplacing, state); }
    void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }

    // Takes ownership of the new editor; a previous one is the caller's to delete.
    void setEditor(AEffEditor* newEditor)
    {
        editor = newEditor;
        setFlag(effFlagsHasEditor, newEditor != nullptr);
    }
    AEffEditor* getEditor() { return editor; }
    AEffect* getAeffect() { return &cEffect; }
    float getSampleRate() { return sampleRate; }
    VstInt32 getBlockSize() { return blockSize; }

    // The C functions stored in cEffect. None lets an exception out, and each tolerates a
    // null record or object.
    static VstIntPtr dispatchEffectClass(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                         void* ptr, float opt) noexcept;
    static float getParameterClass(AEffect* e, VstInt32 index) noexcept;
    static void setParameterClass(AEffect* e, VstInt32 index, float value) noexcept;
    static void processClass(AEffect* e, float** inputs, float** outputs, VstInt32 sampleFrames) noexcept;
    static void processClassReplacing(AEffect* e, float** inputs, float** outputs,
                                      VstInt32 sampleFrames) noexcept;
    static void processClassDoubleReplacing(AEffect* e, double** inputs, double** outputs,
                                            VstInt32 sampleFrames) noexcept;

protected:
    void setFlag(VstInt32 flag, bool state)
    {
        if (state)
        {
            cEffect.flags |= flag;
        }
        else
        {
            cEffect.flags &= ~flag;
        }
    }
    bool isParameterIndex(VstInt32 index) const { return index >= 0 && index < numParams; }
    static bool fitsInt32(VstIntPtr value) { return value >= INT32_MIN && value <= INT32_MAX; }
    static bool isUsableSampleRate(float rate) { return std::isfinite(rate) && rate > 0.f; }
    static bool isUsableBlockSize(VstIntPtr size) { return size > 0 && size <= INT32_MAX; }
    static void clearText(char* text)
    {
        if (text)
        {
            *text = 0;
        }
    }

    audioMasterCallback audioMaster = nullptr;
    AEffEditor* editor = nullptr;
    float sampleRate = 44100.f;
    VstInt32 blockSize = 1024;
    VstInt32 numPrograms = 0;
    VstInt32 numParams = 0;
    // A MIDI program change on the audio thread writes it while the editor reads it.
    std::atomic<VstInt32> curProgram{0};
    AEffect cEffect;
};
