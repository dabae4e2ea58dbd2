// The host's chunks: the whole bank with the global block, or the current program.

#include "byteorder.h"
#include "internalparameters.h"
#include "plugin.h"
#include "vstpresetheader.h"

#include <algorithm>

namespace
{
constexpr const char* kGlobalBlockName = "Global";
} // namespace

int32_t PlugIn::getNumGlobalParameters()
{
    ParameterHandler* global = bank ? bank->getGlobal() : nullptr;
    return global ? static_cast<int32_t>(global->getNumParameters()) : 0;
}

VstInt32 PlugIn::getChunk(void** data, bool isPreset)
{
    if (!data || !bank)
        return 0;
    chunkBuffer.clear();
    const auto valueCount = static_cast<size_t>(std::max(numParams, 0));
    auto appendValues = [this](ParameterHandler* handler, int64_t first, size_t count) {
        for (size_t k = 0; k < count; ++k)
        {
            uint8_t bytes[4];
            writeBigEndianFloat(bytes, handler ? handler->getValueNormalized(first + static_cast<int64_t>(k)) : 0.0f);
            chunkBuffer.insert(chunkBuffer.end(), bytes, bytes + 4);
        }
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
        appendValues(getProgramWithNumber(curProgram), 0, valueCount);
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
    chunkBuffer.push_back(static_cast<uint8_t>(curProgram));
    *data = chunkBuffer.data();
    return static_cast<VstInt32>(chunkBuffer.size());
}

VstInt32 PlugIn::setChunk(void* data, VstInt32 byteSize, bool isPreset)
{
    if (!data || byteSize <= 0 || !bank)
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    const auto length = static_cast<size_t>(byteSize);

    if (isPreset)
    {
        if (ParameterHandler* program = getCurrentProgram())
            program->readBuffer(bytes, length);
        setProgram(curProgram);
        valueListChanged(kInternalProgramList);
        updateDisplay();
        return 1;
    }

    FxBankHeader bankHeader;
    size_t position = loadBankHeader(bytes, length, bankHeader);
    for (VstInt32 number = 0; number < numPrograms && position < length; ++number)
    {
        if (ParameterHandler* program = getProgramWithNumber(number))
            position += std::min(program->readBuffer(bytes + position, length - position), length - position);
    }

    // The global values take the host's road, so they reach everything a host change does;
    // never more of them than the block holds and the bank has.
    FxProgramHeader globalHeader;
    const size_t globalHeaderSize = position < length ? loadPresetHeader(bytes + position, length - position, globalHeader) : 0;
    bool selected = false;
    if (globalHeaderSize)
    {
        position += globalHeaderSize;
        ParameterHandler* global = bank->getGlobal();
        const size_t present = (length - position) / 4;
        const size_t declared = std::min<size_t>(globalHeader.numParams, present);
        const size_t applied = std::min(declared, static_cast<size_t>(getNumGlobalParameters()));
        const auto first = global ? static_cast<VstInt32>(global->getIndexOffset()) : 0;
        for (size_t k = 0; k < applied; ++k)
            setParameter(first + static_cast<VstInt32>(k), readBigEndianFloat(bytes + position + 4 * k));
        position += 4 * declared;
        if (position < length && bytes[position] < numPrograms)
        {
            setProgram(bytes[position]);
            selected = true;
        }
    }
    // Without a selection byte the current program is selected again, so everything that
    // mirrors it sees the values just read.
    if (!selected)
        setProgram(curProgram);
    valueListChanged(kInternalProgramList);
    updateCategories();
    updateDisplay();
    updateEditor();
    return 1;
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
