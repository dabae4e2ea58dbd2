/*
 * Checks the reading and writing of standard MIDI files from the bottom up: single events, then
 * track chunks, then whole files. Most input is spelled out as bytes, where a successful read
 * returns the number of bytes used, and refused input must leave nothing half-read behind. The
 * tests on disk use a fixture for their paths and a Python script as an independent reader and
 * writer. Both sides print events in the same text form, so listing() can be compared directly
 * with the script's output.
 */
#include "cfile.h"
#include "filecontents.h"
#include "filefixture.h"
#include "midievent.h"
#include "mtrkchunk.h"
#include "smf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
// begin() of an initializer list is a plain pointer, and this constructor takes a pointer and a
// length, not a pair of iterators.
ByteVector bytes(std::initializer_list<uint8_t> list)
{
    return ByteVector(list.begin(), list.size());
}

// Returns a new Event that the caller owns. The tests pass it straight to addEvent and do not
// delete it. The bytes are in the held form, without a length byte.
Event* event(uint32_t delta, std::initializer_list<uint8_t> list)
{
    auto* made = new Event();
    made->set(bytes(list), delta);
    return made;
}

std::vector<uint8_t> written(const Event& event)
{
    // The four spare bytes give room to notice a write that is longer than getTotalSize() claims,
    // since the returned size decides how much is kept.
    std::vector<uint8_t> out(event.getTotalSize() + 4, 0xEE);
    const int64_t size = event.write(out.data(), out.size());
    // A refused write returns a negative size and becomes an empty vector, which the tests compare
    // against.
    out.resize(size < 0 ? 0 : static_cast<size_t>(size));
    return out;
}

// The same listing the outside reader prints.
std::string listing(const SMF& smf)
{
    std::string text = "format " + std::to_string(smf.header.format) + " tracks " +
                       std::to_string(smf.header.trackCount) + " division " +
                       std::to_string(smf.header.division) + "\n";
    for (size_t t = 0; t < smf.tracks.size(); ++t)
    {
        // Events hold the time since the one before, while the listing shows the time since the
        // start of the track: deltas 0, 0 and 480 print as 0, 0 and 480, and a further 10 would
        // print as 490.
        uint64_t tick = 0;
        for (size_t e = 0; e < smf.tracks[t]->getEventCount(); ++e)
        {
            const Event* event = smf.tracks[t]->getEvent(e);
            tick += event->getDeltaTime();
            text += std::to_string(t) + " " + std::to_string(tick) + " " + event->createHexString() + "\n";
        }
    }
    return text;
}

std::string runReference(const std::string& mode, const std::string& path)
{
    const std::string command = "python3 '" MORVA_SMF_REFERENCE_SCRIPT "' " + mode + " '" + path + "'";
    // The deleter closes the pipe on every way out and is not called when popen returns null. In
    // that case the loop does not run and the output stays empty.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    char buffer[4096];
    // A line longer than the buffer arrives in pieces, and appending them joins it again.
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()))
        output += buffer;
    return output;
}
} // namespace

TEST(MIDIEvent, WritesWhatItReads)
{
    const struct
    {
        // The bytes as they stand in a file: delta time, status, then a length for
        // system-exclusive and meta events. The held form drops the delta and the length, so F0 03
        // 01 02 F7 is held as F0 01 02 F7. In the second case the delta 81 00 is 1 * 128 + 0 =
        // 128.
        std::vector<uint8_t> file;
        uint32_t delta;
        ByteVector held;
    } cases[] = {
        {{0x00, 0x90, 0x3C, 0x64}, 0, bytes({0x90, 0x3C, 0x64})},
        {{0x81, 0x00, 0xC3, 0x05}, 128, bytes({0xC3, 0x05})},
        {{0x00, 0xF0, 0x03, 0x01, 0x02, 0xF7}, 0, bytes({0xF0, 0x01, 0x02, 0xF7})},
        {{0x00, 0xF7, 0x01, 0x7F}, 0, bytes({0xF7, 0x7F})},
        {{0x60, 0xFF, 0x03, 0x02, 'h', 'i'}, 0x60, bytes({0xFF, 0x03, 'h', 'i'})},
        {{0x78, 0xFF, 0x2F, 0x00}, 120, bytes({0xFF, 0x2F})},
        {{0x00, 0xF8}, 0, bytes({0xF8})},
    };
    for (const auto& c : cases)
    {
        Event event;
        ASSERT_EQ(event.read(c.file.data(), c.file.size()), static_cast<int64_t>(c.file.size()));
        EXPECT_EQ(event, c.held) << c.held.createHexString();
        EXPECT_EQ(event.getDeltaTime(), c.delta);
        EXPECT_EQ(event.getTotalSize(), c.file.size());
        EXPECT_EQ(written(event), c.file);
        // One byte too few must be reported as -1, not written in part.
        EXPECT_EQ(event.write(std::vector<uint8_t>(c.file.size()).data(), c.file.size() - 1), -1);
    }

    // 127 data bytes take one length byte; 128 take two.
    for (size_t data : {127u, 128u})
    {
        ByteVector exclusive = bytes({0xF0});
        // The closing F7 counts as data, so the loop adds one byte less: 126 fillers and the F7
        // make 127.
        for (size_t i = 0; i < data - 1; ++i)
            exclusive.push_back(static_cast<uint8_t>(i & 0x7F));
        exclusive.push_back(0xF7);
        Event sysex;
        sysex.set(exclusive, 0);
        const std::vector<uint8_t> out = written(sysex);
        ASSERT_EQ(out.size(), sysex.getTotalSize());
        // Delta, status, length and data: 1 + 1 + 1 + 127 = 130, or 1 + 1 + 2 + 128 = 132. The
        // length 128 is written as 81 00, which is why its first byte is 0x81.
        EXPECT_EQ(out.size(), 1 + 1 + (data == 127 ? 1 : 2) + data);
        EXPECT_EQ(out[2], data == 127 ? 0x7F : 0x81);
    }
}

TEST(MIDIEvent, RefusesWhatAFileCannotHold)
{
    const struct
    {
        const char* what;
        std::vector<uint8_t> file;
        // The status a data byte at the start of the event would continue; 0 stands for none. A
        // meta status cannot be continued, so 0xFF is refused as well.
        uint8_t runningStatus;
    } cases[] = {
        {"a data byte without a running status", {0x00, 0x3C, 0x64}, 0},
        {"a data byte after a meta event", {0x00, 0x75, 0x64}, 0xFF},
        {"a status the table gives no length", {0x00, 0xFE}, 0},
        {"a note-on cut short", {0x00, 0x90, 0x3C}, 0},
        {"a delta time alone", {0x00}, 0},
        {"a delta time that does not end", {0x81, 0x80}, 0},
        {"a delta time of five bytes", {0x81, 0x80, 0x80, 0x80, 0x00, 0xF8}, 0},
        {"a system-exclusive length past the end", {0x00, 0xF0, 0x05, 0x01, 0xF7}, 0},
        {"a length near 4 GiB", {0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0x7F, 0x01}, 0},
        {"a meta event without its type", {0x00, 0xFF}, 0},
        {"a meta length past the end", {0x00, 0xFF, 0x01, 0x09, 'a'}, 0},
    };
    for (const auto& c : cases)
    {
        Event event;
        // Filled beforehand, so a read that stores bytes before it finds the fault would show.
        event.set(bytes({0x80, 1, 2}), 9);
        EXPECT_EQ(event.read(c.file.data(), c.file.size(), c.runningStatus), 0) << c.what;
        EXPECT_EQ(event, bytes({0x80, 1, 2})) << c.what << ": left as it was";
    }

    // A delta of 0x10 and two data bytes, with the status 0x92 coming from the caller. Three bytes
    // are used, but the event holds its own status, so writing it takes four.
    const uint8_t running[] = {0x10, 0x3C, 0x00};
    Event continued;
    ASSERT_EQ(continued.read(running, sizeof running, 0x92), 3);
    EXPECT_EQ(continued, bytes({0x92, 0x3C, 0x00}));
    EXPECT_EQ(written(continued), (std::vector<uint8_t>{0x10, 0x92, 0x3C, 0x00}))
        << "written with its status";

    Event empty;
    EXPECT_EQ(written(empty), std::vector<uint8_t>{});
    Event metaAlone;
    metaAlone.set(bytes({0xFF}), 0);
    EXPECT_EQ(written(metaAlone), std::vector<uint8_t>{});
    Event tooLate;
    // Four bytes of seven bits hold at most 2^28 - 1, and 0x10000000 is one more.
    tooLate.set(bytes({0xF8}), 0x10000000);
    EXPECT_EQ(written(tooLate), std::vector<uint8_t>{}) << "a delta beyond four bytes";
}

TEST(MTrkChunk, EndsWithAnEndOfTrackAndWritesItsRealLength)
{
    // The chunk is 8 header bytes and 7 of events: a note-on, then one without its status byte.
    // There is no end of track, so the read adds one as the third event.
    const uint8_t withoutEnd[] = {'M', 'T', 'r', 'k', 0, 0, 0, 7, 0x00, 0x90, 0x3C, 0x64, 0x10, 0x3C, 0x00};
    MTrkChunk track;
    ASSERT_EQ(track.read(withoutEnd, sizeof withoutEnd), 15);
    ASSERT_EQ(track.getEventCount(), 3u);
    EXPECT_EQ(*track.getEvent(1), bytes({0x90, 0x3C, 0x00})) << "running status";
    EXPECT_TRUE(track.getEvent(2)->isMeta(0x2F));
    EXPECT_EQ(track.getEvent(2)->getDeltaTime(), 120u);
    // The 7 bytes read plus 4 for the added end of track, whose delta of 120 fits in one byte.
    // Writing needs one more, 12, because the second note gets its status byte back.
    EXPECT_EQ(track.getLength(), 11u);
    EXPECT_EQ(track.checkForEndOfTrack(), 0);
    EXPECT_EQ(track.getDataSize(), 12u) << "the running status is written out";

    std::vector<uint8_t> out(20);
    // 8 header bytes and 12 of events make 20, so 19 are refused.
    EXPECT_EQ(track.write(out.data(), 19), -1);
    ASSERT_EQ(track.write(out.data(), out.size()), 20);
    EXPECT_EQ(out[7], 12) << "the length field counts the bytes behind the header";
    EXPECT_EQ(track.getLength(), 11u) << "the held length is left";

    const uint8_t withEnd[] = {'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00};
    // Reading into a track that already holds events replaces them: one is left, not four.
    ASSERT_EQ(track.read(withEnd, sizeof withEnd), 12);
    EXPECT_EQ(track.getEventCount(), 1u);
    EXPECT_EQ(track.getLength(), 4u);

    MTrkChunk empty;
    EXPECT_EQ(empty.write(out.data(), out.size()), 0);
    // Returns the number of bytes the added event takes. The earlier call returned 0 because that
    // track already had its end.
    EXPECT_EQ(empty.checkForEndOfTrack(), 4);
    EXPECT_EQ(empty.getLength(), 4u);

    // The copy has its own events, so clearing the original must not empty it.
    MTrkChunk copy(track);
    track.clear();
    EXPECT_EQ(copy.getEventCount(), 1u);
    EXPECT_EQ(copy.getEvent(0)->getStatus(), 0xFF);
}

TEST(MTrkChunk, RefusesEventsThatDoNotFillItsLength)
{
    const struct
    {
        const char* what;
        std::vector<uint8_t> chunk;
    } cases[] = {
        {"length past the bytes", {'M', 'T', 'r', 'k', 0, 0, 0, 9, 0x00, 0xFF, 0x2F, 0x00}},
        {"an event past the length", {'M', 'T', 'r', 'k', 0, 0, 0, 3, 0x00, 0xFF, 0x2F, 0x00}},
        {"a running-status gap", {'M', 'T', 'r', 'k', 0, 0, 0, 7, 0x00, 0xFF, 0x2F, 0x00, 0x00, 0x75, 0x10}},
        {"a header cut short", {'M', 'T', 'r', 'k', 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        MTrkChunk track;
        EXPECT_EQ(track.read(c.chunk.data(), c.chunk.size()), 0) << c.what;
        EXPECT_EQ(track.getEventCount(), 0u) << c.what;
    }
    const uint8_t other[] = {'J', 'U', 'N', 'K', 0, 0, 0, 1, 0x00};
    MTrkChunk track;
    // A chunk of another kind is not an error. The read returns its full size, 8 + 1, so a caller
    // can step over it, and stores no events.
    EXPECT_EQ(track.read(other, sizeof other), 9);
    EXPECT_EQ(track.getEventCount(), 0u);
}

TEST(SMF, ReadsAllOrNothing)
{
    // A header chunk of 14 bytes and one track of 12, which gives the 26 that a full read returns.
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0,   0, 0, 6, 0, 0,    0,    1,    0,
                                 96,  'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00};
    SMF smf;
    ASSERT_EQ(smf.read(file.data(), file.size()), 26);
    ASSERT_EQ(smf.tracks.size(), 1u);
    EXPECT_EQ(smf.read(file.data(), file.size()), 26);
    EXPECT_EQ(smf.tracks.size(), 2u) << "a second read appends";

    for (size_t cut = 0; cut < file.size(); ++cut)
        EXPECT_EQ(SMF().read(file.data(), cut), 0) << "cut to " << cut;

    std::vector<uint8_t> moreTracks = file;
    // Bytes 10 and 11 hold the track count with the high byte first, so both at 0xFF claim 65535.
    moreTracks[11] = 0xFF;
    moreTracks[10] = 0xFF;
    SMF claimed;
    // Differs from the 96 in the file, so a header stored before the tracks were checked would
    // show.
    claimed.header.division = 7;
    EXPECT_EQ(claimed.read(moreTracks.data(), moreTracks.size()), 0) << "65535 tracks claimed, one present";
    EXPECT_TRUE(claimed.tracks.empty());
    EXPECT_EQ(claimed.header.division, 7) << "the header is left as it was";

    std::vector<uint8_t> notMidi = file;
    notMidi[3] = 'D';
    EXPECT_EQ(SMF().read(notMidi.data(), notMidi.size()), 0);
    EXPECT_EQ(SMF().read(nullptr, 0), 0);
}

TEST(SMF, CountsEventsAgainstItsBoundBeforeStoringThem)
{
    // Two tracks of two and three events; the second holds no end of track, which the read adds.
    const std::vector<uint8_t> file = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96,                                  //
        'M', 'T', 'r', 'k', 0, 0, 0, 7, 0x00, 0xC0, 0x05, 0x00, 0xFF, 0x2F, 0x00,           //
        'M', 'T', 'r', 'k', 0, 0, 0, 10, 0x00, 0x90, 0x3C, 0x64, 0x60, 0x3C, 0x00, 0x00, 0x3E, 0x50};
    const struct
    {
        uint64_t maxEvents;
        bool read;
    } cases[] = {{0, false}, {1, false}, {2, false}, {4, false}, {5, true}, {UINT64_MAX, true}};
    for (const auto& c : cases)
    {
        SMF smf;
        smf.maxEvents = c.maxEvents;
        smf.header.division = 7;
        EXPECT_EQ(smf.read(file.data(), file.size()) > 0, c.read) << c.maxEvents;
        EXPECT_EQ(smf.exceededMaxEvents, !c.read) << c.maxEvents;
        EXPECT_EQ(smf.tracks.size(), c.read ? 2u : 0u) << c.maxEvents;
        if (!c.read)
        {
            EXPECT_EQ(smf.header.division, 7) << "left as it was";
        }
    }

    SMF damaged;
    damaged.maxEvents = 1;
    // Twenty bytes end inside the first track's header, which starts at 14 and needs 8. The flag
    // must tell this kind of failure from a file with too many events.
    EXPECT_EQ(damaged.read(file.data(), 20), 0);
    EXPECT_FALSE(damaged.exceededMaxEvents) << "cut short, not too many events";

    MTrkChunk track;
    // Offset 14 skips the file header. Going over the bound returns -1, where malformed bytes
    // return 0. With a bound of 2 the track reads its own 8 + 7 = 15 bytes and leaves the second
    // track alone.
    EXPECT_EQ(track.read(file.data() + 14, file.size() - 14, 1), -1);
    EXPECT_EQ(track.getEventCount(), 0u);
    EXPECT_EQ(track.read(file.data() + 14, file.size() - 14, 2), 15);
    EXPECT_EQ(track.getEventCount(), 2u);
}

using SMFFile = FileFixture;

TEST_F(SMFFile, RefusesAFileLargerThanAnyPresetBeforeReadingIt)
{
    const uint8_t head[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                            'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00};
    std::FILE* out = std::fopen(path("huge.mid").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(head, 1, sizeof head, out);
    std::fclose(out);
    CFile file(path("huge.mid"), kFileFind);
    // Read once at its normal size, so the later refusal can be put down to the size alone.
    ASSERT_GT(SMF().read(&file), 0) << "a good file";
    // Zeros behind the track, as a hole: nothing is stored on disk.
    ASSERT_EQ(truncate(path("huge.mid").c_str(), kMaxFileContentsSize + 1), 0);
    // scan() still recognises the file by its start; it is read() that applies the size limit,
    // here passed by one byte.
    EXPECT_TRUE(SMF().scan(&file));
    EXPECT_EQ(SMF().read(&file), 0);
}

TEST_F(SMFFile, WritesOneTrackAsFormat0AndMoreAsFormat1)
{
    SMF smf;
    smf.header.division = 480;
    smf.tracks.push_back(std::make_unique<MTrkChunk>());
    smf.tracks[0]->addEvent(event(0, {0xFF, 0x51, 0x07, 0xA1, 0x20}));
    smf.tracks[0]->addEvent(event(0, {0x90, 0x3C, 0x64}));
    smf.tracks[0]->addEvent(event(480, {0x80, 0x3C, 0x40}));

    CFile file(path("one.mid"), kFileFindOrCreateFile);
    ASSERT_TRUE(smf.write(&file));
    // The write sets the format and the track count from the tracks it holds; the test has set
    // just the division.
    EXPECT_EQ(smf.header.format, 0);
    EXPECT_EQ(smf.header.trackCount, 1);
    EXPECT_TRUE(SMF().scan(&file));
    SMF back(&file);
    // The tracks were built without an end of track. Since a track that is read back ends with
    // one, the listings agree only if the write adds it to the held tracks too.
    EXPECT_EQ(listing(back), listing(smf));

    smf.tracks.push_back(std::make_unique<MTrkChunk>(*smf.tracks[0]));
    smf.tracks.push_back(std::make_unique<MTrkChunk>());
    smf.tracks[2]->addEvent(event(0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    CFile two(path("two.mid"), kFileFindOrCreateFile);
    ASSERT_TRUE(smf.write(&two));
    EXPECT_EQ(smf.header.format, 1);
    EXPECT_EQ(smf.header.trackCount, 3);
    // The outside reader sees the same header and events.
    EXPECT_EQ(runReference("list", path("two.mid")), listing(smf));
    EXPECT_EQ(listing(SMF(&two)), listing(smf));

    // A meta event without a type cannot be written, and that one event must make the write of the
    // whole file return false.
    smf.tracks[1]->addEvent(event(0, {0xFF}));
    CFile broken(path("broken.mid"), kFileFindOrCreateFile);
    EXPECT_FALSE(smf.write(&broken)) << "a track that cannot be written fails the file";

    CFile missing(path("missing.mid"), kFileFind);
    EXPECT_FALSE(SMF().scan(&missing));
    EXPECT_EQ(SMF().read(&missing), 0);
    CFile folder(path("home"), kFileFind);
    EXPECT_EQ(SMF().read(&folder), 0);
}

TEST_F(SMFFile, ReadsAFileWrittenFromThePublishedLayout)
{
    // The script writes the file and prints the listing of what it wrote, so the expected text
    // does not come from the code under test. Empty output means it did not run.
    const std::string expected = runReference("write", path("reference.mid"));
    ASSERT_NE(expected, "") << "python3 did not run";
    CFile file(path("reference.mid"), kFileFind);
    SMF smf;
    ASSERT_GT(smf.read(&file), 0);
    EXPECT_EQ(smf.tracks.size(), 2u) << "the foreign chunk counts against the track count";
    EXPECT_EQ(listing(smf), expected);
}
