#pragma once

#include "iroutingobject.h"
#include "smidimsg.h"

#include <cstdint>
#include <vector>

// A hosted plug-in as the routing graph and the host's list see it, whatever its format.
class IPlugin : public IRoutingObject
{
public:
    static constexpr long kMidiChannels = 16;
    enum EState
    {
        kConstructed = 0,
        kLoaded = 1,
        kInitialized = 2
    };

    ~IPlugin() override = default;

    virtual void ProcessEvents(const std::vector<SMidiMsg>& messages) = 0;
    // Raw messages, 16 bytes each with the MIDI bytes first, and their frame offsets, 8 bytes
    // each with the offset in the low 32 bits (none: all at frame 0).
    virtual void ProcessEvents(long /*count*/, const unsigned long* /*messages*/,
                               const unsigned long* /*offsets*/ = nullptr)
    {
    }
    // Renders from and into the caller's channels, picked by the maps; false when it did not.
    virtual bool Process(float** channels, long frames, long inputMapLength, const long* inputMap,
                         long outputMapLength, const long* outputMap) = 0;
    // Renders in place into this node's own buffers and answers them.
    virtual float** Process(long frames, long& outputCount) = 0;
    virtual const char* GetName() = 0;
    virtual bool Initialize(long blockSize, float sampleRate) = 0;
    virtual int GetState() const = 0;
    virtual long GetNumParameters() const = 0;
    virtual void SetParameter(long index, float value) = 0;
    virtual float GetParameter(long index) = 0;
    virtual const char* GetParameterDisplay(long index) = 0;
    virtual const char* GetParameterName(long index) = 0;
    virtual const char* GetParameterLabel(long index) = 0;
    virtual long GetNumPrograms() const = 0;
    virtual long GetProgram() = 0;
    virtual void SetProgram(long index) = 0;
    virtual const char* GetProgramNameByIndex(long index) = 0;
    virtual long GetNumMidiPrograms() = 0;
    virtual long GetNumMidiCategories() = 0;
    virtual const char* GetMidiCategory(long index) = 0;
    virtual const char* GetMidiProgram(long index) = 0;
    virtual intptr_t VendorSpecific(bool& handled, long index, intptr_t value, void* ptr, float opt) = 0;
    // The plug-in's state as bytes, valid until the next call; null with size 0 when none.
    virtual const void* GetState(long& size) = 0;
    virtual bool SetState(const void* data, long size) = 0;
    // The state after one version byte 0.
    virtual bool StateToFile(const char* path);
    virtual bool FileToState(const char* path);
    virtual int GetInterfaceType() const { return interfaceType; }
    virtual bool OpenEditor(void* window, bool& resizable, long& titleHeight, long& x, long& y, long& width,
                            long& height) = 0;
    virtual void CloseEditor() = 0;
    virtual void Idle() = 0;
    virtual bool HasEditor() const = 0;
    virtual bool GetChannels(long& inputs, long& outputs) const = 0;
    virtual long GetBridgeHostIndex() const { return -1; }
    virtual bool SaveToFile(const char* /*path*/) { return false; }
    virtual bool LoadFromFile(const char* /*path*/) { return false; }
    virtual bool IsInstrument() const { return instrument; }
    virtual bool RouteMidiToPlugin(long sourceChannel, long targetChannel, bool on);
    virtual void SetMasterIndex(long index) { masterIndex = index; }

    long GetMasterIndex() const { return masterIndex; }
    bool IsMidiRoutedToPlugin(long sourceChannel, long targetChannel) const;

protected:
    int interfaceType = 0;
    bool instrument = false;
    long masterIndex = 0;

private:
    bool midiRouting[kMidiChannels][kMidiChannels] = {};
};
