// morva-render from outside: the executable, given a recording test instrument or the real
// module, and the pieces it is built from.

#include "cfile.h"
#include "demophrase.h"
#include "midisong.h"
#include "renderoptions.h"
#include "smf.h"
#include "songfile.h"
#include "wavwriter.h"

#include <gtest/gtest.h>

#include <cmath>

#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// One message of a track under construction. Its tick is the sum of all deltas up to and including
// its own: deltas of 96, 0 and 96 put three messages at ticks 96, 96 and 192.
struct TimedMessage
{
    uint32_t delta;
    // Status byte first. A meta event is given as 0xFF, its type and its data, without the length
    // byte a MIDI file has between them.
    std::vector<uint8_t> bytes;
};

// Hands back a raw pointer that the caller must own at once: the tests either pass it to
// `tracks.emplace_back` or wrap it in a `std::unique_ptr`. Messages must come in playing order,
// since a delta cannot go backwards.
MTrkChunk* track(std::initializer_list<TimedMessage> messages)
{
    auto* made = new MTrkChunk();
    for (const TimedMessage& message : messages)
    {
        auto* event = new Event();
        event->set(ByteVector(message.bytes.data(), message.bytes.size()), message.delta);
        made->addEvent(event);
    }
    return made;
}

// 120 BPM until tick 192, then 60 BPM: a note of part 2 from tick 96 to 192 (0.5 s to 1 s),
// one on channel 5 from tick 288 to 336 (2 s to 2.5 s), one on channel 7 that no part plays.
SMF twoNotes(uint16_t format = 1)
{
    SMF smf;
    smf.header.format = format;
    // Ticks per quarter note, so 96 ticks last 0.5 s at 120 BPM and 1 s at 60 BPM.
    smf.header.division = 96;
    // The conductor track: 3/4 time (the 2 is the power of two of the denominator), then tempos in
    // microseconds per quarter note. 0x07A120 is 500000, or 120 BPM, and 0x0F4240 is 1000000, or
    // 60 BPM. It ends at tick 192 + 144 = 336, together with the last note.
    smf.tracks.emplace_back(track({{0, {0xFF, 0x58, 3, 2, 24, 8}},
                                   {0, {0xFF, 0x51, 0x07, 0xA1, 0x20}},
                                   {192, {0xFF, 0x51, 0x0F, 0x42, 0x40}},
                                   {144, {0xFF, 0x2F}}}));
    // The low nibble of a status byte is the channel less one: 0x91 is channel 2, 0x94 channel 5
    // and 0x96 channel 7. The note on channel 7 has no note-off, so exactly one message is left
    // out when the song is loaded.
    smf.tracks.emplace_back(track({{96, {0x91, 60, 100}},
                                   {0, {0x96, 62, 100}},
                                   {96, {0x81, 60, 0}},
                                   {96, {0x94, 64, 90}},
                                   {48, {0x84, 64, 0}},
                                   {0, {0xFF, 0x2F}}}));
    smf.header.trackCount = static_cast<uint16_t>(smf.tracks.size());
    return smf;
}

struct Wav
{
    int channels = 0;
    int rate = 0;
    int64_t frames = 0;
    std::vector<float> samples;
    // Samples are interleaved: with 8 channels, channel 2 of frame 10 is sample 82. There is no
    // range check, so tests assert the channel count before they index.
    float at(int64_t frame, int channel) const { return samples[frame * channels + channel]; }
    // The first frame at which the channel is not silent, or -1.
    // The first frame that stands out from the instrument's noise floor.
    int64_t loudOnset(int channel, int64_t from = 0) const
    {
        for (int64_t frame = from; frame < frames; ++frame)
        {
            // About -80 dB below full scale. The real module may put out tiny values before a
            // note, which the exact comparison in `onset` would take for its start.
            if (std::fabs(at(frame, channel)) > 1e-4f)
                return frame;
        }
        return -1;
    }
    int64_t onset(int channel, int64_t from = 0) const
    {
        for (int64_t frame = from; frame < frames; ++frame)
        {
            // An exact comparison, meant for the recording instrument, whose silence is expected
            // to be exactly zero.
            if (at(frame, channel) != 0.0f)
                return frame;
        }
        return -1;
    }
};

// A file that cannot be opened gives an empty `Wav` with 0 channels, so a test's check of the
// channel count fails before any sample is touched.
Wav readWav(const std::string& path)
{
    Wav wav;
    // libsndfile wants this structure zeroed before it opens a file for reading; the format field
    // is taken as input otherwise.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return wav;
    wav.channels = info.channels;
    wav.rate = info.samplerate;
    wav.frames = info.frames;
    wav.samples.resize(static_cast<size_t>(info.frames * info.channels));
    // Counts frames, not single samples, which is why the buffer holds frames times channels.
    sf_readf_float(file, wav.samples.data(), info.frames);
    sf_close(file);
    return wav;
}

// Gives each test a temporary folder of its own, in which the tool runs and leaves its files. What
// is set in the environment here reaches the tool because `std::system` starts it as a child of
// the test process.
class RenderTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // `mkdtemp` replaces the six X in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/morva-render-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // The real module makes its library folders and reads its preferences here.
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"})
            setenv(variable, (folder / variable).c_str(), 1);
        // `logLines` reads this file back; it is how a test sees what the recording instrument was
        // sent.
        setenv("MORVA_RECORDER_LOG", path("recorder.log").c_str(), 1);
    }
    void TearDown() override
    {
        for (const char* variable :
             {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "MORVA_RECORDER_LOG"})
            unsetenv(variable);
        // Removes links themselves, not what they point to, so the real module linked into a
        // test's folder survives.
        std::filesystem::remove_all(folder);
    }

    std::string path(const std::string& name) const { return (folder / name).string(); }

    void writeSong(const std::string& name, SMF smf)
    {
        CFile file(path(name), kFileFindOrCreateFile);
        // A failed assertion here marks the test as failed but returns only from this helper; the
        // test body goes on. The same holds for `writeSparse`.
        ASSERT_TRUE(smf.write(&file));
    }

    void writeBytes(const std::string& name, const std::string& bytes)
    {
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement and the tool can read it right away.
        std::ofstream(path(name), std::ios::binary) << bytes;
    }

    // Zeros up to `size` bytes after `start`, as a hole: nothing is stored on disk.
    void writeSparse(const std::string& name, const std::string& start, uint64_t size)
    {
        writeBytes(name, start);
        ASSERT_EQ(truncate(path(name).c_str(), static_cast<off_t>(size)), 0);
    }

    // Runs a shell command in the test's folder; answers its exit code, with its output
    // in `output` and `errors`.
    int shell(const std::string& line)
    {
        // The redirections belong to the last command in `line`; a command before `&&` or `;`
        // keeps the test's own output. Both files are emptied when that command starts, so
        // `output` and `errors` normally tell of the latest call alone.
        const std::string command = "cd '" + folder.string() + "' && " + line + " >'" + path("stdout") +
                                    "' 2>'" + path("stderr") + "'";
        const int status = std::system(command.c_str());
        output = read("stdout");
        errors = read("stderr");
        // -1 means that the shell itself did not exit normally. No exit code has that value, so no
        // expectation on a code can match it by chance.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Runs the tool in the test's folder; answers its exit code.
    int run(const std::vector<std::string>& arguments)
    {
        // Every argument is put in single quotes, so blanks and empty strings arrive as they are,
        // but an argument must not hold a single quote itself.
        std::string command = "'" MORVA_RENDER_PATH "'";
        for (const std::string& argument : arguments)
            command += " '" + argument + "'";
        return shell(command);
    }

    // A file that does not exist reads as an empty string, so a missing log simply gives no lines.
    std::string read(const std::string& name) const
    {
        std::ifstream file(path(name), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::vector<std::string> logLines(const std::string& kind) const
    {
        std::vector<std::string> lines;
        std::istringstream log(read("recorder.log"));
        for (std::string line; std::getline(log, line);)
        {
            // True only if the line starts with the kind and a blank. What follows the blank is
            // returned, in the order of the log: `event 24000 91 60 100` becomes `24000 91 60
            // 100`.
            if (line.rfind(kind + " ", 0) == 0)
                lines.push_back(line.substr(kind.size() + 1));
        }
        return lines;
    }

    std::filesystem::path folder;
    std::string output;
    std::string errors;
};
} // namespace

TEST(MidiSong, LaysTheSongOnTheSampleClockThroughItsTempoMap)
{
    MidiSong song;
    std::string error;
    ASSERT_TRUE(song.load(twoNotes(), 48000.0, error)) << error;
    EXPECT_EQ(song.lengthFrames, 120000u) << "tick 336: 1 s at 120 BPM, then 1.5 s at 60 BPM";
    EXPECT_EQ(song.skippedChannelMessages, 1u) << "channel 7";
    // The note-on and note-off of channels 2 and 5. Tempo, meter and end-of-track events are not
    // among the messages.
    ASSERT_EQ(song.messages.size(), 4u);
    // Tick 96 is 0.5 s, so frame 24000. Tick 288 is 1 s for the first 192 ticks and another second
    // for 96 ticks at 60 BPM, so frame 96000.
    const struct
    {
        uint64_t frame;
        uint8_t status;
    } expected[] = {{24000, 0x91}, {48000, 0x81}, {96000, 0x94}, {120000, 0x84}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(song.messages[i].frame, expected[i].frame) << i;
        EXPECT_EQ(song.messages[i].bytes[0], expected[i].status) << i;
    }

    // Positions count quarter notes. Frame 72000 is 1.5 s: two quarters in the first second, then
    // half a quarter at 60 BPM, which makes 2.5. Frame 480000 lies far past the end of the song,
    // where the last tempo and meter go on: 2 + 9 = 11 quarters, in the bar that starts at 9.
    const struct
    {
        uint64_t frame;
        double ppq;
        double tempo;
        double barStart;
    } positions[] = {
        {0, 0.0, 120.0, 0.0},     {36000, 1.5, 120.0, 0.0},  {72000, 2.5, 60.0, 0.0},
        {120000, 3.5, 60.0, 3.0}, {480000, 11.0, 60.0, 9.0},
    };
    for (const auto& p : positions)
    {
        const MidiSong::Position position = song.positionAt(p.frame);
        EXPECT_NEAR(position.ppq, p.ppq, 1e-9) << p.frame;
        EXPECT_NEAR(position.tempo, p.tempo, 1e-9) << p.frame;
        EXPECT_NEAR(position.barStartPpq, p.barStart, 1e-9) << p.frame << ": bars of 3/4";
        EXPECT_EQ(position.numerator, 3);
        EXPECT_EQ(position.denominator, 4);
    }
}

TEST(MidiSong, TimesAFormat0FileAndSMPTEDivisions)
{
    SMF smf;
    // The high byte is minus the frame rate in two's complement, the low byte the ticks in a
    // frame. 25 times 40 makes 1000 ticks a second, so the note at tick 500 falls on frame 22050.
    smf.header.division = static_cast<uint16_t>((256 - 25) << 8 | 40); // 25 frames of 40 ticks
    smf.tracks.emplace_back(
        track({{500, {0x90, 60, 100}}, {500, {0xFF, 0x51, 0x03, 0x00, 0x00}}, {0, {0xFF, 0x2F}}}));
    MidiSong song;
    std::string error;
    ASSERT_TRUE(song.load(smf, 44100.0, error)) << error;
    EXPECT_EQ(song.messages[0].frame, 22050u) << "1000 ticks a second; tempo events do not count";
    EXPECT_EQ(song.lengthFrames, 44100u);

    // The length limit is tried at one second past the hour: with no tempo event the song runs at
    // 120 BPM, or 96 * 2 ticks a second, for 3601 seconds. 27 is not one of the SMPTE frame rates,
    // which are 24, 25, 29 and 30.
    const struct
    {
        const char* what;
        uint16_t format;
        uint16_t division;
        uint32_t lastDelta;
        const char* message;
    } refused[] = {
        {"format 2", 2, 96, 0, "format 2"},
        {"division 0", 0, 0, 0, "division is 0"},
        {"SMPTE with 0 ticks a frame", 0, (256 - 30) << 8, 0, "SMPTE"},
        {"SMPTE at 27 frames", 0, (256 - 27) << 8 | 4, 0, "SMPTE"},
        {"longer than an hour", 0, 96, 96 * 2 * 3601, "an hour"},
    };
    for (const auto& c : refused)
    {
        SMF bad;
        bad.header.format = c.format;
        bad.header.division = c.division;
        // The track holds nothing but its end, so `lastDelta` alone decides how long the song is.
        bad.tracks.emplace_back(track({{c.lastDelta, {0xFF, 0x2F}}}));
        EXPECT_FALSE(song.load(bad, 44100.0, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(MidiSong, TheDemoPlaysEveryPart)
{
    SMF demo;
    makeDemoPhrase(demo);
    MidiSong song;
    std::string error;
    ASSERT_TRUE(song.load(demo, 44100.0, error)) << error;
    EXPECT_EQ(song.lengthFrames, 8u * 44100) << "four bars at 120 BPM";
    // One slot for each of channels 1 to 5, indexed by the channel nibble without a check. That
    // relies on `load` leaving out messages on higher channels.
    int noteOns[5] = {};
    for (const auto& message : song.messages)
    {
        // A note-on with velocity 0 is a note-off by MIDI convention and must not count as a note
        // played.
        if ((message.bytes[0] & 0xF0) == 0x90 && message.bytes[2] > 0)
            ++noteOns[message.bytes[0] & 0x0F];
    }
    // Channel 5 is counted but not required, because it plays all parts and so says nothing about
    // a single one.
    for (int part = 0; part < 4; ++part)
        EXPECT_GT(noteOns[part], 0) << "part " << part + 1;
}

TEST(RenderOptions, ParsesAndRefuses)
{
    RenderOptions options;
    std::string error;
    const char* plain[] = {"morva-render"};
    ASSERT_TRUE(parseRenderOptions(1, plain, options, error));
    EXPECT_EQ(options.outputPath, "morva-demo.wav");
    EXPECT_EQ(options.sampleRate, 44100);
    EXPECT_EQ(options.blockSize, 256);
    EXPECT_EQ(options.program, kDemoProgram) << "the demo plays a setup of all four parts";
    EXPECT_EQ(options.outputs, RenderOptions::kMix);

    const char* full[] = {"morva-render", "-r",      "96000",         "--block", "64",
                          "-p",           "127",     "--parts",       "--tail",  "2.5",
                          "--plugin",     "/x/M.so", "songs/tune.mid"};
    // The same `options` object is used again, so this also shows that the output name and program
    // of the first call do not stick. The 13 is the length of `full` and must follow any change to
    // it.
    ASSERT_TRUE(parseRenderOptions(13, full, options, error)) << error;
    EXPECT_EQ(options.sampleRate, 96000);
    EXPECT_EQ(options.blockSize, 64);
    EXPECT_EQ(options.program, 127);
    EXPECT_EQ(options.outputs, RenderOptions::kParts);
    EXPECT_EQ(options.tailSeconds, 2.5);
    EXPECT_EQ(options.pluginPath, "/x/M.so");
    EXPECT_EQ(options.midiPath, "songs/tune.mid");
    EXPECT_EQ(options.outputPath, "tune.wav") << "in the current folder";

    // Numbers out of range stand beside text that is only partly a number: `44,1` and `1e5` must
    // be refused, not read up to the first odd character. `nan` is a case of its own, since it
    // compares false with both ends of a range.
    const std::vector<std::vector<const char*>> bad = {
        {"--rate"},          {"--rate", "44,1"}, {"--rate", "7999"}, {"--rate", "1e5"}, {"--block", "0"},
        {"--block", "8193"}, {"-p", "128"},      {"-p", "-1"},       {"--tail", "nan"}, {"--tail", "601"},
        {"-o", ""},          {"--loud"},         {"a.mid", "b.mid"},
    };
    for (const auto& arguments : bad)
    {
        std::vector<const char*> argv = {"morva-render"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        // Without this, the message of the previous case would satisfy the check that a reason was
        // given.
        error.clear();
        EXPECT_FALSE(parseRenderOptions(static_cast<int>(argv.size()), argv.data(), options, error))
            << arguments[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(RenderTool, DeliversEachMessageAtItsFrameWithTheSongsTime)
{
    writeSong("two.mid", twoNotes());
    ASSERT_EQ(
        run({"--plugin", MORVA_RECORDER_PATH, "-r", "48000", "-b", "100", "-p", "5", "--parts", "two.mid"}),
        0)
        << errors;
    EXPECT_NE(output.find(path("two.wav")), std::string::npos) << output;
    EXPECT_NE(errors.find("channels 6 to 16"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("\r"), std::string::npos) << "no progress line for a short song";

    EXPECT_EQ(logLines("rate"), std::vector<std::string>{"48000"});
    EXPECT_EQ(logLines("block"), std::vector<std::string>{"100"});
    EXPECT_EQ(logLines("program"), std::vector<std::string>{"5"});
    EXPECT_EQ(logLines("late"), std::vector<std::string>{});
    // Each line holds the frame, the status in hexadecimal and two data bytes in decimal. 24000
    // and the other frames are block boundaries here, as the block is 100 frames.
    EXPECT_EQ(logLines("event"), (std::vector<std::string>{"24000 91 60 100", "48000 81 60 0",
                                                           "96000 94 64 90", "120000 84 64 0"}));

    const std::vector<std::string> times = logLines("time");
    // Protects the highest index used below, 1200.
    ASSERT_GT(times.size(), 1200u);
    // The last number is one higher here than in the later blocks that are checked: its lowest bit
    // is set as playing starts and is gone once the song runs.
    EXPECT_EQ(times[0], "0 0.000000 120.000000 0.000000 3/4 11779")
        << "playing, with tempo, position, bars, meter";
    EXPECT_EQ(times[360], "36000 1.500000 120.000000 0.000000 3/4 11778");
    EXPECT_EQ(times[720], "72000 2.500000 60.000000 0.000000 3/4 11778");
    EXPECT_EQ(times[1200], "120000 3.500000 60.000000 3.000000 3/4 11778");

    const Wav wav = readWav(path("two.wav"));
    ASSERT_EQ(wav.channels, 8);
    EXPECT_EQ(wav.rate, 48000);
    // The song ends at 2.5 s with its last note; the tail stops at the first block boundary
    // with half a second of silence behind it.
    EXPECT_EQ(wav.frames, 144000);
    // Part 2 has the second pair, channels 2 and 3 counted from 0. Its note sounds from frame
    // 24000 up to and including 47999; then the pair is silent until the note on channel 5.
    for (int channel : {2, 3})
    {
        EXPECT_EQ(wav.onset(channel), 24000) << channel;
        EXPECT_EQ(wav.at(47999, channel), 0.5f);
        EXPECT_EQ(wav.onset(channel, 48000), 96000) << "channel 5 plays every part";
    }
    // The other pairs hear only the channel 5 note, from frame 96000 to 120000, and stay silent
    // through the tail.
    for (int channel : {0, 1, 4, 5, 6, 7})
    {
        EXPECT_EQ(wav.onset(channel), 96000) << channel;
        EXPECT_EQ(wav.onset(channel, 120000), -1) << channel;
    }
}

TEST_F(RenderTool, MixesThePairsAndStopsTheTailAtItsLimit)
{
    SMF held = twoNotes(0);
    held.tracks.resize(1);
    // Two notes on parts 1 and 2 that start at tick 0 and are never released, so the tail cannot
    // end by silence. With no tempo event, 96 ticks at 120 BPM last half a second.
    held.tracks[0] =
        std::unique_ptr<MTrkChunk>(track({{0, {0x90, 60, 100}}, {0, {0x91, 60, 100}}, {96, {0xFF, 0x2F}}}));
    held.header.trackCount = 1;
    writeSong("held.mid", std::move(held));
    // 441 divides both the song's 22050 frames and the tail's 66150, so the expected length has no
    // part of a block to account for.
    ASSERT_EQ(
        run({"--plugin", MORVA_RECORDER_PATH, "--tail", "1.5", "-b", "441", "-o", "mix.wav", "held.mid"}), 0)
        << errors;
    const Wav wav = readWav(path("mix.wav"));
    ASSERT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.rate, 44100);
    EXPECT_EQ(wav.frames, 22050 + 66150) << "half a second of song, then the whole tail: the notes never end";
    // Each part gives 0.5 in the recording instrument, so 1.0 shows that the mix adds the pairs
    // without scaling them down.
    EXPECT_EQ(wav.at(0, 0), 1.0f) << "parts 1 and 2 summed";
    EXPECT_EQ(wav.at(wav.frames - 1, 1), 1.0f);
}

TEST_F(RenderTool, RendersTheDemoWithAProgressLine)
{
    ASSERT_EQ(run({"--plugin", MORVA_RECORDER_PATH}), 0) << errors;
    // The carriage return is what marks a progress line. The 2.5 s song in the test of message
    // delivery must not print one.
    EXPECT_NE(errors.find("\rmorva-render: "), std::string::npos) << errors;
    EXPECT_NE(output.find(path("morva-demo.wav")), std::string::npos) << output;
    std::vector<int> partsPlayed(5, 0);
    for (const std::string& event : logLines("event"))
    {
        // The two hexadecimal digits after the frame: `91` for a note-on on channel 2, which
        // counts in slot 1.
        const std::string status = event.substr(event.find(' ') + 1, 2);
        if (status[0] == '9')
            ++partsPlayed[status[1] - '0'];
    }
    for (int part = 0; part < 4; ++part)
        EXPECT_GT(partsPlayed[part], 0) << "part " << part + 1;
    const Wav wav = readWav(path("morva-demo.wav"));
    EXPECT_EQ(wav.channels, 2);
    // More than the eight seconds of the song, because the tail follows it.
    EXPECT_GT(wav.frames, 8 * 44100);
    for (int channel : {0, 1})
        EXPECT_EQ(wav.onset(channel), 0);
}

TEST_F(RenderTool, FailsCleanly)
{
    writeSong("good.mid", twoNotes());
    writeBytes("text.mid", "not a MIDI file at all");
    // 40 of 82 bytes: 14 of file header, 8 of track header and 18 of events, which breaks off
    // inside the second tempo event.
    writeBytes("cut.mid", read("good.mid").substr(0, 40));
    writeBytes("plugin.so", "not a module");
    // The complete MThd chunk: four bytes of name, four of length and six of data. A file that
    // starts with it passes as MIDI, so what is wrong further on decides the message.
    const std::string header = read("good.mid").substr(0, 14);
    // One byte over the limit; refused before a byte of it is read.
    writeSparse("huge.mid", header, kMaxFileContentsSize + 1);
    // Larger than the size limit as well, yet the expected message is about the kind of file: the
    // check of its first bytes has to come before the check of its size.
    writeSparse("zeros.mid", "", 2ull << 30);
    // The header announces two tracks, but only zeros follow and no track chunk is found.
    writeSparse("notrack.mid", header, 64);
    SMF independent = twoNotes();
    writeSong("format2.mid", independent);
    {
        // The writer chooses the format; the third kind is set in the file itself.
        std::string bytes = read("format2.mid");
        // The format is a big-endian 16-bit number at offsets 8 and 9, so this sets its low byte.
        bytes[9] = 2;
        writeBytes("format2.mid", bytes);
    }
    // Code 1 is for work that could not be done, code 2 for a command line that could not be
    // understood. The size message names 64 MiB twice because one byte too many vanishes in
    // rounding.
    const struct
    {
        std::vector<std::string> arguments;
        int code;
        const char* message;
    } cases[] = {
        {{"missing.mid"}, 1, "missing.mid: there is no such file"},
        {{"text.mid"}, 1, "not a Standard MIDI file"},
        {{"cut.mid"}, 1, "damaged or cut short"},
        {{"huge.mid"}, 1, "huge.mid: it is 64 MiB, more than the 64 MiB a MIDI file may have"},
        {{"zeros.mid"}, 1, "zeros.mid: it is not a Standard MIDI file"},
        {{"notrack.mid"}, 1, "notrack.mid: it holds no track"},
        {{"format2.mid"}, 1, "format 2"},
        {{"--plugin", path("none.so"), "good.mid"}, 1, "cannot load the plug-in"},
        {{"--plugin", path("plugin.so"), "good.mid"}, 1, "cannot load the plug-in"},
        {{"--plugin", MORVA_RECORDER_PATH, "-o", "no/such/folder/x.wav", "good.mid"}, 1, "cannot write"},
        {{"--plugin", MORVA_RECORDER_PATH, "-o", "good.mid", "good.mid"}, 1, "is the MIDI file itself"},
        {{"--rate", "fast"}, 2, "sample rate"},
        {{"--what"}, 2, "morva-render: unknown option --what\nTry 'morva-render --help' for more information.\n"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(run(c.arguments), c.code) << c.arguments[0];
        EXPECT_NE(errors.find(c.message), std::string::npos) << c.arguments[0] << ": " << errors;
        // Standard output stays empty on failure; the reason goes to standard error alone.
        EXPECT_EQ(output, "") << c.arguments[0];
    }
    // Looks at what the last case of the loop left in `errors`, so the unknown option must stay
    // last in the table.
    EXPECT_EQ(errors, "morva-render: unknown option --what\nTry 'morva-render --help' for more information.\n")
        << "the reason and where to look, not the whole usage";
    // The names the outputs would have had, whether derived from the song or given with -o.
    for (const char* wav : {"missing.wav", "text.wav", "cut.wav", "huge.wav", "zeros.wav", "notrack.wav",
                            "format2.wav", "good.wav", "x.wav"})
        EXPECT_FALSE(std::filesystem::exists(path(wav))) << wav;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
    EXPECT_EQ(read("good.mid").substr(0, 4), "MThd") << "the MIDI file is left alone";

    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_NE(output.find("usage: morva-render"), std::string::npos);
}

TEST_F(RenderTool, ARenderThatFailsMidwayLeavesTheOlderFileAlone)
{
    writeBytes("keep.wav", "an older rendering");
    // A file size limit of 50 KiB, with the signal it raises ignored, makes a write fail.
    ASSERT_EQ(shell("trap '' XFSZ; ulimit -f 100; '" MORVA_RENDER_PATH "' --plugin '" MORVA_RECORDER_PATH
                    "' -o keep.wav"),
              1);
    EXPECT_NE(errors.find("morva-render: cannot write keep.wav: "), std::string::npos) << errors;
    EXPECT_EQ(read("keep.wav"), "an older rendering");
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
}

// Only a regular file is written: anything else at the path is refused with one line and
// left as it was, a link is written through to its file, which keeps its mode.
TEST_F(RenderTool, WritesOnlyRegularFilesAndThroughLinks)
{
    // No one reads from this pipe. Opening it for writing would normally wait for a reader, so the
    // tool has to refuse it before that or the test would hang.
    ASSERT_EQ(mkfifo(path("pipe.wav").c_str(), 0600), 0);
    std::filesystem::create_directory(path("folder.wav"));
    // A relative target is looked up from the link's own folder, so this leads to the pipe beside
    // it.
    std::filesystem::create_symlink("pipe.wav", path("to-pipe.wav"));
    for (const char* name : {"pipe.wav", "folder.wav", "to-pipe.wav"})
    {
        EXPECT_EQ(run({"--plugin", MORVA_RECORDER_PATH, "-o", name}), 1) << name;
        // Compares the whole text: one line, with the name as it was given and not the target of
        // the link.
        EXPECT_EQ(errors, std::string("morva-render: cannot write ") + name + ": not a regular file\n");
        EXPECT_EQ(output, "") << name;
    }
    EXPECT_TRUE(std::filesystem::is_fifo(path("pipe.wav")));
    EXPECT_TRUE(std::filesystem::is_directory(path("folder.wav")));
    EXPECT_TRUE(std::filesystem::is_empty(path("folder.wav")));

    std::filesystem::create_directory(path("renders"));
    writeBytes("renders/take.wav", "an older rendering");
    // Set explicitly, so the result does not depend on the umask, and to a mode that a newly
    // created file would not usually have.
    ASSERT_EQ(chmod(path("renders/take.wav").c_str(), 0640), 0);
    std::filesystem::create_symlink("renders/take.wav", path("latest.wav"));
    ASSERT_EQ(run({"--plugin", MORVA_RECORDER_PATH, "-o", "latest.wav"}), 0) << errors;
    EXPECT_TRUE(std::filesystem::is_symlink(path("latest.wav")));
    EXPECT_EQ(read("renders/take.wav").substr(0, 4), "RIFF");
    struct stat info = {};
    ASSERT_EQ(stat(path("renders/take.wav").c_str(), &info), 0);
    // Drops the bits for the file type and keeps the permissions.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // The iterator does not go into subfolders, so both the folder of the link and that of its
    // target are searched for leftovers.
    for (const char* where : {"", "renders"})
        for (const auto& entry : std::filesystem::directory_iterator(path(where)))
            EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
}

TEST_F(RenderTool, ReadsASongFileWithinItsLimits)
{
    writeSong("good.mid", twoNotes()); // ten events in two tracks
    const uint64_t size = std::filesystem::file_size(path("good.mid"));
    // The limits are the size in bytes and the number of events, and both are inclusive: 82 bytes
    // and 10 events pass, 81 or 9 do not. Meta events count too, four in the first track and six
    // events in the second.
    const struct
    {
        const char* what;
        SongFileLimits limits;
        const char* message; // none: read
    } cases[] = {
        {"within both", {size, 10}, nullptr},
        {"a byte too large", {size - 1, 10}, "good.mid: it is 82 bytes, more than the 81 bytes a MIDI file may have"},
        {"an event too many", {size, 9}, "good.mid: it holds more than 9 events"},
        {"no events at all", {size, 0}, "it holds more than 0 events"},
    };
    // The messages above spell out 82 and 81, so a change to `twoNotes` that alters the file's
    // size has to be carried over to them.
    ASSERT_EQ(size, 82u);
    for (const auto& c : cases)
    {
        SMF smf;
        std::string error;
        EXPECT_EQ(readSongFile(path("good.mid"), smf, error, c.limits), c.message == nullptr) << c.what;
        if (c.message)
        {
            EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
            // A refused file must not leave the tracks read so far in the caller's song.
            EXPECT_TRUE(smf.tracks.empty()) << c.what;
        }
        else
        {
            EXPECT_EQ(smf.tracks.size(), 2u) << c.what;
        }
    }
}

// What sox and Python's soundfile say of the files; any warning fails. CI installs both
// (tools/install-deps), so these are skipped only where the reader is missing.
class RenderedWavFiles : public RenderTool
{
protected:
    struct File
    {
        const char* name;
        int channels;
    };
    static constexpr File kFiles[] = {{"mix.wav", 2}, {"parts.wav", 8}};

    void SetUp() override
    {
        // This override replaces the one of the base class, which makes the folder and the log
        // path that the calls below need.
        RenderTool::SetUp();
        writeSong("two.mid", twoNotes());
        ASSERT_EQ(run({"--plugin", MORVA_RECORDER_PATH, "-o", "mix.wav", "two.mid"}), 0) << errors;
        ASSERT_EQ(run({"--plugin", MORVA_RECORDER_PATH, "--parts", "-o", "parts.wav", "two.mid"}), 0) << errors;
    }
};

TEST_F(RenderedWavFiles, HaveThePlainFloatHeaderForAPairAndTheExtensibleOneForMore)
{
    // Format 3 is IEEE float; 0xFFFE marks the extensible header, which adds a speaker mask. 0x6F3
    // has eight bits set, one for each channel.
    const struct
    {
        const char* name;
        uint16_t format;
        uint32_t formatSize;
        uint32_t mask;
    } headers[] = {{"mix.wav", 3, 18, 0}, {"parts.wav", 0xFFFE, 42, 0x6F3}};
    for (const auto& h : headers)
    {
        const std::string bytes = read(h.name);
        ASSERT_GT(bytes.size(), 82u);
        // Reads a little-endian number from its highest byte down: the bytes FE FF give 0xFFFE.
        // The cast to `uint8_t` keeps a byte of 0x80 or more from being sign-extended into the
        // bits above it.
        auto number = [&](size_t at, int size) {
            uint32_t value = 0;
            for (int i = size - 1; i >= 0; --i)
                value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
            return value;
        };
        EXPECT_EQ(bytes.substr(12, 4), "fmt ") << h.name;
        EXPECT_EQ(number(16, 4), h.formatSize) << h.name;
        EXPECT_EQ(number(20, 2), h.format) << h.name;
        // The plain header has no mask, so the bytes at offset 40 mean something else there.
        if (h.mask)
        {
            EXPECT_EQ(number(40, 4), h.mask) << h.name << ": four left/right pairs";
        }
    }
}

TEST_F(RenderedWavFiles, SoxReadsThemWithoutAWarning)
{
    // Fails if either of the two programs is missing, as both are used below.
    if (shell("command -v sox && command -v soxi") != 0)
        GTEST_SKIP() << "sox is not installed (tools/install-deps installs it)";
    for (const File& f : kFiles)
    {
        // The header as sox reads it, with everything it has to say about it.
        EXPECT_EQ(shell(std::string("soxi -V3 ") + f.name), 0) << f.name << ": " << errors;
        EXPECT_NE(output.find("Channels       : " + std::to_string(f.channels)), std::string::npos)
            << f.name << ": " << output;
        EXPECT_EQ(errors.find("WARN"), std::string::npos) << f.name << ": " << errors;
        EXPECT_EQ(errors.find("FAIL"), std::string::npos) << f.name << ": " << errors;
        // And the samples; sox says samples of 1 or more are clipped, which is not about the file.
        EXPECT_EQ(shell(std::string("sox ") + f.name + " -n"), 0) << f.name << ": " << errors;
    }
}

TEST_F(RenderedWavFiles, PythonsSoundfileReadsThemWithoutAWarning)
{
    // Debian's python3 has the module even where another python3 comes first on the path.
    std::string check;
    for (const char* python : {"python3", "/usr/bin/python3"})
    {
        check = std::string(python) + " '" MORVA_CHECK_WAV_SCRIPT "' ";
        // The script answers 77 when the module is missing, and only then is the next interpreter
        // tried. Any other code, even a failure, keeps this one, so a file it rejects fails the
        // test below and does not skip it.
        if (shell(check + kFiles[0].name) != 77)
            break;
        check.clear();
    }
    if (check.empty())
        GTEST_SKIP() << "Python's soundfile is not installed (tools/install-deps installs python3-soundfile)";
    for (const File& f : kFiles)
    {
        const Wav wav = readWav(path(f.name));
        // Added up in double, so that rounding over many samples does not show in the three
        // decimals compared with the script's own sum.
        double sum = 0.0;
        for (float sample : wav.samples)
            sum += sample;
        char expected[128];
        // The line the script has to print, compared whole: channels, rate, frames, sample type
        // and sum. The rate is the tool's default, as `SetUp` passes none.
        std::snprintf(expected, sizeof expected, "%d %d %lld FLOAT %.3f\n", f.channels, 44100,
                      static_cast<long long>(wav.frames), sum);
        EXPECT_EQ(shell(check + f.name), 0) << f.name << ": " << output << errors;
        EXPECT_EQ(output, expected) << f.name;
        EXPECT_EQ(errors, "") << f.name;
    }
}

TEST(WavWriter, GivesEveryPairOfChannelsAPairOfSpeakers)
{
    // Speakers are given in left/right pairs and the centre is used only for mono. With 3 channels
    // only the first two get one. 0x2D6F3 has twelve bits set, which are all the pairs there are,
    // so 16 channels get the same mask as 12 and the last four have no speaker.
    const struct
    {
        int32_t channels;
        uint32_t mask;
    } cases[] = {{1, 0x4}, {2, 0x3}, {3, 0x3}, {4, 0x33}, {8, 0x6F3}, {12, 0x2D6F3}, {16, 0x2D6F3}};
    for (const auto& c : cases)
        EXPECT_EQ(WavWriter::channelMask(c.channels), c.mask) << c.channels;
}

// The real module loads and renders through the same path; what it sounds like per part is
// checked where the instrument's sound is.
TEST_F(RenderTool, RendersTheDemoThroughTheInstrument)
{
    ASSERT_EQ(run({"--plugin", MORVA_MODULE_PATH, "--parts", "-o", "parts.wav"}), 0) << errors;
    const Wav parts = readWav(path("parts.wav"));
    EXPECT_EQ(parts.channels, 8);
    EXPECT_GE(parts.frames, 8 * 44100);
    // Looks at the left channel of each pair; -1 would mean that it never rises above the noise
    // floor.
    for (int pair = 0; pair < 4; ++pair)
        EXPECT_GE(parts.loudOnset(2 * pair), 0) << "the demo plays part " << pair + 1;
    ASSERT_EQ(run({"--plugin", MORVA_MODULE_PATH, "--info"}), 0) << errors;
    EXPECT_NE(output.find("name:       Morva"), std::string::npos) << output;
}

// With no --plugin the tool takes the module built beside it, before anything installed; with
// none anywhere it says where it looked and how to name or install one.
TEST_F(RenderTool, FindsTheModuleBuiltBesideItElseSaysHowToGetOne)
{
    const std::filesystem::path build = folder / "build";
    std::filesystem::create_directories(build / "bin");
    // A copy, because the tool searches relative to where it lies itself: from `build/bin` it
    // looks in `build/vst`.
    std::filesystem::copy_file(MORVA_RENDER_PATH, build / "bin/morva-render");
    // HOME points to a folder that does not exist, so a module in the real user's `.vst` cannot be
    // found.
    const std::string tool = "HOME='" + path("home") + "' '" + (build / "bin/morva-render").string() + "'";

    // The test cannot hide the system folders, so it asks whether a module is there and expects
    // success or failure accordingly.
    const bool installed = !findPlugin({"/usr/local/lib/vst/Morva.so", "/usr/lib/vst/Morva.so"}).empty();
    ASSERT_EQ(shell(tool + " --info"), installed ? 0 : 1) << "a system-wide install is found last";
    if (!installed)
    {
        EXPECT_NE(errors.find("no Morva.so in " + (build / "vst/Morva.so").string() + ", " + path("home") +
                              "/.vst/Morva.so"),
                  std::string::npos)
            << errors;
        EXPECT_NE(errors.find("--plugin PATH"), std::string::npos) << errors;
        EXPECT_NE(errors.find("cmake --install"), std::string::npos) << errors;
    }

    std::filesystem::create_directories(build / "vst");
    std::filesystem::create_symlink(MORVA_MODULE_PATH, build / "vst/Morva.so");
    ASSERT_EQ(shell(tool + " --info"), 0) << errors;
    // The path shown is that of the link beside the tool, which also proves that it wins over a
    // system-wide module.
    EXPECT_NE(output.find("plug-in:    " + (build / "vst/Morva.so").string()), std::string::npos) << output;
}

// A note sounds at its sample on its part's pair; channel 5 plays every part.
TEST_F(RenderTool, TheInstrumentPlaysEachNoteWhereTheSongPutsIt)
{
    writeSong("two.mid", twoNotes());
    ASSERT_EQ(run({"--plugin", MORVA_MODULE_PATH, "-r", "48000", "-b", "100", "--parts", "two.mid"}), 0) << errors;
    const Wav wav = readWav(path("two.wav"));
    ASSERT_EQ(wav.channels, 8);
    // The note may rise above the noise floor up to 63 frames late, about 1.3 ms at 48000 Hz, but
    // not one frame early. An `onset` of -1, for no sound at all, fails the first check.
    for (int channel : {2, 3})
    {
        const int64_t onset = wav.loudOnset(channel);
        EXPECT_GE(onset, 24000) << channel;
        EXPECT_LT(onset, 24000 + 64) << channel;
    }
    // The search starts at frame 0, so sound of part 2's earlier note leaking into another pair
    // would also fail here.
    for (int channel : {0, 1, 4, 5, 6, 7})
    {
        const int64_t onset = wav.loudOnset(channel);
        EXPECT_GE(onset, 96000) << channel;
        EXPECT_LT(onset, 96000 + 64) << channel;
    }
}
