#include "songfile.h"

#include "cfile.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace
{
std::string sizeText(uint64_t bytes)
{
    return bytes >= (1u << 20) ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes) + " bytes";
}
} // namespace

bool readSongFile(const std::string& path, SMF& smf, std::string& error, const SongFileLimits& limits)
{
    const std::string cannot = "cannot read " + path + ": ";
    std::error_code failed;
    const std::filesystem::file_status status = std::filesystem::status(path, failed);
    if (!std::filesystem::exists(status))
    {
        error = cannot + "there is no such file";
        return false;
    }
    if (!std::filesystem::is_regular_file(status))
    {
        error = cannot + "it is not a file";
        return false;
    }
    // The first four bytes tell a file of another kind before any more of it is read.
    CFile file(std::filesystem::absolute(path, failed).string(), kFileFind);
    if (!smf.scan(&file))
    {
        error = cannot + "it is not a Standard MIDI file";
        return false;
    }
    const uint64_t size = std::filesystem::file_size(path, failed);
    if (failed || size > limits.maxBytes)
    {
        error = cannot + "it is " + sizeText(size) + ", more than the " + sizeText(limits.maxBytes) +
                " a MIDI file may have";
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!readFileContents(path, bytes, limits.maxBytes))
    {
        error = cannot + "it could not be read whole";
        return false;
    }
    smf.maxEvents = limits.maxEvents;
    if (smf.read(bytes.data(), bytes.size()) == 0)
    {
        error = cannot + (smf.exceededMaxEvents
                              ? "it holds more than " + std::to_string(limits.maxEvents) + " events"
                              : std::string("the MIDI file is damaged or cut short"));
        return false;
    }
    if (smf.tracks.empty())
    {
        error = cannot + "it holds no track";
        return false;
    }
    return true;
}
