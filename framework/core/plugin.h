#pragma once

#include "aeffectx.h"
#include "audioeffectx.h"
#include "bank.h"
#include "broadcaster.h"
#include "clipboard.h"
#include "folderscanthread.h"
#include "handoverring.h"
#include "parameterhandler.h"
#include "parametertypeset.h"
#include "xmlparameterreader.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class PlugIn;

// The product makes its editor through this; null means the instrument has no editor.
AEffEditor* createEditor(PlugIn* plugIn);

// An entry of the parameter hand-over ring.
struct ParameterRingEntry
{
    int32_t index;
    float value;
};

// The framework's plug-in base: one object per instance, owning the bank, the internal and
// preference handlers, the preset library and the editor.
class PlugIn : public AudioEffectX, public XMLParameterReader, public Listener
{
public:
    PlugIn(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
    ~PlugIn() override;

    // The host-facing operations.
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    VstInt32 processEvents(VstEvents* events) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(char* text) override;

    // The parameter-definition document.
    virtual void readXML();
    virtual ezxml* openXML(const std::string& name);
    virtual bool getPlugInPath(std::string& folder);

    virtual void SetCarbonMode(bool flag) { carbonMode = flag; }
    virtual Bank* getBank() { return bank; }
    virtual FolderScanThread* getFolderScanThread() { return folderScanThread; }
    virtual void readPreferences() {}
    virtual void writePreferences() {}

    ParameterHandler* getInternalHandler() { return internalHandler; }
    ParameterHandler* getPreferencesHandler() { return preferencesHandler; }
    static int64_t getInstanceCount() { return mInstanceCounter.load(); }

protected:
    Bank* bank = nullptr;
    ParameterHandler* recallCopy = nullptr;
    ParameterHandler* preferencesHandler = nullptr;
    ParameterTypeSet internalTypeSet;
    ParameterHandler* internalHandler = nullptr;
    std::vector<std::string> dragPaths;
    std::vector<char> chunkBuffer;
    std::string initialPath;
    Clipboard clipboard{false};
    FolderScanThread* folderScanThread = nullptr;
    HandoverRing<VstMidiEvent> midiRing;
    HandoverRing<ParameterRingEntry> parameterRing;
    bool resumeSilences = true;
    bool carbonMode = false;

    static std::atomic<int64_t> mInstanceCounter;

private:
    bool counted = false;

    void addLibraryRoots();
    void addCodecs();
    void release();
};
