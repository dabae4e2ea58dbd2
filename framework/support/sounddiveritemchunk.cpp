/*
 * Turns one library item into fields and back. read() checks the chunk and passes each tagged
 * record to readRecord(), which fills the field of its kind and notes the tag in order. encode()
 * builds the whole chunk from the fields with that order as its guide, and both getDataSize() and
 * write() rest on it, so the announced and the written size agree.
 */
#include "sounddiveritemchunk.h"

#include <algorithm>
#include <cstring>

namespace
{
// Must name every kind: one left out here would be written only if it had been read.
constexpr uint8_t kWriteOrder[] = {SoundDiverItemChunk::kTagText1, SoundDiverItemChunk::kTagData,
                                   SoundDiverItemChunk::kTagText2, SoundDiverItemChunk::kTagNumbers,
                                   SoundDiverItemChunk::kTagText5, SoundDiverItemChunk::kTagText6};

// The range also keeps tags within the written array of encode(), which they index.
bool isRecordTag(uint8_t tag)
{
    return tag >= SoundDiverItemChunk::kTagText1 && tag <= SoundDiverItemChunk::kTagText6;
}
} // namespace

void SoundDiverItemChunk::clear()
{
    length = 0;
    itemBytes = {};
    text1.clear();
    text2.clear();
    prefix.clear();
    data.clear();
    numbers.clear();
    text5.clear();
    text6.clear();
    order.clear();
    numberLeads.clear();
}

// Held means not empty. A record read with nothing in it does not count, so a later one of its
// kind is still accepted, and a field emptied after reading is not written.
bool SoundDiverItemChunk::isHeld(uint8_t tag) const
{
    switch (tag)
    {
    case kTagText1:
        return !text1.empty();
    case kTagText2:
        return !text2.empty();
    case kTagData:
        return !data.empty() || !prefix.empty();
    case kTagNumbers:
        return !numbers.empty();
    case kTagText5:
        return !text5.empty();
    case kTagText6:
        return !text6.empty();
    default:
        return false;
    }
}

// Takes one payload whose bounds read() has checked. False refuses the whole item, not just this
// record.
bool SoundDiverItemChunk::readRecord(uint8_t tag, const uint8_t* payload, uint32_t size)
{
    const char* text = reinterpret_cast<const char*>(payload);
    switch (tag)
    {
    case kTagText1:
        text1.assign(text, size);
        break;
    case kTagText2:
        text2.assign(text, size);
        break;
    case kTagText5:
        text5.assign(text, size);
        break;
    case kTagText6:
        text6.assign(text, size);
        break;
    case kTagData:
    {
        uint32_t start = 0;
        if (hasPrefixMark())
        {
            // The search stays within the payload, and without a zero the item is refused, an
            // empty payload included. For 'A', 'B', 0, 1, 2 the prefix is "AB" and data gets the
            // last two bytes.
            const auto* end = static_cast<const uint8_t*>(std::memchr(payload, 0, size));
            if (!end)
                return false;
            start = static_cast<uint32_t>(end - payload);
            prefix.assign(text, start);
            ++start;
        }
        data = ByteVector(payload + start, size - start);
        break;
    }
    case kTagNumbers:
        // An entry is two lead bytes and a four-byte number: 12 bytes give two numbers, 10 are
        // refused.
        if (size % kEntrySize != 0)
            return false;
        for (uint32_t at = 0; at < size; at += kEntrySize)
        {
            uint32_t number = 0;
            readUInt32(payload + at + 2, number);
            numbers.push_back(number);
            numberLeads.push_back({payload[at], payload[at + 1]});
        }
        break;
    default:
        return false;
    }
    // read() passes no kind that is already held, so a tag enters the list once at most.
    if (isHeld(tag))
        order.push_back(tag);
    return true;
}

int64_t SoundDiverItemChunk::read(const uint8_t* bytes, uint64_t size)
{
    clear();
    // The header must be read before the other two tests, since it sets the length they look at.
    if (readChunkHeader(bytes, size) == 0 || length < kItemHeaderSize || !fits(size))
    {
        clear();
        return 0;
    }
    std::copy_n(bytes + 8, 4, itemBytes.begin());
    readUInt32(bytes + 12, itemNumber);
    std::copy_n(bytes + 16, 4, moreItemBytes.begin());
    const uint64_t end = kHeaderSize + length;
    uint64_t position = kHeaderSize + kItemHeaderSize;
    while (position < end)
    {
        // A byte that is no record tag ends the records, and the rest of the chunk is skipped
        // without being kept. The zero pad byte that encode() adds ends an item this way.
        const uint8_t tag = bytes[position++];
        if (!isRecordTag(tag))
            return static_cast<int64_t>(end);
        uint32_t count = 0;
        // The count is held against the bytes left behind the count itself, so neither this record
        // nor the step over it can pass the item's end.
        const int32_t used = readVarLen(bytes + position, end - position, count);
        if (used == 0 || count > end - position - static_cast<uint64_t>(used))
        {
            clear();
            return 0;
        }
        position += static_cast<uint64_t>(used);
        // A second record of a kind already held is passed over whole.
        if (!isHeld(tag) && !readRecord(tag, bytes + position, count))
        {
            clear();
            return 0;
        }
        position += count;
    }
    return static_cast<int64_t>(position);
}

void SoundDiverItemChunk::appendRecord(uint8_t tag, std::vector<uint8_t>& out) const
{
    // Gathered apart because the record's count comes before the payload and needs its final size.
    std::vector<uint8_t> payload;
    auto addText = [&payload](const std::string& text)
    { payload.insert(payload.end(), text.begin(), text.end()); };
    switch (tag)
    {
    case kTagText1:
        addText(text1);
        break;
    case kTagText2:
        addText(text2);
        break;
    case kTagText5:
        addText(text5);
        break;
    case kTagText6:
        addText(text6);
        break;
    case kTagData:
        // The zero goes out even when the prefix is empty, because readRecord() demands one
        // whenever the mark is set.
        if (hasPrefixMark())
        {
            addText(prefix);
            payload.push_back(0);
        }
        payload.insert(payload.end(), data.data(), data.data() + data.size());
        break;
    case kTagNumbers:
        for (size_t i = 0; i < numbers.size(); ++i)
        {
            // Leads belong to numbers by index, so an insertion or removal in the middle of
            // numbers shifts the pairing behind it.
            const std::array<uint8_t, 2> lead =
                i < numberLeads.size() ? numberLeads[i] : std::array<uint8_t, 2>{};
            payload.insert(payload.end(), lead.begin(), lead.end());
            uint8_t number[4];
            writeUInt32(numbers[i], number);
            payload.insert(payload.end(), number, number + 4);
        }
        break;
    default:
        return;
    }
    uint8_t count[4];
    const int32_t countSize = writeVarLen(static_cast<uint32_t>(payload.size()), count);
    out.push_back(tag);
    out.insert(out.end(), count, count + countSize);
    out.insert(out.end(), payload.begin(), payload.end());
}

std::vector<uint8_t> SoundDiverItemChunk::encode() const
{
    // The first 8 bytes stay zero until write() puts the chunk header there. A lone text1 of "Bas"
    // takes 20 + 1 + 1 + 3 = 25 bytes and is padded to 26, a length of 18.
    std::vector<uint8_t> out(kHeaderSize + kItemHeaderSize);
    std::copy(itemBytes.begin(), itemBytes.end(), out.begin() + 8);
    writeUInt32(itemNumber, out.data() + 12);
    std::copy(moreItemBytes.begin(), moreItemBytes.end(), out.begin() + 16);
    bool written[kTagText6 + 1] = {};
    // Kinds that were read come first. An item read as 3, 1 that is then given a text5 goes out as
    // 3, 1, 5.
    for (uint8_t tag : order)
    {
        if (isHeld(tag) && !written[tag])
            appendRecord(tag, out);
        written[tag] = true;
    }
    for (uint8_t tag : kWriteOrder)
    {
        if (isHeld(tag) && !written[tag])
            appendRecord(tag, out);
    }
    // The pad byte belongs to the length.
    if (!isEven(out.size()))
        out.push_back(0);
    return out;
}

uint64_t SoundDiverItemChunk::getDataSize()
{
    // Encodes the whole item just to measure it, so the cost grows with the data.
    return encode().size() - kHeaderSize;
}

int64_t SoundDiverItemChunk::write(uint8_t* bytes, uint64_t room)
{
    const std::vector<uint8_t> out = encode();
    if (!bytes || room < out.size() || out.size() - kHeaderSize > UINT32_MAX)
        return -1;
    // Set only after the checks, so a refused write leaves the length alone.
    length = static_cast<uint32_t>(out.size() - kHeaderSize);
    std::copy(out.begin(), out.end(), bytes);
    // Has to follow the copy, which would otherwise lay the zeros of encode() over the header.
    writeChunkHeader(bytes, room);
    return static_cast<int64_t>(out.size());
}
