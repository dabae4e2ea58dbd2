#include "presetcodec.h"

#include "parameterhandler.h"
#include "presetnode.h"
#include "programfactory.h"

#include <memory>

namespace
{
// Kept in program parameters by some products rather than in the information map, so
// they are asked for by name as well.
const char* const kNamedInfos[] = {"Category", "Author"};
} // namespace

CNode* PresetCodec::scan(const FileRef* reference, const std::string& name, Buffer& buffer, uint64_t& size)
{
    if (!checkBuffer(reference, name, buffer, size) || !createProgram)
        return nullptr;
    std::unique_ptr<ParameterHandler> scratch(createProgram());
    if (!scratch)
        return nullptr;
    PresetNode* node = createPresetNode(reference);
    if (!node)
        return nullptr;
    if (decodeForScan(node, scratch.get(), reference, name, buffer, size) == 0)
    {
        delete node;
        return nullptr;
    }
    ParameterHandler::InfoMap infos;
    scratch->copyInfos(infos);
    for (const auto& [key, value] : infos)
        node->setInfo(key, value);
    for (const char* key : kNamedInfos)
    {
        const std::string value = scratch->getInfo(key);
        if (!value.empty())
            node->setInfo(key, value);
    }
    return node;
}

PresetNode* PresetCodec::createPresetNode(const FileRef* reference)
{
    return new PresetNode(reference, this);
}

int64_t PresetCodec::decodeForScan(CNode* node, ParameterHandler* scratch, const FileRef* reference,
                                   const std::string& name, Buffer& buffer, uint64_t& size)
{
    return decode(node, scratch, reference, name, buffer, size);
}
