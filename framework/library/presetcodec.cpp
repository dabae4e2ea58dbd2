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

PresetCodec::~PresetCodec() = default;

std::unique_ptr<ParameterHandler> PresetCodec::borrowScratch()
{
    Scratch scratch;
    {
        std::lock_guard lock(scratchMutex);
        if (!pristine)
        {
            pristine.reset(createProgram());
            if (pristine)
                fullBlockSize = static_cast<int64_t>(pristine->writeBuffer(nullptr, 0, true));
        }
        if (!pristine)
            return nullptr;
        if (!spareScratch.empty())
        {
            scratch = std::move(spareScratch.back());
            spareScratch.pop_back();
        }
    }
    // The pristine program is only ever read once made.
    if (!scratch.program)
        scratch.program.reset(createProgram());
    else if (scratch.needsReset)
        *scratch.program = *pristine;
    return std::move(scratch.program);
}

void PresetCodec::returnScratch(std::unique_ptr<ParameterHandler> scratch, int64_t decoded)
{
    if (!scratch)
        return;
    std::lock_guard lock(scratchMutex);
    // A whole block overwrites every row and the name; anything less may not.
    spareScratch.push_back({std::move(scratch), decoded < fullBlockSize});
}

CNode* PresetCodec::scan(const FileRef* reference, const std::string& name, Buffer& buffer, uint64_t& size)
{
    if (!checkBuffer(reference, name, buffer, size))
        return nullptr;
    std::unique_ptr<ParameterHandler> scratch = borrowScratch();
    if (!scratch)
        return nullptr;
    PresetNode* node = createPresetNode(reference);
    const int64_t decoded = node ? decodeForScan(node, scratch.get(), reference, name, buffer, size) : 0;
    if (decoded == 0)
    {
        delete node;
        returnScratch(std::move(scratch), decoded);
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
    returnScratch(std::move(scratch), decoded);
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
