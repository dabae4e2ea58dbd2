/*
 * Converts the sound dumps in a Standard MIDI file image into banks of 128 records. LoadZQImage
 * copies the image into buf and walks its events twice: the first pass checks bounds, and the
 * second, run only if the first succeeds, hands the dumps to savesound. Records come back through
 * ConversionBucket, which fills tsnd and zQName slot by slot and gives a full bank to the sink.
 * The image, running status and bank counters are globals, so calls must not overlap.
 */
#include "zqcnv.h"

#include "filecontents.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zqcnv
{
unsigned char buf[kZqBufferSize];
size_t bufSize = 0;
TSND tsnd[kZqBankSize];
char zQName[kZqBankSize][kZqNameLength];
int Nsounds = 0;
int Ndumps = 0;
int Nsaved = 0;
int lzQSound = 0;
int lzQBank = 0;
std::string pZq2FxbPath;
std::string pZqAPath;
ZqBankSink zqBankSink;

namespace
{
uint8_t runningStatus = 0;
// The first walk only checks that every event fits; the second converts.
bool converting = false;

const unsigned char* bufEnd()
{
    return buf + bufSize;
}

// The bank letter stands right before the extension.
std::string bankFileName(int bank)
{
    // The input name may hold dots of its own, so the last one counts. For bank 1, "x converted
    // Bank A.fxb" becomes "x converted Bank B.fxb".
    std::string name = pZq2FxbPath;
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name[dot - 1] = static_cast<char>('A' + bank);
    return name;
}

bool skip(unsigned char** cursor, uint64_t count)
{
    // The count is compared with what is left before moving, so the cursor cannot pass the end and
    // stays put on failure.
    if (count > static_cast<uint64_t>(bufEnd() - *cursor))
        return false;
    *cursor += count;
    return true;
}

bool startsWith(const unsigned char* at, const char* id)
{
    return bufEnd() - at >= 4 && std::memcmp(at, id, 4) == 0;
}

uint32_t readBigEndian32(const unsigned char* at)
{
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]);
}

// At most four bytes, all before `end`.
bool readVLQ(const unsigned char** cursor, const unsigned char* end, uint32_t& value)
{
    value = 0;
    // A byte adds seven bits, high ones first, and a clear top bit ends the number: 0x81 0x00
    // gives 1 << 7 | 0 = 128. Four bytes hold 28 bits, so the value cannot overflow.
    for (int i = 0; i < 4 && *cursor < end; ++i)
    {
        const unsigned char byte = *(*cursor)++;
        value = value << 7 | (byte & 0x7F);
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

void completeBank()
{
    // A dummy takes a slot through ConversionBucket, which sets lzQSound back to 0 once the 128th
    // is in; that ends the loop. An empty bank gets no dummies.
    while (lzQSound != 0)
        savedummy();
}

// Every track from the first one's header on; false when an event runs past the image.
bool walk(unsigned char* track)
{
    // Skips the MTrk tag and the length. The length is not used: a track ends at its end-of-track
    // event.
    unsigned char* cursor = track + 8;
    runningStatus = 0;
    for (;;)
    {
        // The delta time only says when; its bytes are passed over.
        const unsigned char* delta = cursor;
        uint32_t ticks = 0;
        if (!readVLQ(&delta, bufEnd(), ticks))
            return false;
        cursor = const_cast<unsigned char*>(delta);
        const int event = putev(&cursor);
        if (event < 0)
            return false;
        // After 100 sounds, 28 dummies fill slots 100 to 127 and the bank goes out. The dummies
        // raise Nsounds too, hence the reset after them.
        if (converting && Nsounds >= kZqSoundsPerBank)
        {
            completeBank();
            Nsounds = 0;
        }
        if (event == 1)
        {
            if (!startsWith(cursor, "MTrk"))
                return true;
            if (!skip(&cursor, 8))
                return false;
            runningStatus = 0;
        }
    }
}
} // namespace

const uint8_t Fxcnv[16] = {0, 0, 1, 2, 3, 0, 0, 4, 5, 0, 0, 0, 0, 0, 0, 0};
const uint8_t Fastsrc[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 16, 15, 13, 0, 0};

void resetZQ()
{
    bufSize = 0;
    std::memset(tsnd, 0, sizeof tsnd);
    std::memset(zQName, 0, sizeof zQName);
    Nsounds = Ndumps = Nsaved = lzQSound = lzQBank = 0;
    pZq2FxbPath.clear();
    pZqAPath.clear();
    runningStatus = 0;
    converting = false;
}

uint32_t rvlq(const unsigned char** cursor, const unsigned char* end)
{
    uint32_t value = 0;
    if (readVLQ(cursor, end, value))
        return value;
    *cursor = end;
    return 0;
}

int pdelta(uint32_t value)
{
    // One byte for each started group of seven bits, and at least one: 127 takes 1, 128 takes 2,
    // 16384 takes 3.
    int bytes = 1;
    while (value >>= 7)
        ++bytes;
    return bytes;
}

int putev(unsigned char** cursor)
{
    if (*cursor >= bufEnd())
        return -1;
    // With running status the cursor stays on the data byte, and status points at the remembered
    // value instead of into the image.
    unsigned char* status = *cursor;
    if (*status & 0x80)
        ++*cursor;
    else if (runningStatus == 0)
        return -1; // data where no status can continue
    else
        status = &runningStatus;

    const uint8_t kind = *status & 0xF0;
    if (kind < 0xF0)
    {
        if (kind == 0x80)
        {
            // A note-off is a note-on of velocity 0 from here on, in the image too.
            if (bufEnd() - *cursor < 2)
                return -1;
            *status = static_cast<uint8_t>(0x90 | (*status & 0x0F));
            (*cursor)[1] = 0;
        }
        runningStatus = *status;
        // Program change and channel pressure carry one data byte, the other channel messages two.
        return skip(cursor, kind == 0xC0 || kind == 0xD0 ? 1 : 2) ? 0 : -1;
    }

    const uint8_t type = *status;
    uint8_t metaType = 0;
    if (type == 0xFF)
    {
        if (*cursor >= bufEnd())
            return -1;
        metaType = *(*cursor)++;
    }
    const unsigned char* lengthEnd = *cursor;
    uint32_t length = 0;
    if (!readVLQ(&lengthEnd, bufEnd(), length))
        return -1;
    *cursor = const_cast<unsigned char*>(lengthEnd);
    // Bounds the length by the image, at most 200000 bytes, so the cast to int below loses nothing
    // and savesound stays inside buf.
    if (length > static_cast<uint64_t>(bufEnd() - *cursor))
        return -1;
    if (type == 0xF0 && converting)
    {
        ++Ndumps;
        savesound(*cursor, static_cast<int>(length));
    }
    *cursor += length;
    return type == 0xFF && metaType == 0x2F ? 1 : 0;
}

int LoadZQ(const char* path)
{
    std::vector<uint8_t> image;
    if (!path || !readFileContents(path, image, kZqBufferSize))
        return -1;
    std::string name = path;
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return LoadZQImage(image.data(), image.size(), name);
}

int LoadZQImage(const uint8_t* data, size_t size, const std::string& name)
{
    if (size > kZqBufferSize || (size > 0 && !data))
        return -1;
    if (size > 0)
        std::memcpy(buf, data, size);
    // bufEnd depends on this, so it must be set before the first startsWith.
    bufSize = size;
    pZq2FxbPath = name + " converted Bank A.fxb";
    if (!startsWith(buf, "MThd"))
    {
        if (lzQSound > 0 && lzQSound < kZqBankSize)
            completeBank();
        return 0;
    }
    if (bufSize < 8)
        return 1;
    // The sum is 64 bits wide, so a header length near 2^32 cannot wrap and pass the size test.
    // The usual length of 6 puts the first track at byte 14.
    const uint64_t headerEnd = 8 + uint64_t(readBigEndian32(buf + 4));
    if (headerEnd > bufSize || !startsWith(buf + headerEnd, "MTrk") || bufSize - headerEnd < 8)
        return 1;
    unsigned char* track = buf + headerEnd;
    Nsounds = 0;

    converting = false;
    const bool whole = walk(track);
    // The first walk may have rewritten note-offs; the second sees them as note-ons already.
    if (!whole)
        return 1;
    converting = true;
    walk(track);
    converting = false;
    if (lzQSound > 0)
        completeBank();
    Nsounds = 0;
    return 0;
}

void ConversionBucket(const TSND* record, const char* name)
{
    // No record finishes the bank as it stands.
    if (!record)
    {
        completeBank();
        return;
    }
    tsnd[lzQSound] = *record;
    std::memset(zQName[lzQSound], 0, kZqNameLength);
    std::strncpy(zQName[lzQSound], name ? name : "", kZqNameLength - 1);
    if (++lzQSound < kZqBankSize)
        return;
    const std::string fileName = bankFileName(lzQBank);
    if (lzQBank == 0)
        pZqAPath = fileName;
    // The sink sees the live arrays, and the next record overwrites slot 0, so it must copy what
    // it wants to keep.
    if (zqBankSink)
        zqBankSink(fileName, tsnd, zQName);
    lzQSound = 0;
    ++lzQBank;
}

std::string assembleBankImage()
{
    // 128 records of 8 + 2016 * 4 = 8072 bytes make 1033216 bytes. The names after them vary in
    // length, so a reader has to take them in order.
    std::string image(reinterpret_cast<const char*>(tsnd), sizeof tsnd);
    for (const auto& name : zQName)
    {
        image.append(name, strnlen(name, kZqNameLength));
        image.push_back('\0');
    }
    return image;
}
} // namespace zqcnv
