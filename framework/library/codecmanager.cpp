/*
 * Keeps codecs in the order they were added and asks them in that order, so an earlier codec gets
 * the first try at a file. The remember in addCodec is paired with the forget in the destructor.
 * Both decode calls run through one template, which shares a single buffer among the codecs tried
 * and stops at the first non-zero answer.
 */
#include "codecmanager.h"

#include "bankcodec.h"
#include "presetcodec.h"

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
    // A codec that is both kinds becomes both defaults, and a later default replaces an earlier
    // one.
    if (codec->isPresetCodec())
        defaultPresetCodec = static_cast<PresetCodec*>(codec);
    if (codec->isBankCodec())
        defaultBankCodec = static_cast<BankCodec*>(codec);
}

CodecBase* CodecManager::getCodec(int32_t index) const
{
    if (index < 0 || index >= getCodecCount())
        return nullptr;
    return codecs[static_cast<size_t>(index)];
}

void CodecManager::getAllFileTypes(int32_t flags, std::vector<CFileType>& list) const
{
    for (CodecBase* codec : codecs)
    {
        // A kind bit and an ability bit are both needed: kPresetCodecs | kDecodable (0x101) picks
        // preset codecs that decode, while kAllCodecs alone adds nothing.
        const bool selected = (flags & kAllCodecs) || ((flags & kPresetCodecs) && codec->isPresetCodec()) ||
                              ((flags & kBankCodecs) && codec->isBankCodec());
        const bool qualifies =
            ((flags & kDecodable) && codec->canDecode()) || ((flags & kEncodable) && codec->canCode());
        if (!selected || !qualifies)
            continue;
        // The base getValidFileTypes overwrites the list it is given, so each codec's types are
        // fetched apart and then appended.
        std::vector<CFileType> types;
        codec->getValidFileTypes(types);
        list.insert(list.end(), types.begin(), types.end());
    }
}

namespace
{
template <class Target>
int64_t decodeWithCodecs(const std::vector<CodecBase*>& codecs, Target* target, const FileRef* reference,
                         const std::string& name)
{
    CodecBase::Buffer buffer;
    uint64_t size = 0;
    int64_t answer = 0;
    for (CodecBase* codec : codecs)
    {
        if (!codec->canDecode() || !codec->canDecodeFile(reference))
            continue;
        answer = codec->decode(target, reference, name, buffer, size);
        if (answer != 0)
            break;
    }
    return answer;
}
} // namespace

int64_t CodecManager::decode(LibraryTarget* plugIn, const FileRef* reference, const std::string& name)
{
    return decodeWithCodecs(codecs, plugIn, reference, name);
}

int64_t CodecManager::decode(ParameterHandler* handler, const FileRef* reference, const std::string& name)
{
    return decodeWithCodecs(codecs, handler, reference, name);
}

CodecBase::Buffer CodecManager::codePresetWithDefaultCodec(ParameterHandler* handler, uint64_t& size)
{
    // Set first, so that a null answer for want of a codec comes with size 0.
    size = 0;
    PresetCodec* codec = defaultPresetCodec;
    for (size_t i = 0; !codec && i < codecs.size(); ++i)
    {
        if (codecs[i]->isPresetCodec())
            codec = dynamic_cast<PresetCodec*>(codecs[i]);
    }
    return codec ? codec->code(handler, size) : nullptr;
}
