#include "aupresetfiles.h"

#include "audioeffectx.h"
#include "filecontents.h"
#include "pluginidentity.h"
#include "stringutilities.h"
#include "vstpresetfiles.h"
#include "vstpresetheader.h"

#include <climits>
#include <cstring>

namespace
{
std::string programName(AudioEffectX* effect)
{
    char name[kVstMaxProgNameLen + 1] = {};
    effect->getProgramName(name);
    return std::string(name, strnlen(name, kVstMaxProgNameLen));
}
} // namespace

bool addNumToDictionary(PropertyList& dictionary, const std::string& key, int32_t value)
{
    return dictionary.setInt32(key, value);
}

int32_t getNumFromDictionary(const PropertyList& dictionary, const std::string& key)
{
    int32_t value = -1;
    dictionary.getInt32(key, value);
    return value;
}

bool saveAUData(PropertyList* dictionary, const uint8_t* data, size_t length, const std::string& name)
{
    if (!dictionary || !data || length == 0)
        return false;
    PropertyList made;
    addNumToDictionary(made, "version", kAUPresetVersion);
    addNumToDictionary(made, "type", kAUPresetType);
    addNumToDictionary(made, "subtype", kPlugInUniqueID);
    addNumToDictionary(made, "manufacturer", kPlugInManufacturerCode);
    made.setData("data", data, length);
    made.setString("name", plainName(name));
    *dictionary = std::move(made);
    return true;
}

bool saveAUState(AudioEffectX* effect, PropertyList* dictionary, bool isPreset)
{
    if (!effect)
        return false;
    size_t length = 0;
    std::unique_ptr<uint8_t[]> data = saveBuffer(effect, isPreset, length);
    return data && saveAUData(dictionary, data.get(), length, programName(effect));
}

bool saveAUFile(AudioEffectX* effect, const std::string& path, bool isPreset)
{
    PropertyList dictionary;
    if (path.empty() || !saveAUState(effect, &dictionary, isPreset))
        return false;
    const std::vector<uint8_t> bytes = dictionary.toBinary();
    return !bytes.empty() && writeFileAtomically(path, bytes.data(), bytes.size());
}

std::unique_ptr<uint8_t[]> writeAUFormatToBuffer(const uint8_t* data, size_t length, const std::string& name,
                                                 size_t& size)
{
    size = 0;
    PropertyList dictionary;
    if (!saveAUData(&dictionary, data, length, name))
        return nullptr;
    const std::vector<uint8_t> bytes = dictionary.toBinary();
    if (bytes.empty())
        return nullptr;
    auto buffer = std::make_unique<uint8_t[]>(bytes.size());
    std::memcpy(buffer.get(), bytes.data(), bytes.size());
    size = bytes.size();
    return buffer;
}

std::unique_ptr<uint8_t[]> loadAUData(const PropertyList& dictionary, const std::vector<int32_t>* identifiers,
                                      size_t& size, std::string& name)
{
    size = 0;
    const int32_t accepted = identifiers && !identifiers->empty() ? identifiers->front() : kPlugInUniqueID;
    if (!dictionary.isDictionary() || getNumFromDictionary(dictionary, "type") != kAUPresetType ||
        getNumFromDictionary(dictionary, "subtype") != accepted ||
        getNumFromDictionary(dictionary, "manufacturer") != kPlugInManufacturerCode)
        return nullptr;
    const char* key = dictionary.has("Processor State") ? "Processor State" : "data";
    std::vector<uint8_t> image;
    if (!dictionary.getData(key, image) || image.empty())
        return nullptr;
    std::string text;
    if (dictionary.getString("name", text))
        name = cutName(text, kAUPresetNameBytes);
    auto buffer = std::make_unique<uint8_t[]>(image.size());
    std::memcpy(buffer.get(), image.data(), image.size());
    size = image.size();
    return buffer;
}

std::unique_ptr<uint8_t[]> readAUFormatFromBuffer(const uint8_t* bytes, size_t length,
                                                  const std::vector<int32_t>* identifiers, size_t& size,
                                                  std::string& name)
{
    size = 0;
    if (!bytes || length == 0)
        return nullptr;
    const std::optional<PropertyList> dictionary = PropertyList::parse(bytes, length);
    if (!dictionary)
        return nullptr;
    return loadAUData(*dictionary, identifiers, size, name);
}

std::unique_ptr<uint8_t[]> readAUFormat(const std::string& path, const std::vector<int32_t>* identifiers,
                                        size_t& size, std::string& name)
{
    size = 0;
    std::vector<uint8_t> bytes;
    if (path.empty() || !readFileContents(path, bytes, PropertyList::kMaxSize))
        return nullptr;
    return readAUFormatFromBuffer(bytes.data(), bytes.size(), identifiers, size, name);
}

bool loadAUFile(AudioEffectX* effect, const std::string& path, bool, const std::vector<int32_t>* identifiers)
{
    if (!effect)
        return false;
    size_t size = 0;
    std::string name;
    std::unique_ptr<uint8_t[]> data = readAUFormat(path, identifiers, size, name);
    if (!data)
        return false;
    // Read as a program, a bank image would fill the current program with its bytes.
    FxBankHeader bank;
    if (loadBankHeader(data.get(), size, bank))
        return loadBuffer(effect, false, data.get(), size, identifiers);
    effect->setChunk(data.get(), static_cast<VstInt32>(std::min<size_t>(size, INT32_MAX)), true);
    return true;
}
