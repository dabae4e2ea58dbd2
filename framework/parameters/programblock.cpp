#include "byteorder.h"
#include "parameterhandler.h"
#include "vstpresetheader.h"

#include <algorithm>
#include <cstring>

using namespace ProgramBlock;

size_t ParameterHandler::writeBuffer(uint8_t* buffer, size_t length, bool withHeader)
{
    const size_t count = getNumParameters();
    const int64_t first = static_cast<int64_t>(getIndexOffset());

    // Texts are few: their objects exist, every other value is read without one.
    const auto isText = [this](int64_t index)
    {
        const ParameterType* type = getParameterTypeAt(index);
        return type && type->getType() == kParameterTypeString;
    };
    size_t size = withHeader ? kHeaderSize : 0;
    for (size_t k = 0; k < count; ++k)
    {
        const int64_t index = first + static_cast<int64_t>(k);
        size += isText(index) ? getParameter(index)->getStringValue().size() + 1 : 4;
    }
    if (!buffer || length == 0)
        return size;
    if (length < size)
        return 0;

    uint8_t* position = buffer;
    if (withHeader)
        position += savePresetHeader(buffer, getName(), static_cast<uint32_t>(count));
    for (size_t k = 0; k < count; ++k)
    {
        const int64_t index = first + static_cast<int64_t>(k);
        if (isText(index))
        {
            const std::string text = getParameter(index)->getStringValue();
            std::memcpy(position, text.c_str(), text.size() + 1);
            position += text.size() + 1;
        }
        else
        {
            writeBigEndianFloat(position, getValueNormalized(index));
            position += 4;
        }
    }
    const size_t written = static_cast<size_t>(position - buffer);
    if (withHeader)
        savePresetSize(buffer, written);
    return written;
}

size_t ParameterHandler::readBuffer(const uint8_t* data, size_t length)
{
    if (!data || length == 0)
        return 0;
    const size_t headerSize = headerSizeOf(data, length);
    const size_t declared = headerSize ? static_cast<size_t>(readBigEndian32(data + kByteSizeOffset)) : 0;
    // The header's size drives how far a caller skips, but never past what is there.
    auto answer = [&](size_t consumed) { return declared ? std::min(declared + 8, length) : consumed; };
    if (headerSize > length)
        return answer(length);

    size_t position = 0;
    if (headerSize)
    {
        const char* text = reinterpret_cast<const char*>(data + kNameOffset);
        setName(std::string(text, strnlen(text, kNameSize)));
        position = headerSize;
    }

    const size_t count = getNumParameters();
    const int64_t first = static_cast<int64_t>(getIndexOffset());
    for (size_t k = 0; k < count && position < length; ++k)
    {
        const int64_t index = first + static_cast<int64_t>(k);
        const ParameterType* type = getParameterTypeAt(index);
        if (type && type->getType() == kParameterTypeString)
        {
            // A text that runs to the end without its zero ends the block.
            const char* text = reinterpret_cast<const char*>(data + position);
            const size_t textLength = strnlen(text, length - position);
            getParameter(index)->setStringValue(std::string(text, textLength));
            position += std::min(textLength + 1, length - position);
        }
        else
        {
            if (length - position < 4)
                break;
            setValueNormalized(index, readBigEndianFloat(data + position));
            position += 4;
        }
    }
    return answer(position);
}
