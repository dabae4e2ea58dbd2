#pragma once

#include <cstdint>
#include <string>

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
    std::string pluginPath;
    int32_t program = -1; // -1: the plug-in's own
    int32_t sampleRate = 44100;
    int32_t blockSize = 256;
    double tailSeconds = 10.0;
    Outputs outputs = kMix;
    bool info = false;
    bool help = false;
};

// false with a message for the user; fills in the default paths.
bool parseRenderOptions(int argc, const char* const* argv, RenderOptions& options, std::string& error);
std::string renderUsage();
