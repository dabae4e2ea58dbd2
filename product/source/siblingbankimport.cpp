#include "siblingbankimport.h"

#include "bundleresources.h"
#include "morva.h"
#include "parameterhandler.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The sibling's "Part Active" of parts 0-3, and the rows whose values span the full step range.
constexpr int64_t kSiblingPartActiveFirst = 2091;
constexpr int64_t kSiblingPartActiveLast = 2094;
constexpr int64_t kSiblingFullRangeFirst = 214;
constexpr int64_t kSiblingFullRangeLast = 229;
constexpr float kFullRangeScale = 16256.0f;
constexpr float kStepScale = 128.0f;

struct SiblingProgram
{
    std::vector<float> values;
    std::string name;
};

// Reads from a cursor that never passes the end of the image.
class ImageReader
{
public:
    ImageReader(const uint8_t* bytes, size_t size) : bytes(bytes), size(size) {}

    size_t remaining() const { return size - position; }
    const uint8_t* here() const { return bytes + position; }
    bool skip(uint64_t count)
    {
        if (count > remaining())
            return false;
        position += static_cast<size_t>(count);
        return true;
    }
    bool readUInt32(uint32_t& value)
    {
        if (remaining() < 4)
            return false;
        const uint8_t* at = here();
        value = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
        position += 4;
        return true;
    }
    bool readFloat(float& value)
    {
        uint32_t bits = 0;
        if (!readUInt32(bits))
            return false;
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    bool readName(std::string& name)
    {
        const size_t searched = std::min(remaining(), kStrovelinMaxNameLength + 1);
        const void* end = std::memchr(here(), 0, searched);
        if (!end)
            return false;
        const size_t count = static_cast<size_t>(static_cast<const uint8_t*>(end) - here());
        name.assign(reinterpret_cast<const char*>(here()), count);
        position += count + 1;
        return true;
    }

private:
    const uint8_t* bytes;
    size_t size;
    size_t position = 0;
};

bool readImage(const uint8_t* data, size_t length, size_t count, std::vector<SiblingProgram>& programs,
               std::vector<std::vector<float>>& wavetables)
{
    if (!data)
        return false;
    ImageReader image(data, length);
    programs.resize(count);
    for (SiblingProgram& program : programs)
    {
        uint32_t n = 0;
        if (!image.readUInt32(n) || uint64_t(n / 4) * 4 + n > image.remaining())
            return false;
        program.values.resize(n / 4);
        for (float& value : program.values)
            image.readFloat(value);
        image.skip(n);
    }
    for (SiblingProgram& program : programs)
    {
        if (!image.readName(program.name))
            return false;
    }
    for (int table = 0; table < 2 && image.remaining() >= kStrovelinWavetableSize; ++table)
    {
        std::vector<float> samples(kStrovelinWavetableSize / sizeof(float));
        std::memcpy(samples.data(), image.here(), kStrovelinWavetableSize);
        image.skip(kStrovelinWavetableSize);
        wavetables.push_back(std::move(samples));
    }
    return true;
}
} // namespace

void convertStrovelinParameter(int64_t& index, float& value)
{
    if (index >= kSiblingPartActiveFirst && index <= kSiblingPartActiveLast)
    {
        // Part p's row of the sibling lands on part p's Part Active.
        index = (index - kSiblingPartActiveFirst) * kNumPartParameters + kRowPartActive;
        value *= kStepScale;
    }
    else if (index >= kSiblingFullRangeFirst && index <= kSiblingFullRangeLast)
        value *= kFullRangeScale;
    else
        value *= kStepScale;
}

bool importStrovelinBank(Morva* plugin, const uint8_t* data, size_t length, bool currentOnly)
{
    if (!plugin)
        return false;
    const VstInt32 current = plugin->getProgram();
    const size_t count = currentOnly ? 1 : size_t(Morva::kNumPrograms);
    std::vector<SiblingProgram> programs;
    std::vector<std::vector<float>> wavetables;
    if (!readImage(data, length, count, programs, wavetables))
        return false;

    for (size_t i = 0; i < programs.size(); ++i)
    {
        ParameterHandler* program =
            plugin->getProgramWithNumber(currentOnly ? current : static_cast<int32_t>(i));
        if (!program)
            continue;
        for (size_t j = 0; j < programs[i].values.size(); ++j)
        {
            int64_t index = static_cast<int64_t>(j);
            float value = programs[i].values[j];
            convertStrovelinParameter(index, value);
            if (index < kNumProgramParameters)
                program->setValueReal(index, value);
        }
        program->setName(programs[i].name);
    }
    for (size_t table = 0; table < wavetables.size(); ++table)
        plugin->getEngine().setWavetable(static_cast<int>(table), wavetables[table].data(),
                                         static_cast<int>(wavetables[table].size()));
    plugin->setProgram(current);
    return true;
}

bool importStrovelinDefaultBank(Morva* plugin)
{
    size_t size = 0;
    std::unique_ptr<uint8_t[]> resource = getResource("default.vqt", "BANK", size);
    if (!resource || size < kStrovelinResourceLeadIn)
        return false;
    return importStrovelinBank(plugin, resource.get() + kStrovelinResourceLeadIn,
                               size - kStrovelinResourceLeadIn, false);
}
