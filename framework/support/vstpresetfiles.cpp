#include "vstpresetfiles.h"

#include "audioeffectx.h"
#include "byteorder.h"
#include "vstpresetheader.h"

#include <cstring>
#include <string>

namespace
{
VstPatchChunkInfo makeInfo(uint32_t version, uint32_t id, uint32_t plugInVersion, uint32_t elements)
{
    VstPatchChunkInfo info{};
    info.version = VstInt32(version);
    info.pluginUniqueID = VstInt32(id);
    info.pluginVersion = VstInt32(plugInVersion);
    info.numElements = VstInt32(elements);
    return info;
}

bool programsAreChunks(AudioEffectX* effect)
{
    return (effect->getAeffect()->flags & effFlagsProgramChunks) != 0;
}

// The values of a parameter-form program; false when they do not all fit.
bool loadParameters(AudioEffectX* effect, const uint8_t* data, size_t size, size_t& position, uint32_t count)
{
    if (count > (size - position) / 4)
        return false;
    for (uint32_t i = 0; i < count; ++i, position += 4)
    {
        const uint32_t bits = readBigEndian32(data + position);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        effect->setParameter(VstInt32(i), value);
    }
    return true;
}

bool loadBank(AudioEffectX* effect, const uint8_t* data, size_t size, const FxBankHeader& bank,
              size_t headerSize, const std::vector<int32_t>* identifiers)
{
    const uint32_t accepted = identifiers && !identifiers->empty() ? uint32_t(identifiers->front())
                                                                   : uint32_t(effect->getAeffect()->uniqueID);
    if (bank.fxID != accepted)
        return false;
    const VstInt32 current = effect->getProgram();
    if (bank.fxMagic == BankBlock::kOpaqueMagic)
    {
        if (!programsAreChunks(effect) || bank.chunkSize > size - headerSize)
            return false;
        VstPatchChunkInfo info = makeInfo(bank.version, bank.fxID, bank.fxVersion, bank.numPrograms);
        effect->beginLoadBank(&info);
        effect->setChunk(const_cast<uint8_t*>(data + headerSize), VstInt32(bank.chunkSize), false);
    }
    else
    {
        size_t position = headerSize;
        for (uint32_t i = 0; i < bank.numPrograms; ++i)
        {
            FxProgramHeader program;
            const size_t programHeader = loadPresetHeader(data + position, size - position, program);
            if (programHeader == 0)
                return false;
            position += programHeader;
            if (program.fxMagic == ProgramBlock::kShortHeaderMagic &&
                VstInt32(i) < effect->getAeffect()->numPrograms)
            {
                effect->setProgram(VstInt32(i));
                effect->beginSetProgram();
                std::string name = program.name;
                effect->setProgramName(name.data());
                const bool complete = loadParameters(effect, data, size, position, program.numParams);
                effect->endSetProgram();
                if (!complete)
                    return false;
            }
            else if (program.fxMagic == ProgramBlock::kShortHeaderMagic)
            {
                // A program beyond the effect's bank would land on the current one.
                if (program.numParams > (size - position) / 4)
                    return false;
                position += size_t(program.numParams) * 4;
            }
            else
            {
                // Another kind of block: skip it whole, as its size says.
                const size_t total = size_t(program.byteSize) + 8;
                if (total < programHeader || total - programHeader > size - position)
                    return false;
                position += total - programHeader;
            }
        }
    }
    effect->setProgram(bank.version >= 2 ? VstInt32(bank.currentProgram) : current);
    effect->updateDisplay();
    return true;
}

bool loadProgram(AudioEffectX* effect, const uint8_t* data, size_t size)
{
    FxProgramHeader program;
    const size_t headerSize = loadPresetHeader(data, size, program);
    if (headerSize == 0 || program.fxID != uint32_t(effect->getAeffect()->uniqueID))
        return false;
    const VstInt32 current = effect->getProgram();
    std::string name = program.name;
    bool complete = true;
    if (program.fxMagic == ProgramBlock::kShortHeaderMagic)
    {
        effect->beginSetProgram();
        effect->setProgramName(name.data());
        size_t position = headerSize;
        complete = loadParameters(effect, data, size, position, program.numParams);
        effect->endSetProgram();
    }
    else
    {
        if (program.chunkSize > size - headerSize)
            return false;
        VstPatchChunkInfo info =
            makeInfo(program.version, program.fxID, program.fxVersion, program.numParams);
        effect->beginLoadProgram(&info);
        effect->beginSetProgram();
        effect->setProgramName(name.data());
        effect->setChunk(const_cast<uint8_t*>(data + headerSize), VstInt32(program.chunkSize), true);
        effect->endSetProgram();
    }
    if (!complete)
        return false;
    effect->setProgram(current);
    effect->updateDisplay();
    return true;
}
} // namespace

std::unique_ptr<uint8_t[]> saveBuffer(AudioEffectX* effect, bool isPreset, size_t& length)
{
    length = 0;
    if (!effect || !programsAreChunks(effect))
        return nullptr;
    void* chunk = nullptr;
    const VstInt32 chunkLength = effect->getChunk(&chunk, isPreset);
    if (!chunk || chunkLength <= 0)
        return nullptr;
    const size_t headerSize = isPreset ? ProgramBlock::kHeaderSize : BankBlock::kChunkHeaderSize;
    const size_t total = headerSize + size_t(chunkLength);
    auto block = std::make_unique<uint8_t[]>(total);
    if (isPreset)
    {
        char name[kVstMaxProgNameLen + 1] = {};
        effect->getProgramName(name);
        savePresetHeader(block.get(), name, uint32_t(effect->getAeffect()->numParams));
        savePresetSize(block.get(), total);
    }
    else
    {
        saveBankHeader(block.get(), uint32_t(effect->getAeffect()->numPrograms),
                       uint32_t(effect->getProgram()));
        saveBankSize(block.get(), total);
    }
    std::memcpy(block.get() + headerSize, chunk, size_t(chunkLength));
    length = total;
    return block;
}

bool loadBuffer(AudioEffectX* effect, bool, const uint8_t* data, size_t size,
                const std::vector<int32_t>* identifiers)
{
    if (!effect || !data)
        return false;
    FxBankHeader bank;
    if (const size_t headerSize = loadBankHeader(data, size, bank))
        return loadBank(effect, data, size, bank, headerSize, identifiers);
    return loadProgram(effect, data, size);
}
