#include "fxpcodec.h"

#include "parameterhandler.h"
#include "vstpresetheader.h"

FXPCodec::FXPCodec(int32_t uniqueID) : uniqueID(uniqueID)
{
    fileTypes.emplace_back("Program", "fxp", "");
    minBufferSize = 64;
}

bool FXPCodec::canDecodeBuffer(const uint8_t* buffer, uint64_t size) const
{
    FxProgramHeader header;
    return buffer && isLongEnough(size) && loadPresetHeader(buffer, size, header) != 0 &&
           header.fxID == static_cast<uint32_t>(uniqueID);
}

int64_t FXPCodec::decode(CNode*, ParameterHandler* handler, const FileRef* reference, const std::string& name,
                         Buffer& buffer, uint64_t& size)
{
    if (!handler || !checkBuffer(reference, name, buffer, size) || !canDecodeBuffer(buffer.get(), size))
        return 0;
    // A file shorter than its header says was cut: the handler would take its first values
    // over the program's, so it changes nothing.
    FxProgramHeader header;
    loadPresetHeader(buffer.get(), size, header);
    if (uint64_t(header.byteSize) + 8 > size)
        return 0;
    return static_cast<int64_t>(handler->readBuffer(buffer.get(), size));
}

int64_t FXPCodec::decodeForScan(CNode*, ParameterHandler* scratch, const FileRef* reference,
                                const std::string& name, Buffer& buffer, uint64_t& size)
{
    FxProgramHeader header;
    if (!scratch || !checkBuffer(reference, name, buffer, size) || !isLongEnough(size) ||
        loadPresetHeader(buffer.get(), size, header) == 0)
        return 0;
    // The full decode waits until the preset is opened.
    if (const size_t listed = scratch->readListedInfos(buffer.get(), size))
        return static_cast<int64_t>(listed);
    return static_cast<int64_t>(scratch->readBuffer(buffer.get(), size));
}

CodecBase::Buffer FXPCodec::code(ParameterHandler* handler, uint64_t& size)
{
    size = 0;
    if (!handler)
        return nullptr;
    const size_t length = handler->writeBuffer(nullptr, 0, true);
    if (length == 0)
        return nullptr;
    Buffer buffer(new uint8_t[length]);
    size = handler->writeBuffer(buffer.get(), length, true);
    if (size == 0)
        return nullptr;
    return buffer;
}
