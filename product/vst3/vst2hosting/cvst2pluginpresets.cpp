/*
 * Builds preset and bank images as big-endian bytes and loads them back into the plug-in. GotChunk
 * picks between two layouts: an opaque chunk supplied by the plug-in, or a plain list of parameter
 * floats. Loading runs CheckPresetImage before ApplyPresetImage, because applying reads at fixed
 * offsets without checks of its own. A bank without chunks is a header followed by one whole
 * preset image per program, so WriteBank and ReadBank switch the current program as they go and
 * put the earlier one back afterwards.
 */
#include "cvst2plugin.h"

#include "byteorder.h"
#include "hostfiles.h"
#include "stringutilities.h"
#include "vstfxstore.h"

#include <algorithm>
#include <cstring>
#include <limits>

// The published layouts: every size field counts the bytes after itself (total - 8). Files
// that counted from the end of the fx magic (total - 16) are read as well.
namespace
{
constexpr size_t kByteSizeOffset = 4;
constexpr size_t kFxMagicOffset = 8;
constexpr size_t kFormatVersionOffset = 12;
constexpr size_t kIdOffset = 16;
constexpr size_t kFxVersionOffset = 20;
constexpr size_t kCountOffset = 24;
// Shares byte 28 with the preset's name: the two headers have the same layout only up to the count
// field.
constexpr size_t kCurrentProgramOffset = 28;
constexpr size_t kProgramNameOffset = 28;
constexpr size_t kProgramNameSize = 28;
constexpr size_t kPresetContentOffset = 56;
// In the chunk layouts a 4-byte chunk length sits at the content offset, so the data starts at 56
// + 4 = 60 here and at 156 + 4 = 160 in a bank. GetPresetHeaderSize and GetBankHeaderSize repeat
// these numbers and must change with them.
constexpr size_t kPresetChunkOffset = 60;
constexpr size_t kBankContentOffset = 156;
constexpr size_t kBankChunkOffset = 160;
constexpr uint32_t kPresetVersion = 1;
constexpr uint32_t kBankVersion = 2;
// Sizes are compared with this limit in uint64_t, so a huge chunk or parameter count cannot wrap
// round and pass.
constexpr uint64_t kMaxImageSize = std::numeric_limits<VstInt32>::max();

uint32_t u32(VstInt32 value)
{
    return static_cast<uint32_t>(value);
}

// Needs at least 8 readable bytes. For a 96-byte image it accepts a field of 88 or 80; the 64-bit
// field keeps the additions from wrapping.
bool sizeFieldFits(const uint8_t* data, size_t total)
{
    const uint64_t field = readBigEndian32(data + kByteSizeOffset);
    return field + 8 == total || field + 16 == total;
}

// Fills the 28 bytes that presets and banks have in common. The image must already be allocated,
// and total must be its final size, since the size field is derived from it: 96 bytes give 88.
void writeHeader(uint8_t* image, size_t total, VstInt32 fxMagic, uint32_t formatVersion, long id, long fxVersion,
                 long count)
{
    writeBigEndian32(image, u32(cMagic));
    writeBigEndian32(image + kByteSizeOffset, static_cast<uint32_t>(total - 8));
    writeBigEndian32(image + kFxMagicOffset, u32(fxMagic));
    writeBigEndian32(image + kFormatVersionOffset, formatVersion);
    writeBigEndian32(image + kIdOffset, static_cast<uint32_t>(id));
    writeBigEndian32(image + kFxVersionOffset, static_cast<uint32_t>(fxVersion));
    writeBigEndian32(image + kCountOffset, static_cast<uint32_t>(count));
}
} // namespace

// Captures the program that is current at the time of the call. On failure the image is left
// empty, because it is cleared first and filled only after the last check.
bool CVst2Plugin::MakePresetImage(std::vector<uint8_t>& image)
{
    image.clear();
    if (!Callable())
        return false;
    const bool chunks = GotChunk();
    // Fetched before the chunk, so that no other call into the plug-in comes between receiving the
    // chunk pointer and copying from it. The limit of 27 leaves a zero at the end of the 28-byte
    // field.
    const std::string name = cutName(CurrentProgramName(), kProgramNameSize - 1);
    long chunkSize = 0;
    const void* chunk = chunks ? GetState(chunkSize) : nullptr;
    // GetState answers null for an empty chunk too, so such a plug-in fails the save rather than
    // producing a preset with nothing in it.
    if (chunks && !chunk)
        return false;
    // Ten parameters give 56 + 4 * 10 = 96 bytes; a 100-byte chunk gives 60 + 100 = 160.
    const uint64_t total = chunks ? kPresetChunkOffset + uint64_t(chunkSize)
                                  : kPresetContentOffset + sizeof(float) * uint64_t(numParameters);
    if (total > kMaxImageSize)
        return false;
    image.assign(static_cast<size_t>(total), 0);
    writeHeader(image.data(), image.size(), chunks ? chunkPresetMagic : fMagic, kPresetVersion, uniqueID, version,
                numParameters);
    std::memcpy(image.data() + kProgramNameOffset, name.data(), name.size());
    if (chunks)
    {
        writeBigEndian32(image.data() + kPresetContentOffset, static_cast<uint32_t>(chunkSize));
        std::memcpy(image.data() + kPresetChunkOffset, chunk, static_cast<size_t>(chunkSize));
        return true;
    }
    for (long i = 0; i < numParameters; ++i)
        writeBigEndianFloat(image.data() + kPresetContentOffset + sizeof(float) * size_t(i), GetParameter(i));
    return true;
}

// Answers the image size, or -1 on failure. A path takes precedence over the buffer, and a buffer
// that is too small is left untouched.
long CVst2Plugin::SavePreset(const char* path, void* buffer, long capacity)
{
    std::vector<uint8_t> image;
    if (!MakePresetImage(image))
        return -1;
    const long size = static_cast<long>(image.size());
    if (path)
        return HostFiles::writeFile(path, image) ? size : -1;
    if (!buffer || capacity < size)
        return -1;
    std::memcpy(buffer, image.data(), image.size());
    return size;
}

bool CVst2Plugin::CheckPresetImage(const uint8_t* data, size_t size) const
{
    const bool chunks = GotChunk();
    // Has to come before the reads below: the header size covers each fixed offset they use,
    // including the chunk length at byte 56.
    if (!effect || !data || size < static_cast<size_t>(GetPresetHeaderSize()))
        return false;
    if (readBigEndian32(data) != u32(cMagic) || !sizeFieldFits(data, size) ||
        readBigEndian32(data + kFxMagicOffset) != u32(chunks ? chunkPresetMagic : fMagic) ||
        readBigEndian32(data + kIdOffset) != static_cast<uint32_t>(uniqueID))
        return false;
    if (chunks)
        return kPresetChunkOffset + uint64_t(readBigEndian32(data + kPresetContentOffset)) <= size;
    // The stored count need not equal numParameters; it only has to fit in the image.
    // ApplyPresetImage deals with the difference.
    return kPresetContentOffset + sizeof(float) * uint64_t(readBigEndian32(data + kCountOffset)) <= size;
}

// The data must have passed CheckPresetImage, which guarantees that the chunk or the floats lie
// inside it. The values go into the current program.
void CVst2Plugin::ApplyPresetImage(const uint8_t* data, size_t)
{
    if (GotChunk())
    {
        SetState(data + kPresetChunkOffset, static_cast<long>(readBigEndian32(data + kPresetContentOffset)));
    }
    else
    {
        // With 8 stored values and 10 parameters, 0 to 7 are set and 8 and 9 keep their values;
        // surplus stored values are ignored.
        const long count = std::min(static_cast<long>(readBigEndian32(data + kCountOffset)), numParameters);
        for (long i = 0; i < count; ++i)
            SetParameter(i, readBigEndianFloat(data + kPresetContentOffset + sizeof(float) * size_t(i)));
    }
    // The field need not end in a zero.
    char name[kProgramNameSize + 4] = {};
    std::memcpy(name, data + kProgramNameOffset, kProgramNameSize);
    Dispatch(effSetProgramName, 0, 0, name);
}

// A path takes precedence over the buffer. A size of zero or less becomes length 0, which
// CheckPresetImage refuses as shorter than a header.
bool CVst2Plugin::ReadPreset(const char* path, const void* buffer, long size)
{
    std::vector<uint8_t> file;
    const uint8_t* data = static_cast<const uint8_t*>(buffer);
    size_t length = size > 0 ? static_cast<size_t>(size) : 0;
    if (path)
    {
        if (!HostFiles::readFile(path, file))
            return false;
        data = file.data();
        length = file.size();
    }
    if (!Callable() || !CheckPresetImage(data, length))
        return false;
    ApplyPresetImage(data, length);
    return true;
}

bool CVst2Plugin::WriteBank(const char* path)
{
    if (!Callable() || !path)
        return false;
    std::vector<uint8_t> image;
    // Remembered before the loop below moves through the programs; it is also the number stored in
    // the header.
    const long current = GetProgram();
    if (GotChunk())
    {
        long chunkSize = 0;
        const void* chunk = GetChunk(chunkSize);
        if (!chunk || kBankChunkOffset + uint64_t(chunkSize) > kMaxImageSize)
            return false;
        image.assign(kBankChunkOffset + static_cast<size_t>(chunkSize), 0);
        writeHeader(image.data(), image.size(), chunkBankMagic, kBankVersion, uniqueID, version, numPrograms);
        writeBigEndian32(image.data() + kBankContentOffset, static_cast<uint32_t>(chunkSize));
        std::memcpy(image.data() + kBankChunkOffset, chunk, static_cast<size_t>(chunkSize));
    }
    else
    {
        const uint64_t presetSize = kPresetContentOffset + sizeof(float) * uint64_t(numParameters);
        if (kBankContentOffset + presetSize * uint64_t(numPrograms) > kMaxImageSize)
            return false;
        // Only room for the header at first. It is filled in after the presets are appended, when
        // the final size is known.
        image.assign(kBankContentOffset, 0);
        image.reserve(kBankContentOffset + static_cast<size_t>(presetSize) * size_t(numPrograms));
        std::vector<uint8_t> preset;
        for (long program = 0; program < numPrograms; ++program)
        {
            // MakePresetImage sees only the current program, so each one has to be selected in
            // turn.
            SetProgram(program);
            if (!MakePresetImage(preset))
                break;
            image.insert(image.end(), preset.begin(), preset.end());
        }
        // Comes before the size check so that the user's program is also put back when a preset
        // could not be made.
        SetProgram(current);
        // Catches the early break above: three programs of 96 bytes must give 156 + 288 = 444, and
        // anything else is not written.
        if (image.size() != kBankContentOffset + static_cast<size_t>(presetSize) * size_t(numPrograms))
            return false;
        writeHeader(image.data(), image.size(), bankMagic, kBankVersion, uniqueID, version, numPrograms);
    }
    // Lies just past what writeHeader fills, in both layouts. A negative program number is stored
    // as 0.
    writeBigEndian32(image.data() + kCurrentProgramOffset, static_cast<uint32_t>(std::max(current, 0L)));
    return HostFiles::writeFile(path, image);
}

bool CVst2Plugin::ReadBank(const char* path)
{
    std::vector<uint8_t> file;
    if (!Callable() || !path || !HostFiles::readFile(path, file))
        return false;
    const uint8_t* data = file.data();
    const size_t size = file.size();
    if (size < static_cast<size_t>(GetBankHeaderSize()) || readBigEndian32(data) != u32(cMagic) ||
        !sizeFieldFits(data, size) || readBigEndian32(data + kIdOffset) != static_cast<uint32_t>(uniqueID))
        return false;
    const uint32_t magic = readBigEndian32(data + kFxMagicOffset);
    // A plug-in with chunks takes only a chunk bank, and one without takes only a bank of presets;
    // there is no conversion between them.
    if (GotChunk())
    {
        if (magic != u32(chunkBankMagic))
            return false;
        const uint64_t chunkSize = readBigEndian32(data + kBankContentOffset);
        if (chunkSize == 0 || kBankChunkOffset + chunkSize > size)
            return false;
        return SetChunk(data + kBankChunkOffset, static_cast<long>(chunkSize));
    }
    if (magic != u32(bankMagic))
        return false;
    // Every image is checked before the first program changes, so a cut file changes nothing.
    const long count = std::min(static_cast<long>(readBigEndian32(data + kCountOffset)), numPrograms);
    std::vector<std::pair<size_t, size_t>> images;
    size_t offset = kBankContentOffset;
    for (long program = 0; program < count; ++program)
    {
        // Makes sure a full preset header is present before its count field is read.
        if (offset + kPresetContentOffset > size)
            return false;
        // The length follows from the preset's own count, and CheckPresetImage then requires its
        // size field to agree. With 10 parameters the first image spans bytes 156 to 251 and the
        // next starts at 252.
        const uint64_t length = kPresetContentOffset + sizeof(float) * uint64_t(readBigEndian32(data + offset + kCountOffset));
        if (offset + length > size || !CheckPresetImage(data + offset, static_cast<size_t>(length)))
            return false;
        images.emplace_back(offset, static_cast<size_t>(length));
        offset += static_cast<size_t>(length);
    }
    // The current program stored in the file is not applied; the selection made before loading is
    // restored instead.
    const long current = GetProgram();
    for (long program = 0; program < count; ++program)
    {
        SetProgram(program);
        ApplyPresetImage(data + images[size_t(program)].first, images[size_t(program)].second);
    }
    SetProgram(current);
    return true;
}
