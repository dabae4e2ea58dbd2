// morva-render: loads the instrument through its real VST 2.4 entry, the way a host does,
// and reports what the host sees.

#include "vst2host.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
std::string defaultModulePath()
{
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.vst/Morva.so";
}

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

void usage()
{
    std::fprintf(stderr, "usage: morva-render [PLUGIN.so]\n"
                         "Loads a VST 2.4 instrument (default ~/.vst/Morva.so) and prints what a host sees.\n");
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 || (argc == 2 && argv[1][0] == '-'))
    {
        usage();
        return 2;
    }
    const std::string path = argc == 2 ? argv[1] : defaultModulePath();

    Vst2Host host;
    if (!host.load(path))
    {
        std::fprintf(stderr, "morva-render: %s\n", host.getError().c_str());
        return 1;
    }
    AEffect* effect = host.getEffect();
    const VstInt32 version = static_cast<VstInt32>(host.dispatch(effGetVendorVersion));
    std::printf("plug-in:    %s\n", path.c_str());
    std::printf("name:       %s\n", host.getString(effGetEffectName).c_str());
    std::printf("vendor:     %s\n", host.getString(effGetVendorString).c_str());
    std::printf("product:    %s\n", host.getString(effGetProductString).c_str());
    std::printf("version:    %d.%d.%d (0x%X)\n", (version >> 16) & 0xFF, (version >> 8) & 0xFF, version & 0xFF,
                static_cast<unsigned>(version));
    std::printf("identifier: %s\n", fourCharacters(effect->uniqueID).c_str());
    std::printf("kind:       %s\n", (effect->flags & effFlagsIsSynth) ? "instrument" : "effect");
    std::printf("inputs:     %d\n", effect->numInputs);
    std::printf("outputs:    %d\n", effect->numOutputs);
    std::printf("programs:   %d%s\n", effect->numPrograms,
                (effect->flags & effFlagsProgramChunks) ? " (stored as chunks)" : "");
    std::printf("parameters: %d\n", effect->numParams);
    std::printf("editor:     %s\n", (effect->flags & effFlagsHasEditor) ? "yes" : "no");
    host.unload();
    return 0;
}
