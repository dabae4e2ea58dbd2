#include "codecmanager.h"

CodecManager::~CodecManager()
{
    for (CodecBase* codec : codecs)
        codec->forget();
}

void CodecManager::addCodec(CodecBase* codec, bool makeDefault)
{
    if (!codec)
        return;
    codec->remember();
    codecs.push_back(codec);
    if (!makeDefault)
        return;
    if (codec->isPresetCodec())
        defaultPresetCodec = static_cast<PresetCodec*>(codec);
    if (codec->isBankCodec())
        defaultBankCodec = static_cast<BankCodec*>(codec);
}

CodecBase* CodecManager::getCodec(int index) const
{
    if (index < 0 || index >= getCodecCount())
        return nullptr;
    return codecs[static_cast<size_t>(index)];
}
