// Preset and bank files from anywhere, through the library's codecs as the browser and
// the file commands use them: whatever the bytes, decoding a file into the instrument or
// into a program, and scanning it into library entries that open in turn, stays inside
// them and leaves the instrument and the program whole.
//
// The input: a form byte, then the file. Bits 0-1 of the form byte give its extension
// (fxp, fxb, aupreset, or FXB in capitals), bit 2 decodes into a program of its own
// instead of the instrument, bit 3 also scans the file.
//
// Built with MORVA_WRITE_SEEDS it instead writes the seed corpus: the instrument's current
// program and bank as VST files and as audio-unit presets in both list forms.

#include "aupresetfiles.h"
#include "basenode.h"
#include "filetree.h"
#include "folderscanthread.h"
#include "morvainstance.h"
#include "programfactory.h"
#include "propertylist.h"
#include "vstpresetfiles.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr const char* kExtensions[] = {"fxp", "fxb", "aupreset", "FXB"};
// Far more than a bank of the instrument holds; the entries past it add nothing.
constexpr int64_t kMaxEntries = 256;

void checkProgram(ParameterHandler& program)
{
    for (int64_t index = 0; index < static_cast<int64_t>(program.getNumParameters()); ++index)
    {
        const float value = program.getValueReal(index);
        check(std::isfinite(value) && value >= program.getMinValue(index) && value <= program.getMaxValue(index));
    }
}

void scan(const FileRef& reference, const std::string& name, LibraryTarget* target, ParameterHandler& program)
{
    FolderScanThread& library = *morva().getFolderScanThread();
    for (int32_t n = 0; n < library.getCodecCount(); ++n)
    {
        CodecBase* codec = library.getCodec(n);
        if (!codec->canDecodeFile(&reference))
            continue;
        CodecBase::Buffer buffer;
        uint64_t size = 0;
        std::unique_ptr<CNode> node(codec->scan(&reference, name, buffer, size));
        if (!node)
            continue;
        codec->decode(node.get(), &program, &reference, name, buffer, size);
        for (int64_t k = 0; k < node->getChildCount() && k < kMaxEntries; ++k)
            if (auto* entry = dynamic_cast<BaseNode*>(node->getChild(k)))
            {
                entry->decode(&program);
                entry->decode(target);
            }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Morva& plugIn = morva();
    static const std::unique_ptr<ParameterHandler> program(createProgram());
    if (size < 1)
        return 0;
    const std::string name = std::string("input.") + kExtensions[data[0] & 3];
    const std::string path = morvaHome() + "/" + name;
    FileRef reference;
    check(saveFile(path, std::vector<uint8_t>(data + 1, data + size)) && MakeFileRef(path, reference) == 0);
    FolderScanThread& library = *plugIn.getFolderScanThread();
    if (data[0] & 4)
        library.decode(program.get(), &reference, name);
    else
        library.decode(&plugIn, &reference, name);
    if (data[0] & 8)
        scan(reference, name, &plugIn, *program);
    checkProgram(*program);
    checkMorva();
    return 0;
}

#ifdef MORVA_WRITE_SEEDS
namespace
{
std::vector<uint8_t> seed(uint8_t form, const uint8_t* bytes, size_t size)
{
    std::vector<uint8_t> made{form};
    made.insert(made.end(), bytes, bytes + size);
    return made;
}

std::vector<uint8_t> seed(uint8_t form, const std::vector<uint8_t>& bytes)
{
    return seed(form, bytes.data(), bytes.size());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    Morva& plugIn = morva();
    const std::string folder = argv[1];
    size_t programSize = 0;
    size_t bankSize = 0;
    std::unique_ptr<uint8_t[]> program = saveBuffer(&plugIn, true, programSize);
    std::unique_ptr<uint8_t[]> bank = saveBuffer(&plugIn, false, bankSize);
    PropertyList auProgram;
    PropertyList auBank;
    const bool made = program && bank && saveAUState(&plugIn, &auProgram, true) && saveAUState(&plugIn, &auBank, false);
    const bool ok = made && saveFile(folder + "/fxp", seed(0, program.get(), programSize)) &&
                    saveFile(folder + "/fxp-into-program", seed(4 | 8, program.get(), programSize)) &&
                    saveFile(folder + "/fxb", seed(1 | 8, bank.get(), bankSize)) &&
                    saveFile(folder + "/aupreset", seed(2, auProgram.toBinary())) &&
                    saveFile(folder + "/aupreset-xml", seed(2 | 4 | 8, auProgram.toXml())) &&
                    saveFile(folder + "/aupreset-bank", seed(2 | 8, auBank.toBinary()));
    return ok ? 0 : 1;
}
#endif
