/*
 * Checks that SoundDiver libraries are read, changed, written back and, when damaged, refused. The
 * tests lay out byte images by hand, feed them to the reader from memory or through a CFile, and
 * compare both the parsed fields and the bytes written back. One three-item image is the base for
 * the tests of whole libraries. The damaged cases are copies of it with a length, a byte or the
 * end changed, so their offsets depend on its exact layout.
 */
#include "sounddiverfile.h"

#include "cfile.h"
#include "filefixture.h"

#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Lays out a library by hand from the file's tables, in either byte order, so the reader is
// checked against bytes it did not write itself.
struct Layout
{
    bool little = false;
    Bytes out;

    // In a little-endian library the form's ID and type are stored backwards, FORM as MROF, while
    // the IDs of the chunks inside keep their normal spelling; callers pass reversed for the first
    // two.
    void id(const char* text, bool reversed = false)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(text[reversed ? 3 - i : i]));
    }
    void number(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(value >> (little ? 8 * i : 24 - 8 * i)));
    }
    void bytes(const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
    void text(const std::string& more) { out.insert(out.end(), more.begin(), more.end()); }
    void setNumber(size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out[at + size_t(i)] = uint8_t(value >> (little ? 8 * i : 24 - 8 * i));
    }
    // Opens a chunk; close() fills in its length.
    size_t open(const char* chunkID, bool reversed = false)
    {
        id(chunkID, reversed);
        number(0);
        return out.size();
    }
    // The length leaves out the eight bytes of ID and length field. Content and pad byte must be
    // in place first, since bytes appended later are not counted.
    void close(size_t start) { setNumber(start - 4, uint32_t(out.size() - start)); }
    void record(uint8_t tag, const std::string& payload)
    {
        out.push_back(tag);
        out.push_back(uint8_t(payload.size())); // all payloads here are below 128 bytes
        text(payload);
    }
};

// Two entries of two bytes and a 32-bit number, 12 bytes together. The image takes just the size
// from here; the entries are laid out again in the chosen byte order.
const std::string kNumbersPayload =
    std::string("\x00\x01", 2) + "\x11\x22\x33\x44" + std::string("\x00\x02", 2) + "\x55\x66\x77\x08";

// A library of three items: records 1, 3, 2, 6 without the prefix mark; a prefixed data
// record with a number list; and one with every other kind, in the order 5, 4, 1.
Bytes threeItemLibrary(bool little)
{
    // The image comes to 224 bytes: 12 for the form's ID, length and type, 62 for LHDR, 14 for
    // WSEQ, then items of 52, 52 and 32. Changing a payload here shifts the offsets that the
    // refusal test uses.
    Layout l{little, {}};
    const size_t form = l.open("FORM", little);
    l.id("SSLB", little);
    const size_t header = l.open("LHDR");
    l.number(7);
    l.number(3);
    l.number(9);
    for (int i = 0; i < 42; ++i)
        l.out.push_back(uint8_t(i));
    l.close(header);
    const size_t raw = l.open("WSEQ");
    l.text("abcdef");
    l.close(raw);

    const size_t first = l.open("ITEM");
    l.bytes({0x01, 0x00, 0x02, 0x03});
    l.number(0x01020304);
    l.bytes({0x04, 0x05, 0x06, 0x07});
    l.record(1, "Init Lead");
    // This data has a zero byte in it but the item has no prefix mark, so the reader must keep the
    // five bytes whole instead of ending a prefix at the zero.
    l.record(3, std::string("\xF0\x10\x20\x00\xF7", 5));
    l.record(2, "Bank A");
    l.record(6, "odd"); // 20 + 11 + 7 + 8 + 5 = 51 bytes: a pad byte makes the length even
    l.out.push_back(0);
    l.close(first);

    const size_t second = l.open("ITEM");
    l.bytes({0x00, 0xFF, 0x00, 0x00});
    l.number(42);
    l.bytes({0, 0, 0, 0});
    l.record(1, "Pad");
    l.record(3, std::string("prefix\0\x01\x02\x03", 10));
    l.out.push_back(4);
    l.out.push_back(uint8_t(kNumbersPayload.size()));
    Layout entries{little, {}};
    entries.bytes({0x00, 0x01});
    entries.number(0x11223344);
    entries.bytes({0x00, 0x02});
    entries.number(0x55667708);
    l.bytes(entries.out);
    l.out.push_back(0); // 20 + 5 + 12 + 14 = 51
    l.close(second);

    const size_t third = l.open("ITEM");
    l.bytes({0x09, 0x00, 0x00, 0x01});
    l.number(0xFFFFFFFE);
    l.bytes({1, 2, 3, 4});
    // Record 5 stands before record 1, so writing back unchanged needs the order of the records
    // kept, not sorted by tag.
    l.record(5, "five");
    l.record(1, "Bass");
    l.close(third);

    l.close(form);
    return l.out;
}

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

class SoundDiverLibrary : public FileFixture
{
protected:
    Bytes writeThrough(SoundDiverFile& library)
    {
        // The CFile is still open when the file is read back, so the bytes must have reached the
        // file by the time write() returns.
        CFile file(path("out.lib"), kFileFindOrCreateFile);
        EXPECT_TRUE(library.write(&file));
        return readFile(path("out.lib"));
    }
};

TEST_F(SoundDiverLibrary, AHandLaidLibraryReadsInBothByteOrdersAndWritesBackByteForByte)
{
    for (bool little : {false, true})
    {
        SCOPED_TRACE(little ? "little-endian" : "big-endian");
        const Bytes image = threeItemLibrary(little);
        EXPECT_EQ(image[0], little ? 'M' : 'F');
        SoundDiverFile library;
        ASSERT_EQ(library.read(image.data(), image.size()), int64_t(image.size()));
        EXPECT_EQ(library.form.getIsLittleEndian(), little);
        EXPECT_EQ(compareIFFID(library.form.getID(), "FORM"), 0);
        EXPECT_EQ(compareIFFID(library.form.formType, "SSLB"), 0);
        EXPECT_EQ(library.libraryHeader.getLength(), 54u);
        EXPECT_EQ(library.libraryHeader.firstNumber, 7u);
        EXPECT_EQ(library.libraryHeader.itemCount, 3u);
        EXPECT_EQ(library.libraryHeader.thirdNumber, 9u);
        EXPECT_EQ(library.libraryHeader.rawBytes.size(), 42u);
        EXPECT_EQ(library.rawChunk.getData(), Bytes({'a', 'b', 'c', 'd', 'e', 'f'}));
        ASSERT_EQ(library.items.size(), 3u);

        const SoundDiverItemChunk& first = *library.items[0];
        EXPECT_EQ(first.getLength(), 44u);
        EXPECT_EQ(first.itemNumber, 0x01020304u);
        EXPECT_EQ(first.text1, "Init Lead");
        EXPECT_EQ(first.text2, "Bank A");
        EXPECT_EQ(first.text6, "odd");
        EXPECT_TRUE(first.prefix.empty());
        EXPECT_EQ(first.data, ByteVector(reinterpret_cast<const uint8_t*>("\xF0\x10\x20\x00\xF7"), 5));

        const SoundDiverItemChunk& second = *library.items[1];
        EXPECT_TRUE(second.hasPrefixMark());
        EXPECT_EQ(second.prefix, "prefix");
        EXPECT_EQ(second.data, ByteVector(reinterpret_cast<const uint8_t*>("\x01\x02\x03"), 3));
        EXPECT_EQ(second.numbers, std::vector<uint32_t>({0x11223344, 0x55667708}));

        const SoundDiverItemChunk& third = *library.items[2];
        EXPECT_EQ(third.itemNumber, 0xFFFFFFFEu);
        EXPECT_EQ(third.text5, "five");
        EXPECT_EQ(third.text1, "Bass");

        // Every item, prefix and number list included, goes back unchanged.
        EXPECT_EQ(writeThrough(library), image);
        SoundDiverFile again;
        CFile file(path("out.lib"), kFileFind);
        // read() must return the full length after scan() on the same open file, so scanning may
        // not use up the bytes.
        EXPECT_TRUE(again.scan(&file));
        EXPECT_EQ(again.read(&file), int64_t(image.size()));
        EXPECT_EQ(writeThrough(again), image);
    }
}

TEST_F(SoundDiverLibrary, WritingCountsTheItemsAndPadsAnOddItemInsideItsLength)
{
    SoundDiverFile library;
    const Bytes image = threeItemLibrary(false);
    ASSERT_GT(library.read(image.data(), image.size()), 0);
    library.items.resize(1);
    auto item = std::make_unique<SoundDiverItemChunk>();
    item->setID("ITEM");
    item->text1 = "abc"; // 12 item bytes + 5 record bytes: odd
    library.items.push_back(std::move(item));
    library.items.push_back(std::make_unique<SoundDiverItemChunk>());
    library.items.back()->setID("ITEM");
    const Bytes written = writeThrough(library);
    EXPECT_EQ(library.libraryHeader.itemCount, 3u);
    EXPECT_EQ(library.items[1]->getLength(), 18u);

    SoundDiverFile again;
    ASSERT_EQ(again.read(written.data(), written.size()), int64_t(written.size()));
    EXPECT_EQ(again.libraryHeader.itemCount, 3u);
    ASSERT_EQ(again.items.size(), 3u);
    EXPECT_EQ(again.items[1]->text1, "abc");
    EXPECT_EQ(again.items[2]->getLength(), 12u);
    // The form's length is what follows its length field; the odd item ends with its pad byte.
    EXPECT_EQ(written.size() - 8,
              (uint32_t(written[4]) << 24 | written[5] << 16 | written[6] << 8 | written[7]));
    // The last item has no records and takes 8 + 12 = 20 bytes, so the odd item ends where those
    // begin.
    const size_t oddEnd = written.size() - 20;
    EXPECT_EQ(written[oddEnd - 1], 0);
    EXPECT_EQ(written[oddEnd - 2], 'c');
}

// Reads a lone ITEM chunk with no form around it. The second record of tag 1 is stepped over by
// its count, so the one of tag 2 behind it is still found. Tag 7 stops the parsing: the tag 6
// record after it is not taken up, yet read() returns the length of the whole chunk.
TEST_F(SoundDiverLibrary, ASecondRecordOfAKindHeldIsPassedOverAndReadingGoesOn)
{
    Layout l;
    const size_t item = l.open("ITEM");
    l.bytes(Bytes(12, 0));
    l.record(1, "first");
    l.record(1, "second");
    l.record(2, "two");
    l.record(7, "");
    l.record(6, "after the end");
    l.close(item);
    SoundDiverItemChunk chunk;
    EXPECT_EQ(chunk.read(l.out.data(), l.out.size()), int64_t(l.out.size()));
    EXPECT_EQ(chunk.text1, "first");
    EXPECT_EQ(chunk.text2, "two");
    EXPECT_TRUE(chunk.text6.empty());
}

TEST_F(SoundDiverLibrary, ACutOrLyingLibraryIsRefusedWhole)
{
    const Bytes good = threeItemLibrary(false);
    // Offset of the first item. Its length field is at + 4 and the count of its first record at +
    // 21. The second item starts at + 52, with the zero that ends its prefix at 33 and the count
    // of its number list at 38.
    const size_t items = 12 + 62 + 14;
    struct Case
    {
        const char* name;
        size_t cut; // bytes kept, 0 for all
        size_t at;  // where to set a 32-bit number or a byte
        uint32_t value;
        bool isByte;
    };
    // A form length of 224 claims 232 bytes of a 224-byte image. The cut to 30 and the form length
    // of 22 agree with each other, so there it is the header chunk, 54 long with 10 bytes left,
    // that has to cause the refusal.
    const Case cases[] = {
        {"cut inside the last item", good.size() - 3, 0, 0, false},
        {"form longer than the file", 0, 4, uint32_t(good.size()), false},
        {"form shorter than its type", 0, 4, 2, false},
        {"library header cut by the form", 30, 4, 22, false},
        {"item shorter than its header bytes", 0, items + 4, 4, false},
        {"item longer than the form", 0, items + 4, 1000, false},
        {"record running past its item", 0, items + 21, 0x7F, true},
        {"count far past its item", 0, items + 21, 0xFF, true},
        {"numbers not in whole entries", 0, items + 52 + 38, 11, true},
        {"prefix without its end", 0, items + 52 + 33, 'x', true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes bad = good;
        if (c.cut)
            bad.resize(c.cut);
        if (c.at && c.isByte)
            bad[c.at] = uint8_t(c.value);
        else if (c.at)
        {
            Layout l{false, bad};
            l.setNumber(c.at, c.value);
            bad = l.out;
        }
        SoundDiverFile library;
        // A good read comes first so that there are items to lose; without it an empty list after
        // the refusal would prove nothing.
        ASSERT_GT(library.read(good.data(), good.size()), 0);
        EXPECT_EQ(library.read(bad.data(), bad.size()), 0);
        EXPECT_TRUE(library.items.empty());
        // The count is still 3 while the list is empty, so it can't stand in for items.size()
        // after a refusal.
        EXPECT_EQ(library.libraryHeader.itemCount, 3u);
    }
    SoundDiverFile library;
    EXPECT_EQ(library.read(nullptr, 0), 0);
    EXPECT_EQ(library.read(good.data(), 11), 0);
}

// With its type changed to XSLB the file fails scan(), but read() still accepts the form and
// returns its whole length, leaving the header and items empty. A nonzero result from read() is
// therefore no proof of a library.
TEST_F(SoundDiverLibrary, OnlyAnSSLBFormScansAndAnotherFormHasNoLibraryHeader)
{
    Bytes other = threeItemLibrary(false);
    other[8] = 'X';
    put("other.lib", std::string(other.begin(), other.end()));
    SoundDiverFile library;
    CFile file(path("other.lib"), kFileFind);
    EXPECT_FALSE(library.scan(&file));
    EXPECT_EQ(library.read(&file), int64_t(other.size()));
    EXPECT_EQ(library.libraryHeader.getLength(), 0u);
    EXPECT_TRUE(library.items.empty());
    CFile missing(path("missing.lib"), kFileFind);
    EXPECT_FALSE(library.scan(&missing));
    EXPECT_EQ(library.read(&missing), 0);
    EXPECT_FALSE(library.write(&missing));
}
