/*
 * Connects nodes into an audio graph and mixes the sources of a node into its own buffers. A
 * connection is recorded twice: the source keeps a link with volume and name in outputs, and the
 * target keeps a pointer to the source in inputs. SetOutput updates both sides, whereas SetInput
 * and ForgetOutput change one. The pointers are not owned, so the destructor removes the node from
 * its peers. MixInputs reads what the sources' buffers hold at that moment, so sources have to be
 * rendered before their targets.
 */
#include "iroutingobject.h"

#include <algorithm>
#include <cstring>

IRoutingObject::~IRoutingObject()
{
    // Copies: each peer's answer changes the lists walked here.
    for (const SOutputLink& link : std::vector<SOutputLink>(outputs))
        link.target->SetInput(this, true);
    for (IRoutingObject* source : std::vector<IRoutingObject*>(inputs))
        source->ForgetOutput(this);
}

void IRoutingObject::SetInput(IRoutingObject* source, bool remove)
{
    // A source is listed at most once. Adding it again, adding null or removing one that is not
    // listed changes nothing.
    auto found = std::find(inputs.begin(), inputs.end(), source);
    if (found != inputs.end())
    {
        if (remove)
            inputs.erase(found);
    }
    else if (!remove && source)
    {
        inputs.push_back(source);
    }
}

bool IRoutingObject::SetOutput(IRoutingObject* target, float volume, const char* linkName)
{
    if (!target)
        return false;
    auto found = std::find_if(outputs.begin(), outputs.end(), [&](const SOutputLink& link) { return link.target == target; });
    if (found != outputs.end())
    {
        // A negative volume removes the link, while 0 keeps it and merely silences it.
        if (volume < 0.0f)
        {
            outputs.erase(found);
            target->SetInput(this, true);
            return true;
        }
        found->volume = volume;
        // Passing no name changes the volume and keeps the existing name.
        if (linkName)
        {
            std::strncpy(found->name, linkName, kLinkNameSize - 1);
            // strncpy writes no ending zero when the text fills the space.
            found->name[kLinkNameSize - 1] = 0;
            found->hasName = true;
        }
        return true;
    }
    if (volume < 0.0f || ThisOutputLeadsToDeadLock(target))
        return false;
    // The empty braces zero the name, so the shorter copy below always leaves an ending zero.
    SOutputLink link{target, volume, {}, linkName != nullptr};
    if (linkName)
        std::strncpy(link.name, linkName, kLinkNameSize - 1);
    outputs.push_back(link);
    target->SetInput(this, false);
    return true;
}

void IRoutingObject::ForgetOutput(const IRoutingObject* target)
{
    std::erase_if(outputs, [&](const SOutputLink& link) { return link.target == target; });
}

// Walks upstream from this node through inputs; reaching the target means it already feeds this
// node. With A into B into C, linking C to A visits C, B and A and is refused. Linking a node to
// itself is caught at the first step.
bool IRoutingObject::ThisOutputLeadsToDeadLock(const IRoutingObject* target) const
{
    // Inputs may be set by hand without a matching link, so the walk guards against cycles.
    std::vector<const IRoutingObject*> pending{this};
    std::vector<const IRoutingObject*> seen;
    while (!pending.empty())
    {
        const IRoutingObject* node = pending.back();
        pending.pop_back();
        if (node == target)
            return true;
        if (std::find(seen.begin(), seen.end(), node) != seen.end())
            continue;
        seen.push_back(node);
        pending.insert(pending.end(), node->inputs.begin(), node->inputs.end());
    }
    return false;
}

void IRoutingObject::SetRoutingObjectName(const char* text)
{
    std::memset(name, 0, sizeof(name));
    if (text)
        std::strncpy(name, text, kNameSize - 2);
}

void IRoutingObject::SetChannelCounts(long newInputs, long newOutputs)
{
    // Existing buffers keep their old layout until CreateMyOutputs runs again.
    inputChannelCount = std::clamp(newInputs, 0L, kMaxChannels);
    outputChannelCount = std::clamp(newOutputs, 0L, kMaxChannels);
}

bool IRoutingObject::CreateMyOutputs(long size)
{
    // Dropped before the size is checked, so a refused size leaves the node without buffers and
    // with blockSize -1.
    DeleteMyOutputs();
    if (size <= 0 || size > kMaxBlockSize)
        return false;
    // Inputs and outputs share buffers for rendering in place, so 2 inputs and 6 outputs need 6.
    const size_t channels = static_cast<size_t>(std::max(inputChannelCount, outputChannelCount));
    buffers.assign(channels, std::vector<float>(static_cast<size_t>(size), 0.0f));
    // Taken once all the buffers exist; resizing one later would invalidate its pointer.
    for (std::vector<float>& buffer : buffers)
        bufferPointers.push_back(buffer.data());
    inputVolumes.assign(static_cast<size_t>(inputChannelCount), 1.0f);
    outputVolumes.assign(static_cast<size_t>(outputChannelCount), 1.0f);
    blockSize = size;
    return true;
}

void IRoutingObject::DeleteMyOutputs()
{
    buffers.clear();
    bufferPointers.clear();
    inputVolumes.clear();
    outputVolumes.clear();
    blockSize = -1;
}

bool IRoutingObject::SetInputChannelVolume(float volume, long channel)
{
    // Fails until CreateMyOutputs has run, which also resets the volumes to 1.
    if (channel < 0 || channel >= static_cast<long>(inputVolumes.size()))
        return false;
    inputVolumes[static_cast<size_t>(channel)] = volume;
    return true;
}

bool IRoutingObject::SetOutputChannelVolume(float volume, long channel)
{
    if (channel < 0 || channel >= static_cast<long>(outputVolumes.size()))
        return false;
    outputVolumes[static_cast<size_t>(channel)] = volume;
    return true;
}

float IRoutingObject::GetOutputVolume(const IRoutingObject* target) const
{
    for (const SOutputLink& link : outputs)
        if (link.target == target)
            return link.volume;
    // Distinguishes a missing link from one at volume 0; MixInputs skips both.
    return -1.0f;
}

void IRoutingObject::MixInputs(long frames)
{
    const size_t channels = std::min(static_cast<size_t>(inputChannelCount), buffers.size());
    const size_t length = static_cast<size_t>(std::clamp(frames, 0L, std::max(blockSize, 0L)));
    // Cleared first because the mix is added up, and rendering in place leaves the previous block
    // here.
    for (size_t c = 0; c < channels; ++c)
        std::fill_n(buffers[c].begin(), length, 0.0f);
    for (const IRoutingObject* source : inputs)
    {
        const float linkVolume = source->GetOutputVolume(this);
        if (linkVolume <= 0.0f)
            continue;
        // Channels pair up by number: a stereo source into a mono node adds only its first
        // channel.
        const size_t sourceChannels = std::min({channels, source->outputVolumes.size(), source->buffers.size()});
        // A source with a shorter block contributes nothing to the remaining frames.
        const size_t sourceLength = std::min(length, source->buffers.empty() ? 0 : source->buffers[0].size());
        for (size_t c = 0; c < sourceChannels; ++c)
        {
            // Link 0.5, source channel 0.8 and input channel 1.0 give a gain of 0.4.
            const float gain = linkVolume * source->outputVolumes[c] * inputVolumes[c];
            const float* from = source->buffers[c].data();
            float* to = buffers[c].data();
            for (size_t i = 0; i < sourceLength; ++i)
                to[i] += from[i] * gain;
        }
    }
}
