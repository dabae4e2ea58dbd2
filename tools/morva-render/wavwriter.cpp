#include "wavwriter.h"

#include <sndfile.h>

#include <cstdio>

WavWriter::~WavWriter()
{
    std::string ignored;
    close(ignored);
}

bool WavWriter::open(const std::string& newPath, int32_t channels, int32_t sampleRate, std::string& error)
{
    std::string ignored;
    close(ignored);
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    file = sf_open(newPath.c_str(), SFM_WRITE, &info);
    if (!file)
    {
        error = "cannot write " + newPath + ": " + sf_strerror(nullptr);
        return false;
    }
    path = newPath;
    framesWritten = 0;
    return true;
}

bool WavWriter::write(const float* samples, uint64_t frames, std::string& error)
{
    if (!file)
    {
        error = "no WAV file is open";
        return false;
    }
    const sf_count_t written = sf_writef_float(file, samples, static_cast<sf_count_t>(frames));
    if (written != static_cast<sf_count_t>(frames))
    {
        error = "cannot write " + path + ": " + sf_strerror(file);
        return false;
    }
    framesWritten += frames;
    return true;
}

bool WavWriter::close(std::string& error)
{
    if (!file)
        return true;
    const int result = sf_close(file);
    file = nullptr;
    if (result != 0)
    {
        error = "cannot finish " + path + ": " + sf_error_number(result);
        return false;
    }
    return true;
}

void WavWriter::discard()
{
    const bool wasOpen = file != nullptr;
    std::string ignored;
    close(ignored);
    if (wasOpen || !path.empty())
        std::remove(path.c_str());
    path.clear();
}
