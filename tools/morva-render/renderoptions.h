#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What morva-render is asked to do, from its command line.
struct RenderOptions
{
    enum Outputs
    {
        kMix,   // one stereo pair: the sum of every output pair
        kParts, // every output of the plug-in, in order
    };

    std::string midiPath; // empty: the demo phrase
    std::string outputPath;
    std::string pluginPath; // empty: looked up with findPlugin
    int32_t program = -1; // -1: the plug-in's own
    int32_t sampleRate = 44100;
    int32_t blockSize = 256;
    double tailSeconds = 10.0;
    Outputs outputs = kMix;
    bool info = false;
    bool help = false;
};

// false with a message for the user; fills in the default output path.
bool parseRenderOptions(int argc, const char* const* argv, RenderOptions& options, std::string& error);
std::string renderUsage();

// Where the plug-in is looked for when no --plugin is given, in order: the module built with the
// tool (relative to the tool's own folder), then the user's and the system's VST folders.
std::vector<std::string> pluginSearchPaths(const std::string& toolFolder);
// The first of the paths that is a regular file, or empty.
std::string findPlugin(const std::vector<std::string>& paths);
