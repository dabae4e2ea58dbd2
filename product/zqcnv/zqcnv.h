#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Converts single-sound dumps of the zq hardware synthesizer, stored as system-exclusive
// events of a Standard MIDI file, into programs of this instrument, collected in banks of
// kZqBankSize. Free functions over process-wide state: one conversion at a time.
//
// Every count and length in a file is checked against the bytes present: a file cut short
// or lying about its events converts nothing. A dump of another device or model, or one too
// short to be a sound, is counted in Ndumps but not converted.
namespace zqcnv
{
inline constexpr int kZqBankSize = 128;
inline constexpr int kZqSoundsPerBank = 100;
inline constexpr int kZqNameLength = 17;
inline constexpr size_t kZqBufferSize = 200000;
inline constexpr int kZqParts = 4;
inline constexpr int kZqPartRows = 501;
inline constexpr int kZqMultiValues = 6;
inline constexpr int kZqRecordValues = 2016;
inline constexpr uint64_t kZqRecordSizeWord = 8068;

// This converter's system-exclusive numbers for the synthesizer: manufacturer, model and the
// single-sound dump message.
inline constexpr uint8_t kZqManufacturer = 0x7D;
inline constexpr uint8_t kZqModel = 0x2A;
inline constexpr uint8_t kZqSoundDump = 0x10;
// A sound dump reaches at least this far past its manufacturer byte.
inline constexpr size_t kZqSoundDumpSize = 389;

// One converted program: step values / 128, the four parts' rows, the multi values, then
// zeros.
struct TSND
{
    uint64_t size;
    float values[kZqRecordValues];
};

// The file image being converted and where it ends.
extern unsigned char buf[kZqBufferSize];
extern size_t bufSize;
// The bank being collected and its names.
extern TSND tsnd[kZqBankSize];
extern char zQName[kZqBankSize][kZqNameLength];
extern int Nsounds;  // sounds in the current bank
extern int Ndumps;   // system-exclusive dumps seen
extern int Nsaved;   // dumps converted
extern int lzQSound; // next slot of the bank
extern int lzQBank;  // bank number
// The name of the first bank's file ("<input name> converted Bank A.fxb"); each bank's file
// name is it with the bank's letter.
extern std::string pZq2FxbPath;
extern std::string pZqAPath;
extern const uint8_t Fxcnv[16];
extern const uint8_t Fastsrc[16];

// Receives each finished bank: its file name (no folder), its records and names. None set:
// the bank is dropped.
using ZqBankSink =
    std::function<void(const std::string& fileName, const TSND* records, const char (*names)[kZqNameLength])>;
extern ZqBankSink zqBankSink;

// Back to no banks and no counts; the sink stays.
void resetZQ();
// -1 when the file cannot be read (or is larger than kZqBufferSize), 1 when it is not a
// MIDI file whose tracks can be walked to their ends, else 0.
int LoadZQ(const char* path);
// As LoadZQ, on bytes already in memory; `name` gives the bank file names.
int LoadZQImage(const uint8_t* data, size_t size, const std::string& name);
int savesound(const unsigned char* dump, int length);
void savedummy();
void initMorvaSound(TSND* record);
void ConversionBucket(const TSND* record, const char* name);
// Reads a variable-length number of at most four bytes that ends before `end`; 0 with the
// cursor at `end` when it does not.
uint32_t rvlq(const unsigned char** cursor, const unsigned char* end);
int pdelta(uint32_t value);
// One event after its delta time: 1 at the end of a track, 0 for another event, -1 when
// the event runs past the image.
int putev(unsigned char** cursor);
// The bank image of the collected bank: the records, then the names, each ending in a zero.
std::string assembleBankImage();
} // namespace zqcnv
