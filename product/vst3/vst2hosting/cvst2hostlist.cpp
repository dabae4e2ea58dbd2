/*
 * Looks after a host's list of plug-ins loaded from disk and its default time record. A plug-in
 * enters the list only once it has loaded and, where buffer size and rate are set, initialized; it
 * leaves the list before it is deleted. The list owns its entries, while the pointer to the last
 * loaded one is shared by all hosts and is cleared from the plug-in's destructor.
 */
#include "cvst2host.h"

#include <algorithm>

namespace
{
// Main thread only, like the lists it points into.
CVst2Plugin* gpUltimoPlugin = nullptr;
} // namespace

CVst2Plugin* CVst2Host::GetLastLoadedPlugin()
{
    return gpUltimoPlugin;
}

void CVst2Host::ForgetLastLoadedPlugin(const CVst2Plugin* gone)
{
    // Closing the newest plug-in leaves null here, not the one loaded before it; closing an older
    // one changes nothing.
    if (gpUltimoPlugin == gone)
        gpUltimoPlugin = nullptr;
}

CVst2Plugin* CVst2Host::LoadPlugin(const char* path)
{
    auto made = std::make_unique<CVst2Plugin>();
    if (!made->Load(path, this))
        return nullptr;
    // Both values start at -1, so a plug-in loaded before they are set is listed uninitialized.
    // When initialization fails, made deletes the plug-in on return.
    if (bufferSize > 0 && sampleRate > 0.0f && !made->Initialize(bufferSize, sampleRate))
        return nullptr;
    CVst2Plugin* listed = made.get();
    plugins.push_back(std::move(made));
    gpUltimoPlugin = listed;
    return listed;
}

void CVst2Host::Reset()
{
    // Emptied first, so nothing finds a plug-in in the list while it is deleted.
    std::vector<std::unique_ptr<CVst2Plugin>> gone;
    gone.swap(plugins);
    gone.clear();
}

bool CVst2Host::ClosePlugin(CVst2Plugin* listed)
{
    auto found = std::find_if(plugins.begin(), plugins.end(), [&](const auto& entry) { return entry.get() == listed; });
    if (!listed || found == plugins.end())
        return false;
    // Held past the erase, so the plug-in is deleted only on return, when GetEffectIndex no longer
    // finds it.
    std::unique_ptr<CVst2Plugin> gone = std::move(*found);
    plugins.erase(found);
    return true;
}

CVst2Plugin* CVst2Host::GetListedPlugin(long index) const
{
    if (index < 0 || index >= static_cast<long>(plugins.size()))
        return nullptr;
    return plugins[static_cast<size_t>(index)].get();
}

void CVst2Host::ProcessEvents(const std::vector<SMidiMsg>& messages)
{
    for (const auto& listed : plugins)
        listed->ProcessEvents(messages);
}

bool CVst2Host::InitPlugin()
{
    return plugin.Initialize(bufferSize, sampleRate);
}

void CVst2Host::SetTempo(float newTempo)
{
    tempo = newTempo;
    if (newTempo > 0.0f)
    {
        defaultTimeInfo.tempo = newTempo;
        defaultTimeInfo.flags |= kVstTempoValid;
    }
    else
    {
        // The old tempo stays in the record: 140 followed by 0 leaves 140 there, unmarked.
        defaultTimeInfo.flags &= ~kVstTempoValid;
    }
}

long CVst2Host::GetEffectIndex(const AEffect* effect) const
{
    for (size_t i = 0; i < plugins.size(); ++i)
        if (effect && plugins[i]->GetAEffect() == effect)
            return static_cast<long>(i);
    return -1;
}

void CVst2Host::Process()
{
    for (const auto& listed : plugins)
        listed->EffectIdle();
}

void CVst2Host::InitTimeInfo()
{
    defaultTimeInfo = VstTimeInfo{};
    defaultTimeInfo.sampleRate = 44100.0;
    defaultTimeInfo.tempo = 120.0;
    defaultTimeInfo.timeSigNumerator = 4;
    defaultTimeInfo.timeSigDenominator = 4;
    defaultTimeInfo.smpteFrameRate = 25;
    defaultTimeInfo.flags = kVstTransportPlaying | kVstTempoValid;
}
