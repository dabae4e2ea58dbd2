/*
 * Holds the behaviour a codec inherits: matching files by extension, reading a file's bytes, and
 * decoding by way of a scan. The decode calls without a node run scan first, pass its result to
 * the decode that takes a node, and then free it. One buffer and size pair goes through all these
 * steps. The plain scan and node decode answer null and 0, so a derived codec supplies the real
 * work.
 */
#include "codecbase.h"

#include "cfile.h"
#include "cnode.h"
#include "filecontents.h"

#include <strings.h>

std::string CodecBase::getDefaultExtension() const
{
    return fileTypes.empty() ? std::string() : fileTypes.front().extension;
}

bool CodecBase::canDecodeFileType(const std::string& extension) const
{
    for (const CFileType& type : fileTypes)
    {
        // The sizes must match first, since comparing two characters alone would let "fx" pass for
        // "fxp".
        if (type.extension.size() == extension.size() &&
            ::strncasecmp(type.extension.c_str(), extension.c_str(), extension.size()) == 0)
            return true;
    }
    return false;
}

bool CodecBase::canDecodeFile(const FileRef* reference) const
{
    if (!reference)
        return false;
    CFile file(reference);
    return canDecodeFileType(file.getExtension());
}

bool CodecBase::canDecodeBuffer(const uint8_t*, uint64_t) const
{
    return true;
}

CNode* CodecBase::scan(const FileRef*, const std::string&, Buffer&, uint64_t&)
{
    return nullptr;
}

int64_t CodecBase::decode(CNode*, ParameterHandler*, const FileRef*, const std::string&, Buffer&, uint64_t&)
{
    return 0;
}

int64_t CodecBase::decode(CNode*, LibraryTarget*, const FileRef*, const std::string&, Buffer&, uint64_t&)
{
    return 0;
}

int64_t CodecBase::decode(ParameterHandler* handler, const FileRef* reference, const std::string& name,
                          Buffer& buffer, uint64_t& size)
{
    CNode* node = scan(reference, name, buffer, size);
    // A null node from scan is passed on too, and deleting null does nothing.
    const int64_t answer = decode(node, handler, reference, name, buffer, size);
    delete node;
    return answer;
}

int64_t CodecBase::decode(LibraryTarget* plugIn, const FileRef* reference, const std::string& name,
                          Buffer& buffer, uint64_t& size)
{
    CNode* node = scan(reference, name, buffer, size);
    const int64_t answer = decode(node, plugIn, reference, name, buffer, size);
    delete node;
    return answer;
}

bool CodecBase::checkBuffer(const FileRef* reference, const std::string&, Buffer& buffer, uint64_t& size)
{
    if (!buffer && size == 0 && reference)
    {
        CFile file(reference);
        // A stray huge file with a library extension must not take the memory.
        if (file.open(kFileReadOnly) == kFileNoError && file.getSize() <= kMaxFileContentsSize)
            buffer = file.readAll(size);
        file.close();
    }
    // After a failed read size is 0 again, so the next call tries the file anew.
    if (!buffer)
        size = 0;
    return buffer != nullptr;
}
