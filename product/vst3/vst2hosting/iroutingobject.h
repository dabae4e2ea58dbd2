#pragma once

#include <cstddef>
#include <vector>

// A node of the audio routing graph. It owns one buffer per channel, sends them to other
// nodes with a volume per link and never forms a loop. A node gathers what its inputs sent
// with MixInputs, after they have rendered and before it renders itself.
class IRoutingObject
{
public:
    static constexpr size_t kNameSize = 256;
    static constexpr size_t kLinkNameSize = 512;
    // Buffers longer than this are refused; no host block comes near it.
    static constexpr long kMaxBlockSize = 1L << 20;
    static constexpr long kMaxChannels = 256;

    struct SOutputLink
    {
        IRoutingObject* target;
        float volume;
        char name[kLinkNameSize];
        bool hasName;
    };

    IRoutingObject() = default;
    // Leaves the graph: no peer keeps a link to a node that is gone.
    virtual ~IRoutingObject();
    IRoutingObject(const IRoutingObject&) = delete;
    IRoutingObject& operator=(const IRoutingObject&) = delete;

    virtual void SetInput(IRoutingObject* source, bool remove);
    // A volume of 0 or more makes or updates the link, a negative one removes it. False when a
    // new link would close a loop.
    virtual bool SetOutput(IRoutingObject* target, float volume, const char* name = nullptr);
    virtual void PostProcess() {}
    virtual void SetRoutingObjectName(const char* name);
    virtual const char* GetRoutingObjectName() const { return name; }
    virtual bool CreateMyOutputs(long blockSize);
    virtual void DeleteMyOutputs();

    bool ThisOutputLeadsToDeadLock(const IRoutingObject* target) const;
    bool SetInputChannelVolume(float volume, long channel);
    bool SetOutputChannelVolume(float volume, long channel);

    // Fills the first input-count buffers with the sum of what the inputs sent: each source
    // channel scaled by its output volume, the link's volume and this node's input volume.
    void MixInputs(long frames);

    // Takes effect at the next CreateMyOutputs.
    void SetChannelCounts(long inputs, long outputs);
    long GetInputChannelCount() const { return inputChannelCount; }
    long GetOutputChannelCount() const { return outputChannelCount; }
    long GetBlockSize() const { return blockSize; }
    long GetBufferCount() const { return static_cast<long>(bufferPointers.size()); }
    float** GetOutputBuffers() { return bufferPointers.empty() ? nullptr : bufferPointers.data(); }
    const std::vector<SOutputLink>& GetOutputs() const { return outputs; }
    const std::vector<IRoutingObject*>& GetInputs() const { return inputs; }
    // The volume of the link to the target; negative when there is none.
    float GetOutputVolume(const IRoutingObject* target) const;

protected:
    long inputChannelCount = 0;
    long outputChannelCount = 0;
    long blockSize = -1;

private:
    void ForgetOutput(const IRoutingObject* target);

    std::vector<SOutputLink> outputs;
    std::vector<IRoutingObject*> inputs;
    std::vector<std::vector<float>> buffers;
    std::vector<float*> bufferPointers;
    std::vector<float> inputVolumes;
    std::vector<float> outputVolumes;
    char name[kNameSize] = {};
};
