/*
 * Turns an effect's state into VST 2 preset images and back. Saving asks the effect for its chunk
 * and puts a header before it. Loading tries the data as a bank first and then as a program;
 * either may carry an opaque chunk or plain parameter values. Sizes are checked against the data
 * before the effect is touched, and the loaders end by selecting a program and refreshing the
 * display. The file functions only add reading and writing around saveBuffer and loadBuffer.
 */
#include "vstpresetfiles.h"

#include "audioeffectx.h"
#include "byteorder.h"
#include "filecontents.h"
#include "filenames.h"
#include "vstpresetheader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace
{
// The empty braces zero whatever fields are not set here.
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

// The values of a parameter-form program: only the effect's own parameters are set (a
// larger count would reach its global and internal indexes); false when they do not all fit.
bool loadParameters(AudioEffectX* effect, const uint8_t* data, size_t size, size_t& position, uint32_t count)
{
    // Dividing the rest avoids a product that could wrap: 10 bytes left hold 2 values, so a count
    // of 3 is refused. `position` must not be beyond `size`.
    if (count > (size - position) / 4)
        return false;
    // A negative parameter count is taken as zero.
    const uint32_t applied =
        std::min(count, uint32_t(std::max<VstInt32>(effect->getAeffect()->numParams, 0)));
    for (uint32_t i = 0; i < applied; ++i)
        effect->setParameter(VstInt32(i), readBigEndianFloat(data + position + 4 * size_t(i)));
    // Moves past the stored values, not just the applied ones: 10 stored for an effect with 8
    // parameters still advance 40 bytes.
    position += 4 * size_t(count);
    return true;
}

// Where the program block at `position` of a parameter bank ends; 0 when it does not fit.
size_t endOfBankProgram(const uint8_t* data, size_t size, size_t position, FxProgramHeader& program)
{
    // `position` must not exceed `size`, or the subtraction would wrap. `program` is filled even
    // when the body later turns out not to fit.
    const size_t headerSize = loadPresetHeader(data + position, size - position, program);
    if (headerSize == 0)
        return 0;
    const size_t rest = size - position - headerSize;
    size_t body = 0;
    if (program.fxMagic == ProgramBlock::kShortHeaderMagic)
    {
        if (program.numParams > rest / 4)
            return 0;
        body = 4 * size_t(program.numParams);
    }
    else
    {
        // Another kind of block: skipped whole, as its size says.
        const size_t total = size_t(program.byteSize) + 8;
        // byteSize leaves out the first 8 bytes of the block. A 60-byte header with a 100-byte
        // chunk stores 152, so total is 160 and the body 100. A total below the header size is
        // refused before the subtraction can wrap.
        if (total < headerSize || total - headerSize > rest)
            return 0;
        body = total - headerSize;
    }
    // Past a header the result is at least 56, so 0 is free to mean failure.
    return position + headerSize + body;
}

bool loadBank(AudioEffectX* effect, const uint8_t* data, size_t size, const FxBankHeader& bank,
              size_t headerSize, const std::vector<int32_t>* identifiers)
{
    // Only the first identifier of the list is compared; the others are not looked at here.
    const uint32_t accepted = identifiers && !identifiers->empty() ? uint32_t(identifiers->front())
                                                                   : uint32_t(effect->getAeffect()->uniqueID);
    if (bank.fxID != accepted)
        return false;
    const VstInt32 numPrograms = effect->getAeffect()->numPrograms;
    const VstInt32 current = effect->getProgram();
    if (bank.fxMagic == BankBlock::kOpaqueMagic)
    {
        // The chunk must lie within the data, and its length must also fit the signed 32-bit count
        // that setChunk takes.
        if (!programsAreChunks(effect) || bank.chunkSize > size - headerSize ||
            bank.chunkSize > uint32_t(INT32_MAX))
            return false;
        VstPatchChunkInfo info = makeInfo(bank.version, bank.fxID, bank.fxVersion, bank.numPrograms);
        // The effect is told the bank's identity and versions before it receives the chunk.
        effect->beginLoadBank(&info);
        effect->setChunk(const_cast<uint8_t*>(data + headerSize), VstInt32(bank.chunkSize), false);
    }
    else
    {
        // Every block must fit before any program changes, so a cut file changes nothing.
        size_t position = headerSize;
        for (uint32_t i = 0; i < bank.numPrograms; ++i)
        {
            FxProgramHeader program;
            position = endOfBankProgram(data, size, position, program);
            if (position == 0)
                return false;
        }
        position = headerSize;
        // Programs beyond the effect's bank would land on the current one: they are skipped.
        for (uint32_t i = 0; i < bank.numPrograms; ++i)
        {
            FxProgramHeader program;
            // The first pass has walked the same blocks with the same function, so this call
            // cannot fail and its result is used unchecked.
            const size_t end = endOfBankProgram(data, size, position, program);
            if (program.fxMagic == ProgramBlock::kShortHeaderMagic && i < uint32_t(std::max(numPrograms, 0)))
            {
                size_t values = position + ProgramBlock::kShortHeaderSize;
                // Names and parameters go to the selected program, so each one is selected before
                // it is filled. This moves the selection, which is why `current` was saved above.
                effect->setProgram(VstInt32(i));
                effect->beginSetProgram();
                // A copy, because setProgramName takes a writable text.
                std::string name = program.name;
                effect->setProgramName(name.data());
                loadParameters(effect, data, size, values, program.numParams);
                effect->endSetProgram();
            }
            position = end;
        }
    }
    // A stored selection the bank does not have is ignored.
    const bool stored = bank.version >= 2 && bank.currentProgram < uint32_t(std::max(numPrograms, 0));
    // Version 1 banks have no stored selection, so the one from before the load comes back. With
    // 16 programs, a stored 15 is used and a stored 16 is ignored.
    effect->setProgram(stored ? VstInt32(bank.currentProgram) : current);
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
    if (program.fxMagic == ProgramBlock::kShortHeaderMagic)
    {
        // Checked before the name is set, so a cut program leaves the effect as it was and
        // loadParameters below cannot fail.
        if (program.numParams > (size - headerSize) / 4)
            return false;
        effect->beginSetProgram();
        effect->setProgramName(name.data());
        size_t position = headerSize;
        loadParameters(effect, data, size, position, program.numParams);
        effect->endSetProgram();
    }
    else
    {
        // Same two limits as for a bank chunk, again before anything changes.
        if (program.chunkSize > size - headerSize || program.chunkSize > uint32_t(INT32_MAX))
            return false;
        // For a program the element count is its number of parameters; for a bank it is the number
        // of programs.
        VstPatchChunkInfo info =
            makeInfo(program.version, program.fxID, program.fxVersion, program.numParams);
        effect->beginLoadProgram(&info);
        effect->beginSetProgram();
        effect->setProgramName(name.data());
        effect->setChunk(const_cast<uint8_t*>(data + headerSize), VstInt32(program.chunkSize), true);
        effect->endSetProgram();
    }
    // Selecting the program again brings what mirrors it up to date with the values just read.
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
    // The effect hands out a pointer to its own data, which is copied below and not freed here.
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
        // The size fields can be filled only with the header in place, as savePresetHeader clears
        // them.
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
    // Program and bank start with the same magic and differ in the one at byte 8, so a program is
    // never taken for a bank.
    if (const size_t headerSize = loadBankHeader(data, size, bank))
        return loadBank(effect, data, size, bank, headerSize, identifiers);
    return loadProgram(effect, data, size);
}

bool saveVSTFile(AudioEffectX* effect, bool isPreset, const std::string& path)
{
    size_t length = 0;
    std::unique_ptr<uint8_t[]> data = saveBuffer(effect, isPreset, length);
    // Without an image the path is not touched, so an existing file stays.
    return data && !path.empty() && writeFileAtomically(path, data.get(), length);
}

bool loadVSTFile(AudioEffectX* effect, const std::string& path, bool, const std::vector<int32_t>* identifiers)
{
    std::vector<uint8_t> bytes;
    if (!effect || path.empty() || !readFileContents(path, bytes) || bytes.empty())
        return false;
    return loadBuffer(effect, false, bytes.data(), bytes.size(), identifiers);
}

void appendExtensionIfNeeded(std::string& path, const std::string& extension)
{
    std::string old;
    path = splitPathAndExtension(path, old) + kExtensionSeparator + extension;
}
