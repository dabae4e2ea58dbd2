#pragma once

// In-memory shape of the .fxp/.fxb preset headers. Files hold every number big-endian, so
// these records are only a map of where fields sit; the readers and writers swap bytes.

#include "aeffect.h"

constexpr VstInt32 cMagic = CCONST('C', 'c', 'n', 'K');
constexpr VstInt32 fMagic = CCONST('F', 'x', 'C', 'k');
constexpr VstInt32 bankMagic = CCONST('F', 'x', 'B', 'k');
constexpr VstInt32 chunkPresetMagic = CCONST('F', 'P', 'C', 'h');
constexpr VstInt32 chunkBankMagic = CCONST('F', 'B', 'C', 'h');

struct fxProgram
{
    VstInt32 chunkMagic; // cMagic
    VstInt32 byteSize;   // of the rest of the record, magic and this field excluded
    VstInt32 fxMagic;    // fMagic or chunkPresetMagic
    VstInt32 version;
    VstInt32 fxID;
    VstInt32 fxVersion;
    VstInt32 numParams;
    char prgName[28];

    union
    {
        float params[1]; // numParams of them
        struct
        {
            VstInt32 size;
            char chunk[1]; // size bytes
        } data;
    } content;
};

struct fxBank
{
    VstInt32 chunkMagic; // cMagic
    VstInt32 byteSize;
    VstInt32 fxMagic; // bankMagic or chunkBankMagic
    VstInt32 version;
    VstInt32 fxID;
    VstInt32 fxVersion;
    VstInt32 numPrograms;
    VstInt32 currentProgram;
    char future[124];

    union
    {
        fxProgram programs[1]; // numPrograms of them
        struct
        {
            VstInt32 size;
            char chunk[1];
        } data;
    } content;
};

static_assert(offsetof(fxProgram, chunkMagic) == 0);
static_assert(offsetof(fxProgram, byteSize) == 4);
static_assert(offsetof(fxProgram, fxMagic) == 8);
static_assert(offsetof(fxProgram, version) == 12);
static_assert(offsetof(fxProgram, fxID) == 16);
static_assert(offsetof(fxProgram, fxVersion) == 20);
static_assert(offsetof(fxProgram, numParams) == 24);
static_assert(offsetof(fxProgram, prgName) == 28);
static_assert(offsetof(fxProgram, content) == 56);
static_assert(offsetof(fxProgram, content.data.size) == 56);
static_assert(offsetof(fxProgram, content.data.chunk) == 60);

static_assert(offsetof(fxBank, numPrograms) == 24);
static_assert(offsetof(fxBank, currentProgram) == 28);
static_assert(offsetof(fxBank, future) == 32);
static_assert(offsetof(fxBank, content) == 156);
static_assert(offsetof(fxBank, content.data.size) == 156);
static_assert(offsetof(fxBank, content.data.chunk) == 160);
