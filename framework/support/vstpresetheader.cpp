/*
 * Reads and writes the fixed big-endian headers in front of VST 2 programs and banks. The loaders
 * choose the header size by the magic at byte 8, make sure that many bytes are there, and only
 * then fill the record. Writing takes two calls in order: a save header function clears the block
 * and sets the fields, then the matching size function fills in both lengths. Written headers are
 * of the chunk kind and carry this plug-in's identifier and version.
 */
#include "vstpresetheader.h"

#include "byteorder.h"
#include "pluginidentity.h"
#include "stringutilities.h"

#include <cstring>

namespace ProgramBlock
{
// Judges by the magic at byte 8 alone and needs just 12 bytes, so a result does not mean that the
// whole header is there; loadPresetHeader checks that.
size_t headerSizeOf(const uint8_t* data, size_t length)
{
    if (!data || length < kMagicEnd)
        return 0;
    const uint32_t magic = readBigEndian32(data + kFxMagicOffset);
    if (magic == kOpaqueMagic)
        return kHeaderSize;
    if (magic == kShortHeaderMagic)
        return kShortHeaderSize;
    return 0;
}
} // namespace ProgramBlock

namespace
{
// Fills bytes 0 to 23, which programs and banks share. The size at byte 4 stays 0 until the size
// function runs.
void writeCommonFields(uint8_t* block, uint32_t fxMagic, uint32_t version)
{
    writeBigEndian32(block, ProgramBlock::kChunkMagic);
    writeBigEndian32(block + 4, 0);
    writeBigEndian32(block + 8, fxMagic);
    writeBigEndian32(block + 12, version);
    writeBigEndian32(block + 16, static_cast<uint32_t>(kPlugInUniqueID));
    writeBigEndian32(block + 20, static_cast<uint32_t>(kPlugInVersion));
}
} // namespace

size_t loadPresetHeader(const uint8_t* data, size_t length, FxProgramHeader& program)
{
    using namespace ProgramBlock;
    const size_t size = headerSizeOf(data, length);
    // 58 bytes with the chunk magic ask for a 60-byte header and are refused.
    if (!size || length < size)
        return 0;
    program.chunkMagic = readBigEndian32(data + kChunkMagicOffset);
    program.byteSize = readBigEndian32(data + kByteSizeOffset);
    program.fxMagic = readBigEndian32(data + kFxMagicOffset);
    program.version = readBigEndian32(data + kFormatVersionOffset);
    program.fxID = readBigEndian32(data + kPlugInIDOffset);
    program.fxVersion = readBigEndian32(data + kPlugInVersionOffset);
    program.numParams = readBigEndian32(data + kParameterCountOffset);
    const char* name = reinterpret_cast<const char*>(data + kNameOffset);
    // A name may fill its 28 bytes without a closing zero, so the search stops at the field's end.
    program.name.assign(name, strnlen(name, kNameSize));
    // In a short header the parameter values start at byte 56, so there is no size to read there.
    program.chunkSize = size == kHeaderSize ? readBigEndian32(data + kChunkSizeOffset) : 0;
    return size;
}

size_t loadBankHeader(const uint8_t* data, size_t length, FxBankHeader& bank)
{
    using namespace BankBlock;
    if (!data || length < kHeaderSize || readBigEndian32(data) != ProgramBlock::kChunkMagic)
        return 0;
    const uint32_t magic = readBigEndian32(data + 8);
    // 156 bytes suffice for a parameter bank, but a chunk bank needs 160, hence the second length
    // check.
    const size_t size = magic == kParameterMagic ? kHeaderSize : magic == kOpaqueMagic ? kChunkHeaderSize : 0;
    if (!size || length < size)
        return 0;
    bank.chunkMagic = readBigEndian32(data);
    bank.byteSize = readBigEndian32(data + 4);
    bank.fxMagic = magic;
    bank.version = readBigEndian32(data + 12);
    bank.fxID = readBigEndian32(data + 16);
    bank.fxVersion = readBigEndian32(data + 20);
    bank.numPrograms = readBigEndian32(data + kNumProgramsOffset);
    bank.currentProgram = readBigEndian32(data + kCurrentProgramOffset);
    bank.chunkSize = size == kChunkHeaderSize ? readBigEndian32(data + kChunkSizeOffset) : 0;
    return size;
}

size_t savePresetHeader(uint8_t* block, const std::string& name, uint32_t numParams)
{
    using namespace ProgramBlock;
    // The block must have room for 60 bytes. Clearing it also pads the name with zeros.
    std::memset(block, 0, kHeaderSize);
    writeCommonFields(block, kOpaqueMagic, kFormatVersion);
    writeBigEndian32(block + kParameterCountOffset, numParams);
    // The last name byte stays 0 so a reader always finds the end; no character is split.
    const std::string cut = cutName(name, kNameSize - 1);
    std::memcpy(block + kNameOffset, cut.data(), cut.size());
    return kHeaderSize;
}

void savePresetSize(uint8_t* block, size_t length)
{
    // `length` covers header and chunk, and must be at least 60 or the subtraction wraps. 160
    // bytes give a byte size of 152 and a chunk size of 100.
    writeBigEndian32(block + ProgramBlock::kByteSizeOffset, static_cast<uint32_t>(length - 8));
    writeBigEndian32(block + ProgramBlock::kChunkSizeOffset, static_cast<uint32_t>(length - ProgramBlock::kHeaderSize));
}

size_t saveBankHeader(uint8_t* block, uint32_t numPrograms, uint32_t currentProgram)
{
    using namespace BankBlock;
    // Bytes not written below, the reserved ones included, stay 0.
    std::memset(block, 0, kChunkHeaderSize);
    writeCommonFields(block, kOpaqueMagic, kFormatVersion);
    writeBigEndian32(block + kNumProgramsOffset, numPrograms);
    writeBigEndian32(block + kCurrentProgramOffset, currentProgram);
    return kChunkHeaderSize;
}

void saveBankSize(uint8_t* block, size_t length)
{
    // A bank of 1000 bytes stores 992 here and 840 as its chunk size.
    writeBigEndian32(block + 4, static_cast<uint32_t>(length - 8));
    writeBigEndian32(block + BankBlock::kChunkSizeOffset, static_cast<uint32_t>(length - BankBlock::kChunkHeaderSize));
}
