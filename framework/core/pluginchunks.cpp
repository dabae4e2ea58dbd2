// The host's chunks: the whole bank with the global block, or the current program.

#include "byteorder.h"
#include "internalparameters.h"
#include "plugin.h"
#include "pluginidentity.h"
#include "vstpresetheader.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr const char* kGlobalBlockName = "Global";
// What follows the values of a program chunk and ends a bank chunk.
constexpr size_t kSelectionSize = 1;

// Where the block at `position` ends, or 0 when it is no block of ours whose header agrees
// with itself and with the bytes present. Its values are four bytes each and there are at
// least `values` of them; a block inside a bank holds nothing else, so the next one starts
// right after its values.
size_t endOfBlock(const uint8_t* data, size_t length, size_t position, size_t values, bool insideBank)
{
    using namespace ProgramBlock;
    FxProgramHeader header;
    const size_t headerSize = position < length ? loadPresetHeader(data + position, length - position, header) : 0;
    if (!headerSize || header.chunkMagic != kChunkMagic || header.fxID != static_cast<uint32_t>(kPlugInUniqueID) ||
        header.numParams < values)
        return 0;
    const uint64_t extent = uint64_t(header.byteSize) + 8;
    const uint64_t filled = headerSize + 4 * uint64_t(header.numParams);
    if (extent > length - position || filled > extent || (insideBank && filled != extent))
        return 0;
    if (headerSize == kHeaderSize && uint64_t(header.chunkSize) != extent - kHeaderSize)
        return 0;
    return position + static_cast<size_t>(extent);
}

// A program chunk is the values and the selection byte, or one block (a preset file's form).
bool isWholeProgramChunk(const uint8_t* data, size_t length, size_t values)
{
    const bool headed = ProgramBlock::headerSizeOf(data, length) != 0 ||
                        (length >= 4 && readBigEndian32(data) == ProgramBlock::kChunkMagic);
    if (headed)
        return endOfBlock(data, length, 0, values, false) != 0;
    return length >= 4 * values + kSelectionSize;
}
} // namespace

int32_t PlugIn::getNumGlobalParameters() const
{
    ParameterHandler* global = bank ? bank->getGlobal() : nullptr;
    return global ? static_cast<int32_t>(global->getNumParameters()) : 0;
}

std::vector<uint8_t>& PlugIn::chunkBufferOfThisThread()
{
    const std::thread::id self = std::this_thread::get_id();
    ChunkBuffer* chosen = nullptr;
    for (ChunkBuffer& buffer : chunkBuffers)
        if (buffer.owner == self)
            chosen = &buffer;
    if (!chosen && chunkBuffers.size() < kMaxChunkBuffers)
        chosen = &chunkBuffers.emplace_back();
    if (!chosen)
        chosen = &*std::min_element(chunkBuffers.begin(), chunkBuffers.end(),
                                    [](const ChunkBuffer& a, const ChunkBuffer& b) { return a.lastUse < b.lastUse; });
    chosen->owner = self;
    chosen->lastUse = ++chunkUses;
    return chosen->bytes;
}

VstInt32 PlugIn::getChunk(void** data, bool isPreset)
{
    if (!data || !bank)
        return 0;
    std::lock_guard<std::recursive_mutex> lock(stateLock);
    std::vector<uint8_t>& chunkBuffer = chunkBufferOfThisThread();
    chunkBuffer.clear();
    // Taken once: a program change on the audio thread meanwhile must not give one program's
    // values the other's number.
    const VstInt32 selected = curProgram;
    const auto valueCount = static_cast<size_t>(std::max(numParams, 0));
    std::vector<float> values;
    auto appendValues = [&](ParameterHandler* handler, int64_t first, size_t count) {
        values.assign(count, 0.0f);
        if (handler)
            handler->getValuesNormalized(first, count, values.data());
        const size_t start = chunkBuffer.size();
        chunkBuffer.resize(start + 4 * count);
        for (size_t k = 0; k < count; ++k)
            writeBigEndianFloat(chunkBuffer.data() + start + 4 * k, values[k]);
    };
    auto appendBlock = [&](const std::string& name, ParameterHandler* handler, int64_t first, size_t count) {
        const size_t start = chunkBuffer.size();
        chunkBuffer.resize(start + ProgramBlock::kHeaderSize);
        savePresetHeader(chunkBuffer.data() + start, name, static_cast<uint32_t>(count));
        appendValues(handler, first, count);
        savePresetSize(chunkBuffer.data() + start, chunkBuffer.size() - start);
    };

    if (isPreset)
    {
        chunkBuffer.reserve(4 * valueCount + 1);
        appendValues(getProgramWithNumber(selected), 0, valueCount);
    }
    else
    {
        const auto globals = static_cast<size_t>(getNumGlobalParameters());
        chunkBuffer.reserve((ProgramBlock::kHeaderSize + 4 * valueCount) * static_cast<size_t>(numPrograms) +
                            ProgramBlock::kHeaderSize + 4 * globals + 1);
        for (VstInt32 number = 0; number < numPrograms; ++number)
        {
            ParameterHandler* program = getProgramWithNumber(number);
            appendBlock(program ? program->getName() : "", program, 0, valueCount);
        }
        ParameterHandler* global = bank->getGlobal();
        appendBlock(kGlobalBlockName, global, global ? static_cast<int64_t>(global->getIndexOffset()) : 0, globals);
    }
    chunkBuffer.push_back(static_cast<uint8_t>(selected));
    *data = chunkBuffer.data();
    return static_cast<VstInt32>(chunkBuffer.size());
}

VstInt32 PlugIn::setChunk(void* data, VstInt32 byteSize, bool isPreset)
{
    if (!data || byteSize <= 0 || !bank)
        return 0;
    std::lock_guard<std::recursive_mutex> lock(stateLock);
    const auto* bytes = static_cast<const uint8_t*>(data);
    const auto length = static_cast<size_t>(byteSize);
    const auto valueCount = static_cast<size_t>(std::max(numParams, 0));

    // The whole chunk is checked before anything of it is loaded, so a cut or lying one
    // changes nothing.
    if (isPreset)
    {
        ParameterHandler* program = getCurrentProgram();
        if (!program || !isWholeProgramChunk(bytes, length, valueCount))
            return 0;
        program->readBuffer(bytes, length);
        setProgram(curProgram);
        valueListChanged(kInternalProgramList);
        updateDisplay();
        return 1;
    }

    FxBankHeader bankHeader;
    const size_t first = loadBankHeader(bytes, length, bankHeader);
    size_t position = first;
    for (VstInt32 number = 0; number < numPrograms; ++number)
    {
        position = endOfBlock(bytes, length, position, valueCount, true);
        if (!position)
            return 0;
    }
    const size_t globalStart = position;
    const size_t globalEnd = endOfBlock(bytes, length, globalStart, 0, true);
    if (!globalEnd || length - globalEnd < kSelectionSize)
        return 0;

    std::vector<BankProgramBlock> blocks;
    blocks.reserve(static_cast<size_t>(std::max(numPrograms, 0)));
    position = first;
    for (VstInt32 number = 0; number < numPrograms; ++number)
    {
        const size_t end = endOfBlock(bytes, length, position, valueCount, true);
        if (ParameterHandler* program = getProgramWithNumber(number))
            blocks.push_back({number, program, bytes + position, end - position});
        position = end;
    }
    readBankPrograms(blocks);

    // The global values take the host's road, so they reach everything a host change does;
    // never more of them than the bank has.
    FxProgramHeader globalHeader;
    position = globalStart + loadPresetHeader(bytes + globalStart, length - globalStart, globalHeader);
    ParameterHandler* global = bank->getGlobal();
    const size_t applied = std::min<size_t>(globalHeader.numParams, static_cast<size_t>(getNumGlobalParameters()));
    const auto firstGlobal = global ? static_cast<VstInt32>(global->getIndexOffset()) : 0;
    for (size_t k = 0; k < applied; ++k)
        setParameter(firstGlobal + static_cast<VstInt32>(k), readBigEndianFloat(bytes + position + 4 * k));

    // A selection the bank does not have selects the current program again, so everything
    // that mirrors it sees the values just read.
    const uint8_t selection = bytes[globalEnd];
    setProgram(selection < numPrograms ? VstInt32(selection) : curProgram.load());
    valueListChanged(kInternalProgramList);
    updateCategories();
    updateDisplay();
    updateEditor();
    return 1;
}

void PlugIn::readBankProgram(int32_t, ParameterHandler* program, const uint8_t* data, size_t length)
{
    program->readBuffer(data, length);
}

void PlugIn::readBankPrograms(const std::vector<BankProgramBlock>& blocks)
{
    for (const BankProgramBlock& block : blocks)
        readBankProgram(block.number, block.program, block.data, block.length);
}

VstInt32 PlugIn::beginLoadBank(VstPatchChunkInfo*)
{
    return 1;
}

VstInt32 PlugIn::beginLoadProgram(VstPatchChunkInfo*)
{
    return 1;
}

VstInt32 PlugIn::setProgramData(int32_t program, const uint8_t* values, size_t length, int32_t count)
{
    ParameterHandler* target = getProgramWithNumber(program);
    if (!target || !values || count <= 0)
        return 0;
    const size_t applied = std::min({static_cast<size_t>(count), length / 4, target->getNumParameters()});
    for (size_t k = 0; k < applied; ++k)
        target->setValueNormalized(static_cast<int64_t>(k), readBigEndianFloat(values + 4 * k));
    return static_cast<VstInt32>(4 * applied);
}
