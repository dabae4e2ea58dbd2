/*
 * Loads bank files with the fxb extension into the plug-in's effect. Here decode gets the bytes
 * through checkBuffer and loads them only after canDecodeBuffer has accepted them.
 */
#include "fxbcodec.h"

#include "librarytarget.h"
#include "vstpresetfiles.h"
#include "vstpresetheader.h"

FXBCodec::FXBCodec(int32_t uniqueID) : uniqueID(uniqueID)
{
    fileTypes.emplace_back("Bank", "fxb", "");
    minBufferSize = 220;
}

bool FXBCodec::canDecodeBuffer(const uint8_t* buffer, uint64_t size) const
{
    FxBankHeader header;
    // The length is tested before the header is read. The cast makes a negative uniqueID such as
    // -1 compare as 0xFFFFFFFF.
    return buffer && isLongEnough(size) && loadBankHeader(buffer, size, header) != 0 &&
           header.fxID == static_cast<uint32_t>(uniqueID);
}

int64_t FXBCodec::decode(CNode*, LibraryTarget* plugIn, const FileRef* reference, const std::string& name,
                         Buffer& buffer, uint64_t& size)
{
    // A program image under a bank's extension is not loaded as a bank.
    if (!plugIn || !checkBuffer(reference, name, buffer, size) || !canDecodeBuffer(buffer.get(), size))
        return 0;
    AudioEffectX* effect = plugIn->getTargetEffect();
    if (!effect || !loadBuffer(effect, false, buffer.get(), size, nullptr))
        return 0;
    // This is non-zero, as canDecodeBuffer refuses a size of 0, so the manager's codec loop stops
    // here.
    return static_cast<int64_t>(size);
}
