// Writes the factory bank the instrument carries: 128 programs read from the bank's sources,
// the global block and the selected program, as one opaque bank chunk behind a bank header.
//
//   make-default-bank [--levels <levels.txt>] <default.fxb> <source.txt>...
//
// A row that does not exist or a value its row cannot hold stops the build with a message
// naming the program and the row, so the bank never carries a sound other than the written one.
// With --levels the instrument loads the new bank as it loads its own, plays every program on
// its phrase and writes the table of their loudness, peak and width; a program outside the
// bank's bounds stops the build with its name and figures, and no bank is written.

#include "banklevel.h"
#include "banksource.h"
#include "bundleresources.h"
#include "morva.h"
#include "morvaparametertables.h"
#include "parameterhandler.h"
#include "programfactory.h"
#include "vstpluginmain.h"
#include "vstpresetheader.h"
#include "xmlhelpers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <strings.h>
#include <vector>

namespace
{
// The bank being made, once it is whole: the only resource the instrument looks for.
CompiledResource madeBank{"default.fxb", nullptr, 0};
} // namespace

const CompiledResource* findCompiledResource(const char* name)
{
    return madeBank.data && std::strcmp(name, madeBank.name) == 0 ? &madeBank : nullptr;
}

// Nor any compiled-in document: the instrument it makes has no editor.
XMLNameLookup kXMLNameLookup[] = {{nullptr, 0, nullptr, {false}, {}}};

namespace
{
constexpr int32_t kNumPrograms = 128;

VstIntPtr silentHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

void append(std::vector<uint8_t>& out, ParameterHandler& handler)
{
    const size_t size = handler.writeBuffer(nullptr, 0, true);
    const size_t at = out.size();
    out.resize(at + size);
    handler.writeBuffer(out.data() + at, size, true);
}

std::string where(const BankSourceProgram& program, const BankSourceRow& row)
{
    return row.file + ":" + std::to_string(row.line) + ": program \"" + program.name + "\", row \"" + row.row + "\"";
}

int64_t findRow(const BankSourceRow& row)
{
    if (row.part < 0)
    {
        for (int64_t n = 0; n < kNumMultiParameters; ++n)
            if (row.row == kProgramMultiParameter[n].name)
                return kMultiOffset + n;
        return -1;
    }
    for (int64_t n = 0; n < kNumPartParameters; ++n)
        if (*kProgramPartParameter[n].name && row.row == kProgramPartParameter[n].name)
            return row.part * int64_t(kNumPartParameters) + n;
    return -1;
}

std::string trimmed(const char* text)
{
    std::string shown = text;
    const size_t first = shown.find_first_not_of(' ');
    const size_t last = shown.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : shown.substr(first, last - first + 1);
}

// The row's value for one of the texts the instrument shows for it, else for a number.
bool valueFor(Morva& morva, ParameterHandler& program, int64_t index, const std::string& text, float& value,
              std::string& why)
{
    const float low = program.getMinValue(index);
    const float high = program.getMaxValue(index);
    const int steps = int(program.getStepCount(index));
    const float stride = steps > 1 ? (high - low) / float(steps - 1) : 0.0f;
    std::string shown;
    for (int step = 0; step < std::max(steps, 1); ++step)
    {
        const float candidate = low + stride * float(step);
        char display[256] = {};
        morva.getValueDisplayForRealValue(index, candidate, display);
        const std::string seen = trimmed(display);
        if (strcasecmp(seen.c_str(), text.c_str()) == 0)
        {
            value = candidate;
            return true;
        }
        if (step < 48)
            shown += (step ? ", " : "") + seen;
    }
    double number = 0.0;
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (code == std::errc() && end == text.data() + text.size())
    {
        const bool onStep = stride <= 0.0f || std::fabs(std::remainder(number - low, stride)) < 1e-4;
        if (number < low || number > high || !onStep)
        {
            why = "value " + text + " is outside the row's range " + std::to_string(int(low)) + " to " +
                  std::to_string(int(high));
            return false;
        }
        value = float(number);
        return true;
    }
    why = "\"" + text + "\" is none of the row's values (" + shown + (steps > 48 ? ", ..." : "") + ")";
    return false;
}

bool knownCategory(const std::string& category)
{
    char padded[5] = "    ";
    if (category.size() > 4)
        return false;
    std::memcpy(padded, category.data(), category.size());
    for (int n = 0; kMainCategory[n]; ++n)
        if (std::memcmp(kMainCategory[n], padded, 4) == 0)
            return true;
    return false;
}

bool build(Morva& morva, const std::vector<BankSourceProgram>& sources, std::vector<uint8_t>& bank)
{
    std::set<std::string> names;
    for (size_t number = 0; number < sources.size(); ++number)
    {
        const BankSourceProgram& source = sources[number];
        const std::string at = source.file + ":" + std::to_string(source.line) + ": program \"" + source.name + "\"";
        if (!names.insert(source.name).second)
            return std::fprintf(stderr, "%s: the name is used twice\n", at.c_str()), false;
        if (source.name.size() > kVstMaxProgNameLen - 1)
            return std::fprintf(stderr, "%s: the name is longer than 23 bytes\n", at.c_str()), false;
        if (!knownCategory(source.category))
            return std::fprintf(stderr, "%s: \"%s\" is not a category\n", at.c_str(), source.category.c_str()), false;

        // Each program starts from the initial sound, its effect slots from each kind's defaults.
        morva.initProgram(0);
        morva.resetEffectParameterCache();
        ParameterHandler& program = *morva.getCurrentProgram();
        for (const BankSourceRow& row : source.rows)
        {
            const int64_t index = findRow(row);
            if (index < 0)
                return std::fprintf(stderr, "%s: there is no such row\n", where(source, row).c_str()), false;
            float value = 0.0f;
            std::string why;
            if (!valueFor(morva, program, index, row.value, value, why))
                return std::fprintf(stderr, "%s: %s\n", where(source, row).c_str(), why.c_str()), false;
            // The road a host's change takes, so choosing an effect kind brings that kind's values.
            morva.setParameter(VstInt32(index), program.convertRealToNormalValue(index, value));
        }
        morva.setProgramCategoryName(0, source.category.c_str());
        program.setName(source.name);
        append(bank, program);
    }
    return true;
}

bool writeAtomically(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const std::string partial = path + ".partial";
    FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file)
    {
        std::perror(partial.c_str());
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written || std::rename(partial.c_str(), path.c_str()) != 0)
    {
        std::perror(path.c_str());
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

bool writeAtomically(const std::string& path, const std::string& text)
{
    return writeAtomically(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Plays the bank through a new instance that opens it as the module opens its own, and
// answers whether every program keeps the bank's bounds.
bool measure(const std::vector<uint8_t>& bank, const std::vector<BankSourceProgram>& sources,
             const std::string& tablePath)
{
    madeBank.data = bank.data();
    madeBank.size = bank.size();
    std::unique_ptr<AudioEffect> player(createEffectInstance(silentHost));
    if (!player)
        return std::fprintf(stderr, "the instrument could not be made\n"), false;
    AEffect* effect = player->getAeffect();
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, float(kBankLevelRate));
    effect->dispatcher(effect, effSetBlockSize, 0, kBankLevelBlock, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    effect->dispatcher(effect, effStartProcess, 0, 0, nullptr, 0.0f);

    std::vector<ProgramLevel> levels;
    const std::string failed = measureBank(effect, int(sources.size()), levels);
    if (!failed.empty())
        return std::fprintf(stderr, "measuring the bank: %s\n", failed.c_str()), false;
    bool kept = true;
    std::string table = levelTableHeader();
    for (size_t number = 0; number < sources.size(); ++number)
    {
        const ProgramLevel& level = levels[number];
        const LevelAllowance allowance = allowanceOf(sources[number]);
        table += levelTableLine(level, allowance);
        const std::string missed = boundsMissed(level, allowance);
        if (!missed.empty())
        {
            std::fprintf(stderr, "%s:%d: program \"%s\" (%s, on its %s): %s\n", sources[number].file.c_str(),
                         sources[number].line, level.name.c_str(), level.category.c_str(),
                         phraseName(ownPhrase(level, allowance)), missed.c_str());
            kept = false;
        }
    }
    player.reset();
    madeBank.data = nullptr;
    return writeAtomically(tablePath, table) && kept;
}
} // namespace

int main(int argc, char** argv)
{
    std::string levels;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--levels") == 0)
    {
        levels = argv[2];
        first = 3;
    }
    if (argc < first + 2)
    {
        std::fprintf(stderr, "usage: %s [--levels <levels.txt>] <default.fxb> <source.txt>...\n", argv[0]);
        return 2;
    }
    std::vector<BankSourceProgram> sources;
    for (int n = first + 1; n < argc; ++n)
    {
        std::string error;
        if (!readBankSource(argv[n], sources, error))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    std::unique_ptr<Morva> morva(static_cast<Morva*>(createEffectInstance(silentHost)));
    if (!morva)
        return std::fprintf(stderr, "the instrument could not be made\n"), 1;
    std::vector<uint8_t> bank(BankBlock::kChunkHeaderSize);
    if (!build(*morva, sources, bank))
        return 1;
    if (sources.size() != size_t(kNumPrograms))
    {
        std::fprintf(stderr, "the sources hold %zu programs; the bank needs %d\n", sources.size(), kNumPrograms);
        return 1;
    }
    std::unique_ptr<ParameterHandler> global(createGlobal());
    global->setName("Global");
    append(bank, *global);
    bank.push_back(0); // the selected program
    saveBankHeader(bank.data(), kNumPrograms, 0);
    saveBankSize(bank.data(), bank.size());
    morva.reset();
    if (!levels.empty() && !measure(bank, sources, levels))
        return 1;
    return writeAtomically(argv[first], bank) ? 0 : 1;
}
