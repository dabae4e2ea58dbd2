#include "aupresetcodec.h"

#include "aupresetfiles.h"

#include "aupresetimage.h"
#include "parameterhandler.h"

namespace AUPresetImage
{
std::unique_ptr<uint8_t[]> read(const uint8_t* image, uint64_t size, uint64_t& dataSize, std::string& name)
{
    size_t length = 0;
    std::unique_ptr<uint8_t[]> data = readAUFormatFromBuffer(image, size_t(size), nullptr, length, name);
    dataSize = data ? length : 0;
    return data;
}

std::unique_ptr<uint8_t[]> write(const uint8_t* block, uint64_t blockSize, const std::string& name,
                                 uint64_t& size)
{
    size_t length = 0;
    std::unique_ptr<uint8_t[]> image = writeAUFormatToBuffer(block, size_t(blockSize), name, length);
    size = image ? length : 0;
    return image;
}
} // namespace AUPresetImage

AUPresetCodec::AUPresetCodec()
{
    fileTypes.emplace_back("Audio Unit Preset", "aupreset", "");
    minBufferSize = 60;
}

int64_t AUPresetCodec::decode(CNode*, ParameterHandler* handler, const FileRef* reference,
                              const std::string& name, Buffer& buffer, uint64_t& size)
{
    if (!handler || !checkBuffer(reference, name, buffer, size) || !isLongEnough(size))
        return 0;
    uint64_t dataSize = 0;
    std::string presetName;
    const std::unique_ptr<uint8_t[]> image = AUPresetImage::read(buffer.get(), size, dataSize, presetName);
    const uint8_t* data = image.get();
    if (!data || dataSize == 0)
        return 0;
    const size_t answer = handler->readBuffer(data, dataSize);
    if (answer != 0)
        handler->setName(presetName);
    return static_cast<int64_t>(answer);
}

int64_t AUPresetCodec::decodeForScan(CNode*, ParameterHandler* scratch, const FileRef* reference,
                                     const std::string& name, Buffer& buffer, uint64_t& size)
{
    if (!scratch || !checkBuffer(reference, name, buffer, size) || !isLongEnough(size))
        return 0;
    uint64_t dataSize = 0;
    std::string presetName;
    const std::unique_ptr<uint8_t[]> image = AUPresetImage::read(buffer.get(), size, dataSize, presetName);
    const uint8_t* data = image.get();
    if (!data || dataSize == 0)
        return 0;
    if (const size_t listed = scratch->readListedInfos(data, dataSize))
        return static_cast<int64_t>(listed);
    const size_t answer = scratch->readBuffer(data, dataSize);
    if (answer != 0)
        scratch->setName(presetName);
    return static_cast<int64_t>(answer);
}

CodecBase::Buffer AUPresetCodec::code(ParameterHandler* handler, uint64_t& size)
{
    size = 0;
    if (!handler)
        return nullptr;
    const size_t length = handler->writeBuffer(nullptr, 0, true);
    if (length == 0)
        return nullptr;
    Buffer block(new uint8_t[length]);
    const size_t written = handler->writeBuffer(block.get(), length, true);
    if (written == 0)
        return nullptr;
    return AUPresetImage::write(block.get(), written, handler->getName(), size);
}
