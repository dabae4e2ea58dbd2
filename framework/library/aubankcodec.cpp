#include "aubankcodec.h"

#include "aupresetimage.h"
#include "librarytarget.h"
#include "vstpresetfiles.h"

AUBankCodec::AUBankCodec()
{
    fileTypes.emplace_back("Audio Unit Bank", "aupreset", "");
    minBufferSize = 60;
}

int64_t AUBankCodec::decode(CNode*, LibraryTarget* plugIn, const FileRef* reference, const std::string& name,
                            Buffer& buffer, uint64_t& size)
{
    if (!plugIn || !plugIn->getTargetEffect() || !checkBuffer(reference, name, buffer, size) ||
        !isLongEnough(size))
        return 0;
    uint64_t dataSize = 0;
    std::string bankName;
    const std::unique_ptr<uint8_t[]> image = AUPresetImage::read(buffer.get(), size, dataSize, bankName);
    const uint8_t* data = image.get();
    if (!data || dataSize == 0)
        return 0;
    return loadBuffer(plugIn->getTargetEffect(), false, data, dataSize, nullptr) ? 1 : 0;
}
