#pragma once

#include <cstddef>
#include <cstdint>

// Layout of the program block header: the opaque-chunk form of a VST 2 program record.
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

inline constexpr uint32_t kChunkMagic = 0x43636E4B;    // 'CcnK'
inline constexpr uint32_t kOpaqueMagic = 0x46504368;   // 'FPCh'
inline constexpr uint32_t kShortHeaderMagic = 0x4678436B; // 'FxCk'
inline constexpr uint32_t kFormatVersion = 1;

// How many header bytes a block starts with: 0 when it has none.
size_t headerSizeOf(const uint8_t* data, size_t length);
} // namespace ProgramBlock
