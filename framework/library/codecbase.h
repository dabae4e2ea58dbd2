#pragma once

#include "cfiletype.h"
#include "filetree.h"
#include "refcountobject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CNode;
class LibraryTarget;
class ParameterHandler;

// One kind of preset or bank file. `buffer` and `size` are in and out: the first call of a
// series gets an empty buffer and reads the file into it (checkBuffer), later calls with
// the same pair reuse those bytes, so a file is read once whatever number of codecs try it.
class CodecBase : public RefCountObject
{
public:
    using Buffer = std::unique_ptr<uint8_t[]>;

    CodecBase() = default;
    CodecBase(const CodecBase&) = delete;
    CodecBase& operator=(const CodecBase&) = delete;

    virtual bool isActive() const { return active; }
    virtual void setActive(bool flag) { active = flag; }
    virtual bool canBeDeactivated() const { return deactivatable; }
    virtual bool isPresetCodec() const = 0;
    virtual bool isBankCodec() const = 0;
    virtual bool canDecode() const { return true; }
    virtual bool canCode() const { return true; }
    virtual void getValidFileTypes(std::vector<CFileType>& list) const { list = fileTypes; }
    virtual std::string getDefaultExtension() const;
    // Letter case is ignored.
    virtual bool canDecodeFileType(const std::string& extension) const;
    virtual bool canDecodeFile(const FileRef* reference) const;
    virtual uint64_t getMinBufferSizeForValidation() const { return minBufferSize; }
    virtual bool canDecodeBuffer(const uint8_t* buffer, uint64_t size) const;

    // A leaf for the file when it is of this codec's kind; the caller owns it.
    virtual CNode* scan(const FileRef* reference, const std::string& name, Buffer& buffer, uint64_t& size);
    virtual int64_t decode(CNode* node, ParameterHandler* handler, const FileRef* reference,
                           const std::string& name, Buffer& buffer, uint64_t& size);
    virtual int64_t decode(CNode* node, LibraryTarget* plugIn, const FileRef* reference,
                           const std::string& name, Buffer& buffer, uint64_t& size);
    // Without a node: the file is scanned first and the leaf made for it decodes.
    virtual int64_t decode(ParameterHandler* handler, const FileRef* reference, const std::string& name,
                           Buffer& buffer, uint64_t& size);
    virtual int64_t decode(LibraryTarget* plugIn, const FileRef* reference, const std::string& name,
                           Buffer& buffer, uint64_t& size);
    // Reads the whole file when the buffer is still empty; false when there are no bytes.
    virtual bool checkBuffer(const FileRef* reference, const std::string& name, Buffer& buffer,
                             uint64_t& size);

protected:
    // True when the buffer holds at least the bytes a file of this kind must have.
    bool isLongEnough(uint64_t size) const { return size > 0 && size >= minBufferSize; }

    std::vector<CFileType> fileTypes;
    uint64_t minBufferSize = 0;
    bool active = true;
    bool deactivatable = true;
};
