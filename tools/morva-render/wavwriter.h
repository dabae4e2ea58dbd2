#pragma once

#include <cstdint>
#include <string>

typedef struct sf_private_tag SNDFILE;

// A 32-bit float WAV file written block by block through libsndfile.
class WavWriter
{
public:
    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    ~WavWriter();

    // Creates or replaces the file; false with a reason.
    bool open(const std::string& path, int32_t channels, int32_t sampleRate, std::string& error);
    // Frames of interleaved samples.
    bool write(const float* samples, uint64_t frames, std::string& error);
    bool close(std::string& error);
    // Closes and deletes what was written, after a failed render.
    void discard();

    uint64_t getFramesWritten() const { return framesWritten; }

private:
    SNDFILE* file = nullptr;
    std::string path;
    uint64_t framesWritten = 0;
};
