#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The VST 2 program and bank headers that program blocks, host chunks and preset files
// start with. Every field is big-endian.

namespace ProgramBlock
{
inline constexpr size_t kHeaderSize = 60;
// An older header without the chunk-size field.
inline constexpr size_t kShortHeaderSize = 56;
// Enough to see the magic that tells a header.
inline constexpr size_t kMagicEnd = 12;

inline constexpr size_t kChunkMagicOffset = 0;
inline constexpr size_t kByteSizeOffset = 4;
inline constexpr size_t kFxMagicOffset = 8;
inline constexpr size_t kFormatVersionOffset = 12;
inline constexpr size_t kPlugInIDOffset = 16;
inline constexpr size_t kPlugInVersionOffset = 20;
inline constexpr size_t kParameterCountOffset = 24;
inline constexpr size_t kNameOffset = 28;
inline constexpr size_t kNameSize = 28;
inline constexpr size_t kChunkSizeOffset = 56;

inline constexpr uint32_t kChunkMagic = 0x43636E4B;       // 'CcnK'
inline constexpr uint32_t kOpaqueMagic = 0x46504368;      // 'FPCh'
inline constexpr uint32_t kShortHeaderMagic = 0x4678436B; // 'FxCk'
inline constexpr uint32_t kFormatVersion = 1;

// How many header bytes a block starts with: 0 when it has none.
size_t headerSizeOf(const uint8_t* data, size_t length);
} // namespace ProgramBlock

namespace BankBlock
{
// Programs of a parameter bank follow at 156; the chunk of a chunk bank at 160.
inline constexpr size_t kHeaderSize = 156;
inline constexpr size_t kChunkHeaderSize = 160;
inline constexpr size_t kNumProgramsOffset = 24;
inline constexpr size_t kCurrentProgramOffset = 28;
inline constexpr size_t kChunkSizeOffset = 156;

inline constexpr uint32_t kParameterMagic = 0x4678426B; // 'FxBk'
inline constexpr uint32_t kOpaqueMagic = 0x46424368;    // 'FBCh'
inline constexpr uint32_t kFormatVersion = 2;
} // namespace BankBlock

struct FxProgramHeader
{
    uint32_t chunkMagic = 0;
    uint32_t byteSize = 0;
    uint32_t fxMagic = 0;
    uint32_t version = 0;
    uint32_t fxID = 0;
    uint32_t fxVersion = 0;
    uint32_t numParams = 0;
    std::string name;
    uint32_t chunkSize = 0;
};

struct FxBankHeader
{
    uint32_t chunkMagic = 0;
    uint32_t byteSize = 0;
    uint32_t fxMagic = 0;
    uint32_t version = 0;
    uint32_t fxID = 0;
    uint32_t fxVersion = 0;
    uint32_t numPrograms = 0;
    uint32_t currentProgram = 0;
    uint32_t chunkSize = 0;
};

// The size of the header the data starts with (56 or 60 for a program, 156 or 160 for a
// bank), filling the record; 0 when the data holds no complete header of that kind.
size_t loadPresetHeader(const uint8_t* data, size_t length, FxProgramHeader& program);
size_t loadBankHeader(const uint8_t* data, size_t length, FxBankHeader& bank);

// Write a header with the sizes left 0, then fill them in once the length is known.
size_t savePresetHeader(uint8_t* block, const std::string& name, uint32_t numParams);
void savePresetSize(uint8_t* block, size_t length);
size_t saveBankHeader(uint8_t* block, uint32_t numPrograms, uint32_t currentProgram);
void saveBankSize(uint8_t* block, size_t length);
