#pragma once

#include "mthdchunk.h"
#include "mtrkchunk.h"

#include <memory>
#include <vector>

class CFile;

// A Standard MIDI file: its header and its tracks. Reading is all or nothing: a file that is
// cut short or whose chunks and events do not fit the bytes present, a file larger than
// kMaxFileContentsSize or one with more than maxEvents events answers 0 and leaves the
// object as it was.
class SMF
{
public:
    // An event held takes many times the two or three bytes it may have in the file.
    static constexpr uint64_t kDefaultMaxEvents = 1u << 21;
    SMF() = default;
    explicit SMF(CFile* file);
    SMF(const SMF& other);
    SMF& operator=(const SMF& other);
    virtual ~SMF();

    virtual void clear();
    // Whether the file begins with "MThd".
    virtual bool scan(CFile* file);
    virtual int64_t read(CFile* file);
    // Appends the tracks read to those already held; answers the bytes consumed.
    virtual int64_t read(const uint8_t* bytes, uint64_t size);
    // Format 0 for one track, 1 for more; false when any chunk could not be written whole.
    virtual bool write(CFile* file);

    // The events one read may store, counted over all its tracks before each is stored.
    uint64_t maxEvents = kDefaultMaxEvents;
    // Whether the last read was refused for holding more than maxEvents events.
    bool exceededMaxEvents = false;

    MTHdChunk header;
    std::vector<std::unique_ptr<MTrkChunk>> tracks;
};
