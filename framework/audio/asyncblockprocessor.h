#pragma once

#include "audioobject.h"
#include "bufferlist.h"

#include <cstdint>

// Runs its input (a generator that fills the buffers it is given) in blocks of one fixed
// size while its caller asks for any number of samples: whole blocks are rendered straight
// into the caller's buffers, a remainder through an internal block whose rest is handed out
// first on the next call. Without an input it renders silence.
class AsyncBlockProcessor : public AudioObject
{
public:
    static constexpr uint64_t kMaxBlockSize = uint64_t(1) << 16;

    AsyncBlockProcessor() = default;
    ~AsyncBlockProcessor() override;

    // Not on the audio thread. A block size of 0 is ignored; larger ones are bounded to
    // kMaxBlockSize, channel counts to BufferList::kMaxChannels.
    void setChannelCountAndAsyncBlockSize(uint64_t channels, uint64_t size);
    // Drops the pending rest of the last internal block (in place of the handler's clear).
    void clear() override;
    using AudioObject::process;
    // io is filled in place; the second argument is not used.
    void process(float** io, float** unused, uint64_t count) override;

    uint64_t getAsyncBlockSize() const { return asyncBlockSize; }
    uint64_t getPending() const { return pending; }

protected:
    BufferList list;
    uint64_t asyncBlockSize = 0;
    uint64_t pending = 0;
    float** internal = nullptr;
    float** cursors = nullptr;

private:
    void renderBlock(float** target);
};
