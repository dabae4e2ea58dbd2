// morva-render: loads the instrument through its real VST 2.4 entry, the way a host does,
// plays a Standard MIDI file or the demo phrase through it and writes a WAV file.

#include "demophrase.h"
#include "midisong.h"
#include "renderer.h"
#include "renderoptions.h"
#include "smf.h"
#include "songfile.h"
#include "vst2host.h"
#include "wavwriter.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

namespace
{
// Reads the code from its highest byte down and shows unprintable bytes as question marks:
// 0x41424300 becomes "ABC?".
std::string fourCharacters(VstInt32 code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        char c = static_cast<char>((code >> shift) & 0xFF);
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

// Needs a host whose load has succeeded, since the effect is used without a check.
void printInfo(Vst2Host& host, const std::string& path)
{
    AEffect* effect = host.getEffect();
    // One byte each for major, minor and patch: 0x010203 prints as 1.2.3. The top byte shows up in
    // the hex form only.
    const VstInt32 version = static_cast<VstInt32>(host.dispatch(effGetVendorVersion));
    std::printf("plug-in:    %s\n", path.c_str());
    std::printf("name:       %s\n", host.getString(effGetEffectName).c_str());
    std::printf("vendor:     %s\n", host.getString(effGetVendorString).c_str());
    std::printf("product:    %s\n", host.getString(effGetProductString).c_str());
    std::printf("version:    %d.%d.%d (0x%X)\n", (version >> 16) & 0xFF, (version >> 8) & 0xFF,
                version & 0xFF, static_cast<unsigned>(version));
    std::printf("identifier: %s\n", fourCharacters(effect->uniqueID).c_str());
    std::printf("kind:       %s\n", (effect->flags & effFlagsIsSynth) ? "instrument" : "effect");
    std::printf("inputs:     %d\n", effect->numInputs);
    std::printf("outputs:    %d\n", effect->numOutputs);
    std::printf("programs:   %d%s\n", effect->numPrograms,
                (effect->flags & effFlagsProgramChunks) ? " (stored as chunks)" : "");
    std::printf("parameters: %d\n", effect->numParams);
    std::printf("editor:     %s\n", (effect->flags & effFlagsHasEditor) ? "yes" : "no");
}

// Hands the exit code back so that callers can report and leave in one return statement.
int fail(const std::string& message, int code = 1)
{
    std::fprintf(stderr, "morva-render: %s\n", message.c_str());
    return code;
}

// Follows the kernel's link to the running executable, so the result depends neither on the
// working directory nor on how the tool was called. Empty when the link cannot be read.
std::string toolFolder()
{
    std::error_code failed;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
    return failed ? std::string() : self.parent_path().string();
}

// Fills in the plug-in's path when none was given; false with the places it looked.
bool choosePlugin(RenderOptions& options, std::string& error)
{
    if (!options.pluginPath.empty())
        return true;
    const std::vector<std::string> paths = pluginSearchPaths(toolFolder());
    options.pluginPath = findPlugin(paths);
    if (!options.pluginPath.empty())
        return true;
    error = "no Morva.so in";
    for (const std::string& path : paths)
        error += (path == paths.front() ? " " : ", ") + path;
    error += "; install it with 'cmake --install build/release' or name it with --plugin PATH";
    return false;
}

// Takes its own copy of the options because choosePlugin fills in the path. The steps go from
// cheap to lasting: the song is read and checked before the plug-in is loaded, and the output is
// opened last, so a bad MIDI file or plug-in leaves an existing output untouched.
int run(RenderOptions options)
{
    std::string error;
    if (!choosePlugin(options, error))
        return fail(error);
    Vst2Host host;
    // Information needs neither a song nor an output, so this branch ends before either is looked
    // at.
    if (options.info)
    {
        if (!host.load(options.pluginPath))
            return fail("cannot load the plug-in: " + host.getError());
        printInfo(host, options.pluginPath);
        return 0;
    }

    // Outlives the parsed file below, which works because load copies message bytes and times and
    // keeps no pointers to the file's events.
    MidiSong song;
    {
        // The file's events take far more memory than the song made of them.
        SMF smf;
        if (options.midiPath.empty())
            makeDemoPhrase(smf);
        else if (!readSongFile(options.midiPath, smf, error))
            return fail(error);
        if (!song.load(smf, options.sampleRate, error))
            return fail("cannot play " +
                        (options.midiPath.empty() ? std::string("the demo") : options.midiPath) + ": " + error);
    }
    if (song.skippedChannelMessages > 0)
        std::fprintf(stderr, "morva-render: %zu messages on channels 6 to 16 are left out\n",
                     song.skippedChannelMessages);
    // Compares the files themselves and not the spelling of their paths, so a symbolic link or a
    // relative path to the song is caught too. An output that does not exist yet gives an error
    // and false, which lets it pass. This has to come before the output is opened for writing.
    std::error_code ignored;
    if (!options.midiPath.empty() &&
        std::filesystem::equivalent(options.midiPath, options.outputPath, ignored))
        return fail("the output " + options.outputPath + " is the MIDI file itself");

    if (!host.load(options.pluginPath))
        return fail("cannot load the plug-in: " + host.getError());
    AEffect* effect = host.getEffect();
    if (effect->numOutputs <= 0)
        return fail("the plug-in " + options.pluginPath + " has no outputs");

    // The channel count comes from the same function that render uses for its buffer; the two must
    // agree, or the samples would be written with the wrong interleaving.
    WavWriter wav;
    if (!wav.open(options.outputPath, Renderer::channelsFor(effect->numOutputs, options.outputs),
                  options.sampleRate, error))
        return fail(error);
    Renderer renderer;
    // The file is closed only after a complete render, and a failing close counts as a failed run,
    // so the success message below is printed only when both worked.
    if (!renderer.render(host, song, options, wav, error) || !wav.close(error))
        return fail(error);
    host.unload();
    std::printf("morva-render: wrote %.1f s (%d Hz, %s) to %s\n",
                static_cast<double>(renderer.framesRendered) / options.sampleRate, options.sampleRate,
                options.outputs == RenderOptions::kParts ? "every output" : "stereo mix",
                std::filesystem::absolute(options.outputPath, ignored).c_str());
    return 0;
}
} // namespace

// Exit codes: 0 for success, help included, 1 for a failed run and 2 for a command line that
// cannot be parsed. Requested help goes to stdout, errors to stderr.
int main(int argc, char** argv)
{
    RenderOptions options;
    std::string error;
    if (!parseRenderOptions(argc, argv, options, error))
    {
        std::fprintf(stderr, "morva-render: %s\nTry 'morva-render --help' for more information.\n",
                     error.c_str());
        return 2;
    }
    if (options.help)
    {
        std::fputs(renderUsage().c_str(), stdout);
        return 0;
    }
    // Unwinding removes the unfinished WAV.
    try
    {
        return run(options);
    }
    catch (const std::bad_alloc&)
    {
        return fail("out of memory");
    }
    catch (const std::exception& exception)
    {
        return fail(exception.what());
    }
}
