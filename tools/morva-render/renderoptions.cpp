#include "renderoptions.h"

#include "demophrase.h"

#include "songfile.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace
{
template <typename T> bool parseNumber(const std::string& text, T low, T high, T& value)
{
    T parsed{};
    const char* end = text.data() + text.size();
    const auto [stop, result] = std::from_chars(text.data(), end, parsed);
    if (result != std::errc() || stop != end || !(parsed >= low && parsed <= high))
        return false;
    value = parsed;
    return true;
}

} // namespace

std::vector<std::string> pluginSearchPaths(const std::string& toolFolder)
{
    std::vector<std::string> paths;
    // The module built with the tool comes first, so a fresh build renders before any install.
    if (!toolFolder.empty())
        paths.push_back((std::filesystem::path(toolFolder) / MORVA_BUILT_MODULE).lexically_normal().string());
    if (const char* home = std::getenv("HOME"); home && *home)
        paths.push_back(std::string(home) + "/.vst/Morva.so");
    paths.push_back("/usr/local/lib/vst/Morva.so");
    paths.push_back("/usr/lib/vst/Morva.so");
    return paths;
}

std::string findPlugin(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
    {
        std::error_code ignored;
        if (std::filesystem::is_regular_file(path, ignored))
            return path;
    }
    return {};
}

std::string renderUsage()
{
    return "usage: morva-render [OPTIONS] [FILE.mid]\n"
           "Plays a Standard MIDI file (formats 0 and 1), or with no file a short demo phrase for the\n"
           "four parts, through the instrument and writes what it renders to a WAV file (32-bit float).\n"
           "Channels 1 to 4 play parts 1 to 4 and channel 5 plays every part; other channels and\n"
           "system-exclusive messages are left out. A MIDI file may have up to " +
           std::to_string(SongFileLimits().maxBytes >> 20) + " MiB and " +
           std::to_string(SongFileLimits().maxEvents) +
           "\nevents.\n"
           "\n"
           "  -o, --output PATH    the WAV file to write, replaced only once the render succeeds\n"
           "                       (default: the MIDI file's name with .wav in the current folder,\n"
           "                       or morva-demo.wav); its folder must exist\n"
           "  -p, --program N      select program N (0 to 127) before playing (the demo plays\n"
           "                       program 1, a setup of all four parts, unless told otherwise)\n"
           "  -r, --rate HZ        sample rate, 8000 to 384000 (default 44100)\n"
           "  -b, --block FRAMES   frames per processing block, 1 to 8192 (default 256)\n"
           "      --parts          write every output of the plug-in (four stereo pairs) instead of\n"
           "                       their stereo mix\n"
           "      --tail SECONDS   after the song, render until silence, at most this long\n"
           "                       (0 to 600, default 10)\n"
           "      --plugin PATH    the plug-in to load (default: the Morva.so built beside this tool,\n"
           "                       else ~/.vst/Morva.so, /usr/local/lib/vst/Morva.so, "
           "/usr/lib/vst/Morva.so)\n"
           "      --info           print what a host sees of the plug-in and render nothing\n"
           "  -h, --help           show this text\n";
}

bool parseRenderOptions(int argc, const char* const* argv, RenderOptions& options, std::string& error)
{
    options = RenderOptions();
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        auto value = [&](std::string& out)
        {
            if (i + 1 >= argc)
            {
                error = argument + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        if (argument == "-h" || argument == "--help")
        {
            options.help = true;
            return true;
        }
        else if (argument == "--info")
            options.info = true;
        else if (argument == "--parts")
            options.outputs = RenderOptions::kParts;
        else if (argument == "-o" || argument == "--output")
        {
            if (!value(options.outputPath))
                return false;
            if (options.outputPath.empty())
            {
                error = "the output path is empty";
                return false;
            }
        }
        else if (argument == "--plugin")
        {
            if (!value(options.pluginPath))
                return false;
        }
        else if (argument == "-p" || argument == "--program")
        {
            if (!value(text))
                return false;
            if (!parseNumber(text, 0, 127, options.program))
            {
                error = "the program must be a number from 0 to 127, not '" + text + "'";
                return false;
            }
        }
        else if (argument == "-r" || argument == "--rate")
        {
            if (!value(text))
                return false;
            if (!parseNumber(text, 8000, 384000, options.sampleRate))
            {
                error = "the sample rate must be a number of Hz from 8000 to 384000, not '" + text + "'";
                return false;
            }
        }
        else if (argument == "-b" || argument == "--block")
        {
            if (!value(text))
                return false;
            if (!parseNumber(text, 1, 8192, options.blockSize))
            {
                error = "the block size must be a number of frames from 1 to 8192, not '" + text + "'";
                return false;
            }
        }
        else if (argument == "--tail")
        {
            if (!value(text))
                return false;
            if (!parseNumber(text, 0.0, 600.0, options.tailSeconds))
            {
                error = "the tail must be a number of seconds from 0 to 600, not '" + text + "'";
                return false;
            }
        }
        else if (argument.size() > 1 && argument[0] == '-')
        {
            error = "unknown option " + argument;
            return false;
        }
        else if (!options.midiPath.empty())
        {
            error = "one MIDI file at a time, not both " + options.midiPath + " and " + argument;
            return false;
        }
        else
            options.midiPath = argument;
    }
    if (options.outputPath.empty())
    {
        options.outputPath =
            options.midiPath.empty()
                ? std::string("morva-demo.wav")
                : std::filesystem::path(options.midiPath).filename().replace_extension(".wav").string();
    }
    if (options.midiPath.empty() && options.program < 0)
        options.program = kDemoProgram;
    return true;
}
