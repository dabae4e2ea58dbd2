#include "morvainstance.h"

#include "vstpluginmain.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace
{
VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    switch (opcode)
    {
    case audioMasterVersion:
        return 2400;
    case audioMasterGetTime:
        return reinterpret_cast<VstIntPtr>(hostTime());
    default:
        return 0;
    }
}

void checkValues(ParameterHandler& handler)
{
    const auto first = static_cast<int64_t>(handler.getIndexOffset());
    for (int64_t index = first; index < first + static_cast<int64_t>(handler.getNumParameters()); ++index)
    {
        const float value = handler.getValueReal(index);
        check(std::isfinite(value) && value >= handler.getMinValue(index) && value <= handler.getMaxValue(index));
        const float normalized = handler.getValueNormalized(index);
        check(normalized >= 0.0f && normalized <= 1.0f);
    }
}
} // namespace

const std::string& morvaHome()
{
    static const std::string folder = []
    {
        char pattern[] = "/tmp/morva-fuzz-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        static std::string made = pattern;
        std::atexit([] { std::filesystem::remove_all(made); });
        setenv("XDG_DATA_HOME", (made + "/user").c_str(), 1);
        setenv("XDG_DATA_DIRS", (made + "/machine").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (made + "/config").c_str(), 1);
        return made;
    }();
    return folder;
}

VstTimeInfo*& hostTime()
{
    static VstTimeInfo time = []
    {
        VstTimeInfo made{};
        made.sampleRate = 48000.0;
        made.tempo = 120.0;
        made.flags = kVstTempoValid | kVstPpqPosValid | kVstTransportPlaying;
        return made;
    }();
    static VstTimeInfo* answer = &time;
    return answer;
}

AEffect* morvaEffect()
{
    static AEffect* made = []
    {
        morvaHome();
        AEffect* effect = VSTPluginMain(host);
        check(effect != nullptr);
        effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
        effect->dispatcher(effect, effSetBlockSize, 0, kFuzzBlockSize, nullptr, 0.0f);
        effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
        return effect;
    }();
    return made;
}

Morva& morva()
{
    return *static_cast<Morva*>(static_cast<AudioEffect*>(morvaEffect()->object));
}

VstIntPtr dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    AEffect* effect = morvaEffect();
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void checkMorva(AEffect* effect)
{
    Morva& plugIn = *static_cast<Morva*>(static_cast<AudioEffect*>(effect->object));
    check(plugIn.getProgram() >= 0 && plugIn.getProgram() < Morva::kNumPrograms);
    ParameterHandler* program = plugIn.getCurrentProgram();
    check(program != nullptr);
    checkValues(*program);
    checkValues(*plugIn.getBank()->getGlobal());
    // The bank's shape stays, so its chunk keeps its size; the program's chunk is taken
    // rather than the bank's, which is a thousand times longer.
    check(effect->numPrograms == Morva::kNumPrograms && effect->numParams == kNumProgramParameters);
    void* chunk = nullptr;
    check(static_cast<size_t>(effect->dispatcher(effect, effGetChunk, 1, 0, &chunk, 0.0f)) ==
          4 * static_cast<size_t>(kNumProgramParameters) + 1);
}

bool saveFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

std::vector<uint8_t> currentChunk(bool isPreset)
{
    void* data = nullptr;
    const auto size = static_cast<size_t>(dispatch(effGetChunk, isPreset ? 1 : 0, 0, &data));
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}
