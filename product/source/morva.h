#pragma once

#include <functional>

#include "cq7engine.h"
#include "handoverring.h"
#include "hosttime.h"
#include "morvalinegraphics.h"
#include "morvaparameterrows.h"
#include "morvaparametertables.h"
#include "morvavocabulary.h"
#include "plugin.h"
#include "snapshotimage.h"
#include "vidirorovaded.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The instrument's plug-in object, one per instance: the four parts' sound arrays feed the
// engine it holds, every part value change reaches the engine through setParameter.
class Morva : public PlugIn, public VIdirorovAded
{
public:
    static constexpr VstInt32 kNumPrograms = 128;
    static constexpr int kNumScratch = 8;
    // Outputs a host aliases render aside in pieces of at most this many frames, whatever
    // block size the host announces.
    static constexpr VstInt32 kMaxScratchFrames = 4096;
    static constexpr int kNumSlots = 2;
    static constexpr int32_t kCurrentVersion = 0x10800;
    static constexpr float kLowestSampleRate = 8000.0f;

    explicit Morva(audioMasterCallback audioMaster);
    ~Morva() override;

    // Host lifecycle.
    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;
    void open() override;
    void close() override {}
    void suspend() override;
    void resume() override;
    void setSampleRate(float rate) override;
    void setBlockSize(VstInt32 n) override;
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void setProgram(VstInt32 program) override;
    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;
    bool getParameterProperties(VstInt32 index, VstParameterProperties* properties) override;
    VstInt32 beginLoadBank(VstPatchChunkInfo* info) override;
    void readBankProgram(int32_t number, ParameterHandler* program, const uint8_t* data, size_t length) override;
    void readBankPrograms(const std::vector<BankProgramBlock>& blocks) override;
    VstInt32 beginLoadProgram(VstPatchChunkInfo* info) override;
    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    VstInt32 processEvents(VstEvents* events) override;
    VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* pointer, float option) override;
    VstInt32 canDo(char* text) override;

    // Programs and parts.
    using PlugIn::getParameter;
    ParameterHandler* getCurrentProgram() const override;
    void recallDefaultBank() override;
    void initProgram(int32_t number) override;
    void randomizeProgram(int32_t number) override;
    void copyPart(int32_t part) override;
    void pastePart(int32_t part) override;
    void recallPart(int32_t part) override;
    void initPart(int32_t part) override;
    void randomizePart(int32_t part) override;
    int32_t getCurrentPart() const override;
    int64_t convertPartIndexToPlainIndex(int32_t part, int64_t tag) override;
    void convertPlainIndexToPartIndex(int32_t& part, int64_t& index, ParameterHandler*& handler) override;
    void setValueRealFromGUI(int32_t part, int64_t tag, float real) override;
    void setValueNormalizedFromGUI(int32_t part, int64_t tag, float normalized) override;
    void updateCategories() override;
    bool setProgramCategoryName(int32_t number, const char* text) override;
    bool getProgramCategoryName(int32_t number, char* text) override;
    bool setValueAsStringFromGUI(int32_t part, int64_t tag, const std::string& text) override;
    float getValueReal(int32_t part, int64_t tag) override { return PlugIn::getValueReal(part, tag); }
    void getValueDisplayForRealValue(int64_t index, float real, char* text) override;
    int64_t getControllerNumber(int64_t index) override;
    void getControllerDisplay(int64_t index, char* text) override;
    // Value texts are made clean by the printer, so there is nothing left to tidy.
    void cleanUpNumber(char* text);
    void drawShape(float* buffer, int32_t count, int32_t part, int64_t tag) override;
    int32_t getNumGlobalParameters() const override { return kNumGlobalParameters; }
    ParameterType* getParameterType(int64_t index) override;

    // The host extension's face.
    virtual bool canHostDoKomplete(const char* text) override;
    virtual AEffect* getAeffectKomplete() override { return &cEffect; }

    virtual bool loadDefaultBank();
    virtual void setHasExternalIn(bool flag) { hasExternalIn = flag; }
    virtual void setCategoryListIndexForCategoryName();
    virtual void setCategorySortIndex(int32_t number, const char* text);
    virtual void updateProgram();
    virtual void resetEffectParameterCache();
    virtual void writeEffectParameterCache(int32_t part, int32_t slot);
    virtual void writeParameterToEffectParameterCache(int32_t part, int64_t row, float normalized);
    virtual void readEffectParameterCache(int32_t part, int32_t slot);
    // The editor's setting of a value, told to the host once more as a display update when
    // it chose another effect kind: the slot's rows then took that kind's cached values and
    // names behind the host's back.
    void setFromGUITellingKind(int32_t part, int64_t tag, const std::function<void()>& set);
    virtual void drawEq(float* buffer, int32_t count, int32_t part, int64_t tag);
    virtual int64_t createAllParameters();

    // Maintenance tools: nothing in the plug-in calls them; each writes where it is told.
    virtual int64_t createParameters(const StaticParameterType* table, int64_t count, int32_t part,
                                     ParameterTypeSet* set, int64_t firstIndex);
    virtual bool printMIDIControllerNumbers(const std::string& path);
    virtual bool writeParametersToXML(const std::string& folder);
    virtual void cleanupProgram(int32_t number);
    virtual bool WriteProgAndCategory(const std::string& folder);

    // For tests and tools: the engine and the arrays it reads.
    cq7engine& getEngine() { return engine; }
    const float* getSound(int32_t part) const { return sound[part & 3]; }
    int64_t getControllerRow(int32_t channel, int32_t controller) const;
    const std::vector<std::string>& getCategories() const { return categories; }
    ParameterHandler* getEffectCache(int32_t part, int32_t slot, int32_t kind);
    // Changes from other threads the audio thread applies at most per block, and how many
    // the last block applied.
    static constexpr int32_t kEngineChangesPerBlock = 64;
    int32_t getEngineChangesInLastBlock() const { return changesInLastBlock.load(std::memory_order_relaxed); }
    // Runs the notifications a change on the audio thread left for the main thread.
    void runPendingNotifications();

    bool popEventFromEditorQueue(VstMidiEvent& event) override;

protected:
    // Sort index of a category: its place in the main list, or its characters in lower case.
    static uint64_t getCategorySortIndexForText(const char* category);

    bool forcePresetChunks = false;
    std::atomic<bool> firstEventBlock{true};
    int32_t loadedVersion = kCurrentVersion;
    ParameterTypeSet fxTypeSets[kNumFXKinds];
    ParameterHandler* fxCache[kNumParts][kNumSlots][kNumFXKinds] = {};
    std::vector<std::string> categories;
    cq7engine engine;
    MorvaLineGraphics lineGraphics{this};
    float sound[kNumParts][kNumPartParameters] = {};
    int64_t ccMap[kNumParts][128];
    bool hasExternalIn = false;
    ParameterHandler* partClipboard = nullptr;
    // The factory bank as decoded, which recalling the default bank restores: the same for
    // every instance, so it is kept once per process and only read. Either the build's image
    // of it or what the first instance decoded.
    struct KeptBank
    {
        SnapshotImage image;
        std::vector<ParameterHandler::Snapshot> decoded;
    };
    const KeptBank* defaultBank = nullptr;
    // While the default bank loads from what was kept of its decoding.
    bool restoringDefaultBank = false;
    // While the first instance decodes the default bank, whose programs it reads side by side.
    bool decodingDefaultBank = false;
    // kMaxScratchFrames at most.
    float* scratch[kNumScratch] = {};
    VstInt32 scratchCapacity = 0;

private:
    bool openCompiledSnapshots(SnapshotImage& image);
    bool restoreKeptProgram(int32_t number, ParameterHandler* program) const;

    // Indexes the other threads changed: each is in the ring at most once, while its bit is
    // set, and the audio thread applies the program's latest value when it takes it out.
    static constexpr size_t kChangeRingSize = 2048;
    static_assert(kChangeRingSize > size_t(kNumProgramParameters), "every index fits in the ring at once");
    static constexpr size_t kDirtyWords = (size_t(kNumProgramParameters) + 63) / 64;
    struct PendingMessage
    {
        int32_t time;
        uint8_t bytes[4];
    };
    struct PendingMessages
    {
        static constexpr int32_t kCapacity = 1024;
        PendingMessage slot[kCapacity];
        int32_t count = 0;
    };

    bool inHostCallback() const;
    bool onAudioThread() const;
    bool mustDefer() const;
    // Silences the four parts, through the audio thread while it may be rendering.
    void silenceParts();
    void applyPendingSilence();
    void applyToEngine(int64_t index, float normalized);
    // The part whose sounding voices must still re-read their sound, or -1.
    int32_t applyToEngineLeavingVoices(int64_t index, float normalized);
    void reloadEngine();
    void applyEngineChanges(int32_t budget);
    void queueEngineChange(int32_t index);
    void queueReload();
    void markAudioThread();
    void freeScratch();
    void fillSound(int32_t part, int64_t row, float real);
    // hostFrames: what is left of the host's block from this piece on.
    void processBlock(float** outputs, float** inputs, VstInt32 sampleFrames, VstInt32 hostFrames,
                      const HostTime* time);
    void sendToEngine(const PendingMessage& message, PendingMessages& pending, int producer);
    void retryPending(PendingMessages& pending, int producer);
    void handleEvent(VstMidiEvent& event, bool fromAudioThread);
    void randomizeRow(ParameterHandler* program, int64_t index);
    void finishProgramChange();
    // The state lock, held for what it guards; on the audio thread only when it is free.
    std::unique_lock<std::recursive_mutex> lockState();
    // The cache of the kind a slot now holds, and the plain index of the slot's Type row.
    ParameterHandler* getSelectedEffectCache(int32_t part, int32_t slot, int64_t& base);

    std::atomic<std::thread::id> audioThread{};
    std::atomic<bool> resumed{false};
    // State requests under way, from any host threads: the host goes on processing through
    // the suspend and resume each request brackets its work with.
    std::atomic<int32_t> stateRequests{0};
    std::atomic<bool> silencePending{false};
    // Producers other than the audio thread take turns; the audio thread never waits.
    std::mutex producerLock;
    HandoverRing<int32_t, kChangeRingSize> engineChanges;
    std::atomic<uint64_t> changedIndexes[kDirtyWords] = {};
    std::atomic<bool> reloadPending{false};
    std::atomic<int32_t> changesInLastBlock{0};
    HandoverRing<VstMidiEvent> mainMidiRing;
    std::atomic<bool> displayPending{false};
    std::atomic<bool> recallCopyPending{false};
    std::atomic<bool> categoryIndexPending{false};
    // The host's time of the block being rendered, moved on by each piece.
    HostTime timeCopy{};
    PendingMessages pendingAudio;
    PendingMessages pendingMain;
};
