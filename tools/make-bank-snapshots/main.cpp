// Writes what the instrument holds once it has decoded its default bank: a snapshot of each
// of its programs, which the module restores at start instead of decoding the bank again.
//
//   make-bank-snapshots <default.fxb> <snapshots.bin>
//
// The instrument made here decodes the bank exactly as the module's first instance would, on
// the same code, so restoring the snapshots leaves every program as decoding leaves it.

#include "bundleresources.h"
#include "filecontents.h"
#include "morva.h"
#include "snapshotimage.h"
#include "vstpluginmain.h"
#include "xmlhelpers.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// The bank being decoded: the only resource the instrument finds, so it decodes the bank.
CompiledResource bank{"default.fxb", nullptr, 0};

VstIntPtr silentHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}
} // namespace

const CompiledResource* findCompiledResource(const char* name)
{
    return bank.data && name && std::strcmp(name, bank.name) == 0 ? &bank : nullptr;
}

// Nor any compiled-in document: the instrument made here opens no editor.
XMLNameLookup kXMLNameLookup[] = {{nullptr, 0, nullptr, {false}, {}}};

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <default.fxb> <snapshots.bin>\n", argv[0]);
        return 2;
    }
    std::vector<uint8_t> bytes;
    if (!readFileContents(argv[1], bytes) || bytes.empty())
        return std::fprintf(stderr, "%s: cannot be read\n", argv[1]), 1;
    bank.data = bytes.data();
    bank.size = bytes.size();
    std::unique_ptr<Morva> morva(static_cast<Morva*>(createEffectInstance(silentHost)));
    if (!morva)
        return std::fprintf(stderr, "the instrument could not be made\n"), 1;
    if (!morva->loadDefaultBank())
        return std::fprintf(stderr, "%s: the instrument did not load it\n", argv[1]), 1;
    std::vector<ParameterHandler::Snapshot> snapshots;
    for (VstInt32 n = 0; n < Morva::kNumPrograms; ++n)
    {
        ParameterHandler* program = morva->getProgramWithNumber(n);
        if (!program)
            return std::fprintf(stderr, "program %d is missing\n", int(n)), 1;
        snapshots.push_back(program->takeSnapshot());
    }
    morva.reset();
    const std::vector<uint8_t> image = writeSnapshotImage(snapshots);
    return writeFileAtomically(argv[2], image.data(), image.size()) ? 0 : 1;
}
