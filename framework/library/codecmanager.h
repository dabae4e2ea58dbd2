#pragma once

#include "codecbase.h"
#include "refcountobject.h"

#include <vector>

// The ordered codec registry with a default preset codec and a default bank codec.
class CodecManager : public RefCountObject
{
public:
    CodecManager() = default;
    CodecManager(const CodecManager&) = delete;
    CodecManager& operator=(const CodecManager&) = delete;
    ~CodecManager() override;

    virtual void addCodec(CodecBase* codec, bool makeDefault);
    virtual int getCodecCount() const { return static_cast<int>(codecs.size()); }
    virtual CodecBase* getCodec(int index) const;
    virtual PresetCodec* getDefaultPresetCodec() const { return defaultPresetCodec; }
    virtual BankCodec* getDefaultBankCodec() const { return defaultBankCodec; }

private:
    std::vector<CodecBase*> codecs;
    PresetCodec* defaultPresetCodec = nullptr;
    BankCodec* defaultBankCodec = nullptr;
};
