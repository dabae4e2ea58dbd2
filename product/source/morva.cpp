// Construction, lifecycle, the parameter and program roads into the engine, chunks, the
// default bank and the program and part operations of the instrument.

#include "morva.h"

#include "aeffeditor.h"
#include "bundleresources.h"
#include "internalparameters.h"
#include "parameterconversion.h"
#include "programfactory.h"
#include "randomsource.h"
#include "vstpluginmain.h"
#include "vstpresetfiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace
{
constexpr int64_t kIndexPartSelect = kMultiOffset + kMultiPartSelect;
constexpr int64_t kIndexVoices = kMultiOffset + kMultiNumberOfVoices;
constexpr int64_t kIndexOldVoices = 2011;
constexpr int64_t kIndexPart2Active = kNumPartParameters + kRowPartActive;
constexpr int32_t kLastOldVersion = 0x200;

bool isPartIndex(int64_t index)
{
    return index >= 0 && index < kMultiOffset;
}

bool isMultiIndex(int64_t index)
{
    return index >= kMultiOffset && index < kNumProgramParameters;
}
} // namespace

Morva::Morva(audioMasterCallback audioMaster)
    : PlugIn(audioMaster, kNumPrograms, 0), VIdirorovAded(audioMaster)
{
    for (auto& channel : ccMap)
        for (int64_t& row : channel)
            row = -1;
    if (!audioMaster)
        return;
    try
    {
        forcePresetChunks = false;
        programsAreChunks(true);
        createAllParameters();
        readPreferences();
        numPrograms = kNumPrograms;
        cEffect.numPrograms = kNumPrograms;
        numParams = VstInt32(kNumProgramParameters);
        cEffect.numParams = numParams;

        for (int32_t part = 0; part < kNumParts; ++part)
            for (int64_t row = 0; row < kNumPartParameters; ++row)
            {
                const int64_t controller = kProgramPartParameter[row].controllerNumber;
                if (controller > 0 && controller < 128)
                    ccMap[part][controller] = row;
            }

        // The engine reads the arrays as soon as it is given them: fill them first.
        if (ParameterHandler* program = getCurrentProgram())
            for (int64_t index = 0; index < kMultiOffset; ++index)
                fillSound(int32_t(index / kNumPartParameters), index % kNumPartParameters,
                          program->getValueReal(index));
        for (int32_t part = 0; part < kNumParts; ++part)
            engine.setsound(part, sound[part]);

        recallCopy.reset(createProgram());
        partClipboard = createProgram();
        hasExternalIn = (cEffect.flags & effFlagsIsSynth) == 0;
    }
    catch (...)
    {
        freeScratch();
        delete partClipboard;
        for (auto& part : fxCache)
            for (auto& slot : part)
                for (ParameterHandler*& cache : slot)
                    delete cache;
        throw;
    }
}

Morva::~Morva()
{
    freeScratch();
    if (cEffect.numParams > 0)
        writePreferences();
    chunkBuffers.clear();
    delete partClipboard;
    partClipboard = nullptr;
    for (auto& part : fxCache)
        for (auto& slot : part)
            for (ParameterHandler*& cache : slot)
            {
                delete cache;
                cache = nullptr;
            }
}

void Morva::freeScratch()
{
    for (float*& buffer : scratch)
    {
        delete[] buffer;
        buffer = nullptr;
    }
    scratchCapacity = 0;
}

// Lifecycle.

void Morva::open()
{
    loadDefaultBank();
    // Hosts that alias outputs before announcing a block size still get a place to render.
    if (scratchCapacity < blockSize)
        setBlockSize(blockSize);
}

// A state request suspends and resumes the object around its work while the host goes on
// processing: then the audio thread keeps rendering and the hand-over stays as it is.
void Morva::suspend()
{
    if (stateRequests.load(std::memory_order_acquire) > 0)
        return;
    resumed.store(false);
    audioThread.store(std::thread::id());
    // Processing has stopped: what waited for the audio thread can be applied here.
    applyEngineChanges(int32_t(kNumProgramParameters));
    applyPendingSilence();
    runPendingNotifications();
}

void Morva::resume()
{
    if (stateRequests.load(std::memory_order_acquire) > 0)
    {
        if (resumeSilences())
            silenceParts();
        AudioEffectX::resume();
        return;
    }
    applyEngineChanges(int32_t(kNumProgramParameters));
    applyPendingSilence();
    if (resumeSilences())
        silenceParts();
    AudioEffectX::resume();
    resumed.store(true);
}

// Below the lowest rate the filters and effects are not designed for, the last supported
// rate stays: its output is finite, an unusable rate's need not be.
void Morva::setSampleRate(float rate)
{
    if (std::isfinite(rate) && rate >= kLowestSampleRate)
        engine.setRate(rate);
}

void Morva::setBlockSize(VstInt32 n)
{
    // Longer blocks render in pieces (processReplacing), so no block size, however absurd,
    // costs more than the bound.
    n = std::min(n, kMaxScratchFrames);
    if (n <= scratchCapacity)
        return;
    freeScratch();
    for (float*& buffer : scratch)
        buffer = new float[size_t(n)]();
    scratchCapacity = n;
}

// Indexes.

int32_t Morva::getCurrentPart() const
{
    ParameterHandler* program = getCurrentProgram();
    const long part = program ? program->getValueAsLong(kIndexPartSelect) : 0;
    return part >= 0 && part < kNumParts ? int32_t(part) : 0;
}

ParameterHandler* Morva::getCurrentProgram() const
{
    return bank ? bank->getPartProgram(0) : nullptr;
}

int64_t Morva::convertPartIndexToPlainIndex(int32_t part, int64_t tag)
{
    if (part == -1)
        part = getCurrentPart();
    if (uint64_t(tag) < uint64_t(kNumPartParameters))
        return tag + int64_t(part) * kNumPartParameters;
    return tag;
}

void Morva::convertPlainIndexToPartIndex(int32_t& part, int64_t& index, ParameterHandler*& handler)
{
    if (index <= kMultiOffset - 1 && index >= 0)
    {
        handler = bank ? bank->getParameterHandler(part, index) : nullptr;
        if (!handler)
            PlugIn::convertPlainIndexToPartIndex(part, index, handler);
        part = int32_t(index / kNumPartParameters);
        index %= kNumPartParameters;
        return;
    }
    PlugIn::convertPlainIndexToPartIndex(part, index, handler);
}

ParameterType* Morva::getParameterType(int64_t index)
{
    int32_t part = 0;
    int64_t row = index;
    ParameterHandler* handler = nullptr;
    convertPlainIndexToPartIndex(part, row, handler);
    if (isPartIndex(index))
    {
        const int32_t slot = effectSlotOf(row);
        const int64_t base = slot >= 0 && row - effectTypeRow(slot) >= kFxSpeed ? effectTypeRow(slot) : -1;
        if (base >= 0 && handler)
        {
            const long kind = handler->getValueAsLong(index - row + base);
            if (kind >= 0 && kind < kNumFXKinds)
                if (ParameterType* type = fxTypeSets[kind].getParameterType(row - base))
                    return type;
        }
    }
    if (!handler)
        return nullptr;
    return handler->getParameterTypeAt(index);
}

// The parameter road.

void Morva::fillSound(int32_t part, int64_t row, float real)
{
    // The instrument has no external input: its input rows never reach the engine.
    const bool input = row == kRowInputLeft || row == kRowInputRight;
    sound[part][row] = input && !hasExternalIn ? 0.0f : real * 0.0078125f;
}

void Morva::applyToEngine(int64_t index, float normalized)
{
    const int32_t part = applyToEngineLeavingVoices(index, normalized);
    if (part >= 0)
        engine.refreshVoices(part);
}

int32_t Morva::applyToEngineLeavingVoices(int64_t index, float normalized)
{
    if (isPartIndex(index))
    {
        const auto part = int32_t(index / kNumPartParameters);
        const int64_t row = index % kNumPartParameters;
        fillSound(part, row, convertNormalToRealValue(index, normalized));
        return engine.updateRow(part, int(row), sound[part][row]) ? part : -1;
    }
    if (isMultiIndex(index))
        engine.update(4, int(index - kMultiOffset), normalized);
    return -1;
}

void Morva::setParameter(VstInt32 index, float value)
{
    if (index < 0 || !std::isfinite(value))
        return;
    int32_t part = 0;
    int64_t row = index;
    ParameterHandler* handler = nullptr;
    convertPlainIndexToPartIndex(part, row, handler);
    PlugIn::setParameter(index, value);
    if (index < kNumProgramParameters)
    {
        if (mustDefer())
            queueEngineChange(index);
        else
            applyToEngine(index, value);
    }
    if (!isPartIndex(index))
        return;
    if (row == kRowFX1Type || row == kRowFX2Type)
        readEffectParameterCache(part, row == kRowFX2Type ? 1 : 0);
    else if (const int32_t slot = effectSlotOf(row); slot >= 0 && row - effectTypeRow(slot) >= kFxMix)
        writeParameterToEffectParameterCache(part, row, value);
}

float Morva::getParameter(VstInt32 index)
{
    return PlugIn::getParameter(index);
}

// Programs.

void Morva::reloadEngine()
{
    ParameterHandler* program = getCurrentProgram();
    if (!program)
        return;
    for (int64_t index = 0; index < kMultiOffset; ++index)
        fillSound(int32_t(index / kNumPartParameters), index % kNumPartParameters,
                  program->getValueReal(index));
    applyToEngine(kIndexPart2Active, program->getValueNormalized(kIndexPart2Active));
    for (int64_t index = kMultiOffset; index < kNumProgramParameters; ++index)
        applyToEngine(index, program->getValueNormalized(index));
    for (int32_t part = 0; part < kNumParts; ++part)
        engine.setsound(part, sound[part]);
}

void Morva::updateProgram()
{
    if (mustDefer())
        queueReload();
    else
        reloadEngine();
    // The editor hears of the values the engine was just given.
    if (editor)
    {
        editor->setParameter(VstInt32(kIndexPart2Active), getParameter(VstInt32(kIndexPart2Active)));
        for (int64_t index = kMultiOffset; index < kNumProgramParameters; ++index)
            editor->setParameter(VstInt32(index), getParameter(VstInt32(index)));
    }
    resetEffectParameterCache();
    for (int32_t part = 0; part < kNumParts; ++part)
    {
        // The on-screen controls of each part hear of the new program, as from a host.
        VstMidiEvent programChange{};
        programChange.type = kVstMidiType;
        programChange.byteSize = sizeof programChange;
        programChange.midiData[0] = char(0xC0 | part);
        programChange.midiData[1] = char(curProgram & 0x7F);
        sendMIDIEventToEditorControls(programChange);
        writeEffectParameterCache(part, 0);
        writeEffectParameterCache(part, 1);
    }
}

void Morva::setProgram(VstInt32 program)
{
    if (program < 0 || program >= numPrograms || !bank)
        return;
    bank->setProgram(0, program);
    curProgram = program;
    updateProgram();
    // The category list belongs to the main thread, which may be rebuilding it.
    if (inHostCallback())
        categoryIndexPending.store(true, std::memory_order_release);
    else
        setCategoryListIndexForCategoryName();
    finishProgramChange();
}

void Morva::finishProgramChange()
{
    // Inside an audio callback the copy and the host's refresh wait for the main thread:
    // copying a program's texts may allocate, and hosts expect the refresh on their own thread.
    if (inHostCallback())
    {
        recallCopyPending.store(true, std::memory_order_release);
        displayPending.store(true, std::memory_order_release);
        return;
    }
    // A state request holds the copy; the audio thread never waits for it.
    const std::unique_lock<std::recursive_mutex> lock = lockState();
    if (!lock.owns_lock())
    {
        recallCopyPending.store(true, std::memory_order_release);
        displayPending.store(true, std::memory_order_release);
        return;
    }
    recallCopyPending.store(false);
    displayPending.store(false);
    if (recallCopy)
        if (ParameterHandler* current = getCurrentProgram())
            *recallCopy = *current;
    updateDisplay();
}

std::unique_lock<std::recursive_mutex> Morva::lockState()
{
    if (onAudioThread())
        return std::unique_lock<std::recursive_mutex>(stateLock, std::try_to_lock);
    return std::unique_lock<std::recursive_mutex>(stateLock);
}

void Morva::runPendingNotifications()
{
    if (inHostCallback())
        return;
    if (!onAudioThread())
    {
        std::lock_guard<std::mutex> lock(producerLock);
        retryPending(pendingMain, 1);
    }
    // Host threads come here side by side (an autosave beside the window): one at a time.
    const std::unique_lock<std::recursive_mutex> lock = lockState();
    if (!lock.owns_lock())
        return;
    if (categoryIndexPending.exchange(false, std::memory_order_acq_rel))
        setCategoryListIndexForCategoryName();
    if (recallCopyPending.exchange(false, std::memory_order_acq_rel) && recallCopy)
        if (ParameterHandler* current = getCurrentProgram())
            *recallCopy = *current;
    if (displayPending.exchange(false, std::memory_order_acq_rel))
        updateDisplay();
}

// Chunks.

VstInt32 Morva::getChunk(void** data, bool isPreset)
{
    return PlugIn::getChunk(data, isPreset || forcePresetChunks);
}

VstInt32 Morva::beginLoadBank(VstPatchChunkInfo* info)
{
    std::lock_guard<std::recursive_mutex> lock(stateLock);
    loadedVersion = info ? info->pluginVersion : kCurrentVersion;
    return 1;
}

VstInt32 Morva::beginLoadProgram(VstPatchChunkInfo* info)
{
    std::lock_guard<std::recursive_mutex> lock(stateLock);
    loadedVersion = info ? info->pluginVersion : kCurrentVersion;
    return 1;
}

VstInt32 Morva::setChunk(void* data, VstInt32 byteSize, bool isPreset)
{
    // The whole load, the version hand-off and the categories with it, is one request.
    std::lock_guard<std::recursive_mutex> lock(stateLock);
    isPreset = isPreset || forcePresetChunks;
    const int32_t version = loadedVersion;
    loadedVersion = kCurrentVersion;
    if (PlugIn::setChunk(data, byteSize, isPreset) == 0)
        return 0;
    std::vector<int32_t> loaded;
    if (isPreset)
        loaded.push_back(curProgram);
    else
        for (VstInt32 n = 0; n < numPrograms; ++n)
            loaded.push_back(n);
    if (version <= kLastOldVersion)
    {
        // The data predates the per-program voice count: the old global one holds.
        const float voices = getParameter(VstInt32(kIndexOldVoices));
        for (int32_t n : loaded)
            if (ParameterHandler* program = getProgramWithNumber(n))
                program->setValueNormalized(kIndexVoices, voices);
        // The engine, the recall copy and the editor must see the copied count too.
        setProgram(curProgram);
    }
    for (int32_t n : loaded)
        setCategorySortIndex(n, nullptr);
    if (!isPreset)
        updateCategories();
    return 1;
}

// The default bank.

bool Morva::loadDefaultBank()
{
    // Read where it is compiled in, without copying the megabyte first.
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!findBundleResource("default.fxb", data, size))
        return false;
    // Every instance decodes the same bank into the same fresh programs: what the load
    // leaves was kept at build time, or else by the first instance to get here. Instances
    // take every step of the load, but restore each program from what was kept instead of
    // decoding its block; the steps after the decoding only set again what the kept programs
    // already hold.
    static KeptBank kept;
    static std::once_flag once;
    struct Arm
    {
        bool& flag;
        explicit Arm(bool& flag) : flag(flag) { flag = true; }
        ~Arm() { flag = false; }
    };
    bool first = false;
    std::call_once(once,
                   [&]
                   {
                       if (openCompiledSnapshots(kept.image))
                           return;
                       first = true;
                       {
                           Arm arm(decodingDefaultBank);
                           loadBuffer(this, false, data, size, nullptr);
                       }
                       kept.decoded.reserve(kNumPrograms);
                       for (VstInt32 n = 0; n < kNumPrograms; ++n)
                           if (ParameterHandler* program = getProgramWithNumber(n))
                               kept.decoded.push_back(program->takeSnapshot());
                   });
    defaultBank = &kept;
    if (!first)
    {
        Arm arm(restoringDefaultBank);
        loadBuffer(this, false, data, size, nullptr);
    }
    return true;
}

// What the build kept of the default bank, if it is one snapshot a program.
bool Morva::openCompiledSnapshots(SnapshotImage& image)
{
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    if (findBundleResource("default.snapshots", bytes, size) && image.open(bytes, size) &&
        image.size() == size_t(kNumPrograms))
        return true;
    image.open(nullptr, 0);
    return false;
}

// A program as the default bank left it; false where nothing of the bank was kept.
bool Morva::restoreKeptProgram(int32_t number, ParameterHandler* program) const
{
    if (!defaultBank || !program || number < 0 || number >= kNumPrograms)
        return false;
    if (defaultBank->image.size() == size_t(kNumPrograms))
    {
        // Read in place; each thread restores through its own view.
        thread_local ParameterHandler::SnapshotView read;
        if (!defaultBank->image.read(size_t(number), read))
            return false;
        read.set = program->getParameterTypeSet();
        program->restore(read);
        return true;
    }
    if (defaultBank->decoded.size() != size_t(kNumPrograms))
        return false;
    program->restore(defaultBank->decoded[size_t(number)]);
    return true;
}

// Each block reads into its own program alone, from the shared read-only types, and tells
// no listener; so the blocks of the default bank may be read on a few threads at once.
void Morva::readBankPrograms(const std::vector<BankProgramBlock>& blocks)
{
    // A few milliseconds for the bank; more threads would cost more to start than they save.
    constexpr size_t kMaxDecodeThreads = 8;
    const size_t threads = std::min({kMaxDecodeThreads, size_t(std::max(1u, std::thread::hardware_concurrency())),
                                     blocks.size()});
    const auto eachOwnProgram = [&blocks]
    {
        std::vector<const ParameterHandler*> programs;
        programs.reserve(blocks.size());
        for (const BankProgramBlock& block : blocks)
            programs.push_back(block.program);
        std::sort(programs.begin(), programs.end(), std::less<>());
        return std::adjacent_find(programs.begin(), programs.end()) == programs.end();
    };
    // A host's bank loads read in order, and never pay for the check.
    if (!decodingDefaultBank || threads < 2 || !eachOwnProgram())
    {
        PlugIn::readBankPrograms(blocks);
        return;
    }
    std::vector<std::exception_ptr> failures(threads);
    auto readShare = [&](size_t share)
    {
        try
        {
            for (size_t k = blocks.size() * share / threads; k < blocks.size() * (share + 1) / threads; ++k)
                readBankProgram(blocks[k].number, blocks[k].program, blocks[k].data, blocks[k].length);
        }
        catch (...)
        {
            failures[share] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    std::vector<size_t> unstarted;
    helpers.reserve(threads - 1);
    unstarted.reserve(threads - 1);
    for (size_t share = 1; share < threads; ++share)
    {
        try
        {
            helpers.emplace_back(readShare, share);
        }
        catch (const std::system_error&)
        {
            unstarted.push_back(share);
        }
    }
    readShare(0);
    for (size_t share : unstarted)
        readShare(share);
    for (std::thread& helper : helpers)
        helper.join();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

void Morva::readBankProgram(int32_t number, ParameterHandler* program, const uint8_t* data, size_t length)
{
    if (!restoringDefaultBank || !restoreKeptProgram(number, program))
        PlugIn::readBankProgram(number, program, data, length);
}

void Morva::recallDefaultBank()
{
    // Without the bank, the programs a new instance starts with.
    static const ParameterHandler::Snapshot initial = std::unique_ptr<ParameterHandler>(createProgram())->takeSnapshot();
    for (VstInt32 n = 0; n < kNumPrograms; ++n)
        if (ParameterHandler* program = getProgramWithNumber(n); program && !restoreKeptProgram(n, program))
            program->restore(initial);
    updateProgram();
    updateCategories();
    setCategoryListIndexForCategoryName();
    valueListChanged(kInternalProgramList);
}

// Program and part operations.

void Morva::initProgram(int32_t number)
{
    ParameterHandler* program = getProgramWithNumber(number);
    if (!program)
        return;
    PlugIn::initProgram(number);
    program->setValueNormalized(kRowPartActive, 1.0f);
    // Only the current program is the host's to hear about.
    if (number == curProgram)
    {
        setParameterAutomated(VstInt32(kRowPartActive), 1.0f);
        updateProgram();
    }
}

void Morva::randomizeRow(ParameterHandler* program, int64_t index)
{
    ParameterType* type = getParameterType(index);
    if (!type)
        return;
    const uint8_t chance = type->getRandomizeChance();
    if (chance == 255)
        return;
    const float x = getUnipolarNormalizedRandomFloat();
    if (long(float(chance) * x) == 0)
        program->setValueNormalized(index, getUnipolarNormalizedRandomFloat());
}

void Morva::randomizeProgram(int32_t number)
{
    ParameterHandler* program = getProgramWithNumber(number);
    if (!program)
        return;
    PlugIn::initProgram(number);
    for (int32_t part = 0; part < kNumParts; ++part)
        for (int64_t row = 0; row < kNumPartParameters; ++row)
            randomizeRow(program, convertPartIndexToPlainIndex(part, row));
    program->setName("Randomized");
    if (number == curProgram)
        updateProgram();
    valueListChanged(kInternalProgramName);
    valueListChanged(kInternalProgramList);
}

void Morva::copyPart(int32_t part)
{
    ParameterHandler* program = getCurrentProgram();
    if (!program || !partClipboard || part < 0 || part >= kNumParts)
        return;
    for (int64_t row = 0; row < kNumPartParameters; ++row)
        partClipboard->setValueReal(row, program->getValueReal(convertPartIndexToPlainIndex(part, row)));
}

void Morva::pastePart(int32_t part)
{
    ParameterHandler* program = getCurrentProgram();
    if (!program || !partClipboard || part < 0 || part >= kNumParts)
        return;
    for (int64_t row = 0; row < kNumPartParameters; ++row)
        program->setValueReal(convertPartIndexToPlainIndex(part, row), partClipboard->getValueReal(row));
    updateProgram();
}

void Morva::recallPart(int32_t part)
{
    ParameterHandler* program = getCurrentProgram();
    if (!program || !recallCopy || part < 0 || part >= kNumParts)
        return;
    for (int64_t row = 0; row < kNumPartParameters; ++row)
    {
        const int64_t index = convertPartIndexToPlainIndex(part, row);
        program->setValueReal(index, recallCopy->getValueReal(index));
    }
    updateProgram();
}

void Morva::initPart(int32_t part)
{
    ParameterHandler* program = getCurrentProgram();
    if (!program || part < 0 || part >= kNumParts)
        return;
    for (int64_t row = 0; row < kNumPartParameters; ++row)
        program->resetValue(convertPartIndexToPlainIndex(part, row));
    program->setValueNormalized(convertPartIndexToPlainIndex(part, kRowPartActive), 1.0f);
    updateProgram();
}

// "Randomize Part" randomizes the part by the rows' chances, as a program's randomize does.
void Morva::randomizePart(int32_t part)
{
    ParameterHandler* program = getCurrentProgram();
    if (!program || part < 0 || part >= kNumParts)
        return;
    for (int64_t row = 0; row < kNumPartParameters; ++row)
        randomizeRow(program, convertPartIndexToPlainIndex(part, row));
    updateProgram();
}

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    try
    {
        return new Morva(audioMaster);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
