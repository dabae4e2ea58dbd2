// The preferences file is the user's to edit and may hold anything: whatever its bytes,
// the instrument reads its preferences from it and keeps them inside their ranges, the
// store reads every kind of value from it, and a value written afterwards reads back.
//
// Built with MORVA_WRITE_SEEDS it instead writes the seed corpus: the file the instrument
// writes, in both list forms, with a library folder of the user's, and a binary file that
// names a key twice.

#include "morvainstance.h"
#include "pluginidentity.h"
#include "preferences.h"
#include "propertylist.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr const char* kKeys[] = {"Control Mode", "File Browser 1", "File Browser 2", "Missing"};

std::string preferencesFile()
{
    return morvaHome() + "/config/" + kPlugInVendor + "/" + kPlugInPreferenceDomain + ".plist";
}

void checkPreferences(Morva& plugIn)
{
    ParameterHandler& handler = *plugIn.getPreferencesHandler();
    const auto first = static_cast<int64_t>(handler.getIndexOffset());
    for (int64_t index = first; index < first + static_cast<int64_t>(handler.getNumParameters()); ++index)
    {
        const float value = handler.getValueReal(index);
        check(std::isfinite(value) && value >= handler.getMinValue(index) && value <= handler.getMaxValue(index));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Morva& plugIn = morva();
    const std::string path = preferencesFile();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    check(saveFile(path, std::vector<uint8_t>(data, data + size)));
    plugIn.readPreferences();
    checkPreferences(plugIn);

    Preferences store;
    check(store.open(kPlugInPreferenceDomain, Preferences::kCurrentUserAnyHost));
    for (const char* key : kKeys)
    {
        bool on = false;
        int32_t number = 0;
        float real = 0.0f;
        std::string text;
        store.readBool(key, on);
        store.readLong(key, number);
        store.readFloat(key, real);
        store.readString(key, text);
    }
    // A value written reads back, whatever the file held before.
    const auto value = static_cast<int32_t>(size % 3);
    if (store.writeLong("Control Mode", value))
    {
        int32_t again = -1;
        check(store.readLong("Control Mode", again) && again == value);
    }
    store.close();
    return 0;
}

#ifdef MORVA_WRITE_SEEDS
#include "binarylist.h"

#include <fstream>
#include <iterator>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string folder = argv[1];
    Morva& plugIn = morva();
    plugIn.getPreferencesHandler()->setValueReal(kPreferenceOffset, 2.0f);
    plugIn.writePreferences();
    Preferences store;
    if (!store.open(kPlugInPreferenceDomain, Preferences::kCurrentUserAnyHost) ||
        !store.writeString("File Browser 1", morvaHome()) || !store.writeFloat("Zoom", 0.5f) ||
        !store.writeBool("Tooltips", true))
        return 1;
    std::ifstream file(preferencesFile(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::optional<PropertyList> written = PropertyList::parse(bytes.data(), bytes.size());
    if (!written)
        return 1;
    const bool ok = saveFile(folder + "/xml", written->toXml()) &&
                    saveFile(folder + "/binary", written->toBinary()) &&
                    saveFile(folder + "/duplicate",
                             binaryListOfIntegers({{"Control Mode", 1}, {"Zoom", 3}, {"Control Mode", 2}}));
    return ok ? 0 : 1;
}
#endif
