/*
 * Keeps the table of MIDI channel routes and stores the plug-in's state in a file, as one zero
 * byte followed by the bytes from GetState.
 */
#include "iplugin.h"

#include "hostfiles.h"

#include <algorithm>

bool IPlugin::RouteMidiToPlugin(long sourceChannel, long targetChannel, bool on)
{
    if (sourceChannel < 0 || sourceChannel >= kMidiChannels || targetChannel < 0 || targetChannel >= kMidiChannels)
        return false;
    midiRouting[sourceChannel][targetChannel] = on;
    return true;
}

bool IPlugin::IsMidiRoutedToPlugin(long sourceChannel, long targetChannel) const
{
    if (sourceChannel < 0 || sourceChannel >= kMidiChannels || targetChannel < 0 || targetChannel >= kMidiChannels)
        return false;
    return midiRouting[sourceChannel][targetChannel];
}

bool IPlugin::StateToFile(const char* path)
{
    long size = 0;
    const void* state = GetState(size);
    // Null is accepted with size 0; the file then holds just the leading byte.
    if (size < 0 || (size > 0 && !state))
        return false;
    std::vector<uint8_t> bytes(1 + static_cast<size_t>(size), 0);
    if (size > 0)
        std::copy_n(static_cast<const uint8_t*>(state), size, bytes.begin() + 1);
    return HostFiles::writeFile(path, bytes);
}

bool IPlugin::FileToState(const char* path)
{
    std::vector<uint8_t> bytes;
    // Needs at least one byte of state, so a file saved from an empty state is refused. The
    // leading byte is skipped without being compared.
    if (!HostFiles::readFile(path, bytes) || bytes.size() < 2)
        return false;
    return SetState(bytes.data() + 1, static_cast<long>(bytes.size() - 1));
}
