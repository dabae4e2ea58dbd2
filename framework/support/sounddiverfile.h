#pragma once

#include "sounddiverchunks.h"
#include "sounddiveritemchunk.h"

#include <memory>
#include <vector>

class CFile;

// A SoundDiver library file: the "SSLB" form, its library header, the raw section behind
// it and the items, in either byte order.
//
// Reading is all or nothing: a form longer than the bytes present, or a section or item
// that does not fit the form or lies about its size, answers 0 and leaves the file empty.
class SoundDiverFile
{
public:
    SoundDiverFile() = default;
    SoundDiverFile(const SoundDiverFile&) = delete;
    SoundDiverFile& operator=(const SoundDiverFile&) = delete;
    virtual ~SoundDiverFile() = default;

    virtual void clear();
    // Whether the file holds an "SSLB" form; reads its first 12 bytes into the form chunk.
    virtual bool scan(CFile* file);
    virtual int64_t read(CFile* file);
    // The bytes consumed, 0 when refused.
    virtual int64_t read(const uint8_t* bytes, uint64_t size);
    // Replaces the file's contents; the library header counts the items. False when any
    // section could not be written whole.
    virtual bool write(CFile* file);

    SoundDiverFormChunk form;
    SoundDiverLHDRChunk libraryHeader;
    SoundDiverWSEQChunk rawChunk;
    std::vector<std::unique_ptr<SoundDiverItemChunk>> items;
};
