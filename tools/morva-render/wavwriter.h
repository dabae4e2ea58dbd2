#pragma once

#include "atomicfile.h"

#include <cstdint>
#include <cstdio>
#include <string>

// A 32-bit float WAV file written block by block. Mono and stereo files carry the plain
// float format, more channels the extensible one with a speaker mask. The samples go to a
// temporary file beside the target, which takes the target's place only when close()
// succeeds: a render that fails or is killed leaves no WAV behind and an older file with
// that name as it was. Only a regular file is written (through a link to one, keeping its
// mode); a folder, a device or a FIFO at the path is refused before anything is rendered.
class WavWriter
{
public:
    // RIFF sizes are 32-bit.
    static constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 80;

    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    // Discards a file that was not closed.
    ~WavWriter();

    // false with a reason.
    bool open(const std::string& path, int32_t channels, int32_t sampleRate, std::string& error);
    // Frames of interleaved samples.
    bool write(const float* samples, uint64_t frames, std::string& error);
    // Completes the header and puts the file in place.
    bool close(std::string& error);
    // Deletes what was written, after a failed render.
    void discard();

    uint64_t getFramesWritten() const { return framesWritten; }

    // The speaker mask of an extensible header: pairs of outputs go to left/right pairs of
    // speakers, none to the centre or the low-frequency channel.
    static uint32_t channelMask(int32_t channels);

private:
    bool writeHeader();

    AtomicFile replacement;
    std::FILE* file = nullptr;
    std::string path;
    int32_t channels = 0;
    int32_t sampleRate = 0;
    uint64_t framesWritten = 0;
};
