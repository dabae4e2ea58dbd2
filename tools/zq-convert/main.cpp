// Converts the zq synthesizer's sound dumps in a Standard MIDI file into banks of this
// instrument, as bank files "<input name> converted Bank A.fxb", B, ... in the output folder.
//
//   zq-convert [--force] INPUT.mid OUTPUT-FOLDER
//
// Every bank is made before any file is written; each file appears whole or not at all, and
// an existing file is replaced only with --force.

#include "filecontents.h"
#include "morva.h"
#include "morvaprogram.h"
#include "parameterhandler.h"
#include "vstpluginmain.h"
#include "vstpresetfiles.h"
#include "zqcnv.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
struct BankFile
{
    std::string path;
    std::vector<uint8_t> bytes;
};

VstIntPtr silentHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

int usage()
{
    std::fputs("usage: zq-convert [--force] INPUT.mid OUTPUT-FOLDER\n", stderr);
    return 2;
}

bool exists(const std::string& path)
{
    struct stat info = {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Beside the target, then linked into place: link() never replaces an existing name.
bool writeNewFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::string partial = path + ".XXXXXX";
    const int fd = ::mkostemp(partial.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool ok = ::fchmod(fd, 0666 & ~mask) == 0;
    size_t done = 0;
    while (ok && done < bytes.size())
    {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        ok = written > 0;
        done += ok ? size_t(written) : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::link(partial.c_str(), path.c_str()) == 0;
    ::unlink(partial.c_str());
    return ok;
}

// The bank's records into the instrument's programs, then the instrument's bank image.
bool makeBank(Morva& morva, const zqcnv::TSND* records, const char (*names)[zqcnv::kZqNameLength],
              std::vector<uint8_t>& bytes)
{
    for (int number = 0; number < zqcnv::kZqBankSize; ++number)
    {
        ParameterHandler* program = morva.getProgramWithNumber(number);
        if (!program)
            return false;
        for (int64_t index = 0; index < kNumProgramParameters; ++index)
            program->setValueReal(index, records[number].values[index] * 128.0f);
        // The records hold the instrument's present layout, whatever the dump's byte there
        // said: an older format number would make the instrument migrate them on loading.
        program->setValueReal(MorvaProgram::kFormatVersionIndex, float(MorvaProgram::kCurrentFormatVersion));
        program->setName(std::string(names[number], strnlen(names[number], zqcnv::kZqNameLength)));
    }
    morva.setProgram(0);
    size_t length = 0;
    std::unique_ptr<uint8_t[]> image = saveBuffer(&morva, false, length);
    if (!image)
        return false;
    bytes.assign(image.get(), image.get() + length);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    bool force = false;
    int first = 1;
    if (first < argc && std::strcmp(argv[first], "--force") == 0)
    {
        force = true;
        ++first;
    }
    if (argc - first != 2 || argv[first][0] == '-')
        return usage();
    const std::string input = argv[first];
    std::string folder = argv[first + 1];
    struct stat info = {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    {
        std::fprintf(stderr, "zq-convert: %s is not a folder\n", folder.c_str());
        return 1;
    }
    if (folder.back() != '/')
        folder += '/';

    std::unique_ptr<Morva> morva(static_cast<Morva*>(createEffectInstance(silentHost)));
    if (!morva)
        return std::fprintf(stderr, "zq-convert: the instrument could not be made\n"), 1;
    std::vector<BankFile> banks;
    bool made = true;
    zqcnv::zqBankSink =
        [&](const std::string& fileName, const zqcnv::TSND* records, const char(*names)[zqcnv::kZqNameLength])
    {
        BankFile bank{folder + fileName, {}};
        made = made && makeBank(*morva, records, names, bank.bytes);
        banks.push_back(std::move(bank));
    };
    const int result = zqcnv::LoadZQ(input.c_str());
    if (result == -1)
        return std::fprintf(stderr, "zq-convert: %s cannot be read (or is over %zu bytes)\n", input.c_str(),
                            zqcnv::kZqBufferSize),
               1;
    if (result == 1)
        return std::fprintf(stderr, "zq-convert: %s is not a MIDI file that reads to its end\n",
                            input.c_str()),
               1;
    if (!made)
        return std::fprintf(stderr, "zq-convert: a bank could not be made\n"), 1;
    std::printf("%d dumps: %d converted, %d skipped; %zu banks\n", zqcnv::Ndumps, zqcnv::Nsaved,
                zqcnv::Ndumps - zqcnv::Nsaved, banks.size());
    if (!force)
    {
        for (const BankFile& bank : banks)
            if (exists(bank.path))
                return std::fprintf(stderr, "zq-convert: %s exists (--force replaces it)\n",
                                    bank.path.c_str()),
                       1;
    }
    for (const BankFile& bank : banks)
    {
        const bool written = force ? writeFileAtomically(bank.path, bank.bytes.data(), bank.bytes.size())
                                   : writeNewFile(bank.path, bank.bytes);
        if (!written)
            return std::fprintf(stderr, "zq-convert: %s could not be written\n", bank.path.c_str()), 1;
        std::printf("%s\n", bank.path.c_str());
    }
    return 0;
}
