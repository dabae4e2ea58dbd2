#pragma once

#include "bankcodec.h"
#include "cfiletype.h"
#include "codecbase.h"
#include "presetcodec.h"
#include "refcountobject.h"

#include <cstdint>
#include <vector>

// The ordered codec registry with a default preset codec and a default bank codec.
// Codecs are added while the plug-in is made, before any scan, and stay until the end.
class CodecManager : public RefCountObject
{
public:
    // getAllFileTypes: which codecs, and what they must be able to do.
    enum FileTypeFlags : int32_t
    {
        kPresetCodecs = 1,
        kBankCodecs = 2,
        kAllCodecs = 4,
        kDecodable = 0x100,
        kEncodable = 0x200,
    };

    CodecManager() = default;
    CodecManager(const CodecManager&) = delete;
    CodecManager& operator=(const CodecManager&) = delete;
    ~CodecManager() override;

    virtual void addCodec(CodecBase* codec, bool makeDefault);
    virtual int32_t getCodecCount() const { return static_cast<int32_t>(codecs.size()); }
    virtual CodecBase* getCodec(int32_t index) const;
    virtual PresetCodec* getDefaultPresetCodec() const { return defaultPresetCodec; }
    virtual BankCodec* getDefaultBankCodec() const { return defaultBankCodec; }
    // Appends; the list is not emptied first.
    virtual void getAllFileTypes(int32_t flags, std::vector<CFileType>& list) const;
    // Non-zero when the first codec that takes the file's extension and succeeds loaded it.
    virtual int64_t decode(LibraryTarget* plugIn, const FileRef* reference, const std::string& name);
    virtual int64_t decode(ParameterHandler* handler, const FileRef* reference, const std::string& name);
    // A new file image of the program from the default preset codec (else the first preset
    // codec), or null.
    virtual CodecBase::Buffer codePresetWithDefaultCodec(ParameterHandler* handler, uint64_t& size);

private:
    std::vector<CodecBase*> codecs;
    PresetCodec* defaultPresetCodec = nullptr;
    BankCodec* defaultBankCodec = nullptr;
};
