#include "aupresetcodec.h"

#include "aupresetimage.h"
#include "parameterhandler.h"

namespace AUPresetImage
{
// The property-list form arrives with the preset files.
bool read(const uint8_t*, uint64_t, const uint8_t*&, uint64_t&, std::string&)
{
    return false;
}

// The property-list form arrives with the preset files.
std::unique_ptr<uint8_t[]> write(const uint8_t*, uint64_t, const std::string&, uint64_t& size)
{
    size = 0;
    return nullptr;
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
    const uint8_t* data = nullptr;
    uint64_t dataSize = 0;
    std::string presetName;
    if (!AUPresetImage::read(buffer.get(), size, data, dataSize, presetName) || !data || dataSize == 0)
        return 0;
    const size_t answer = handler->readBuffer(data, dataSize);
    if (answer != 0)
        handler->setName(presetName);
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
