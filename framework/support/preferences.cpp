#include "preferences.h"

#include "debugout.h"
#include "filecontents.h"
#include "filetree.h"
#include "pluginidentity.h"
#include "propertylist.h"
#include "xdgfolders.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <ctime>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Each change rereads and rewrites the whole file; instances on other threads of the
// same host must not interleave those steps and lose each other's keys.
std::mutex& fileLock()
{
    static std::mutex lock;
    return lock;
}

// The same for instances in other processes: a lock on the file's folder. A holder that
// hangs holds no one up for more than a second; without a lock the change goes ahead.
class FolderLock
{
public:
    explicit FolderLock(const std::string& folder)
        : fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        for (int attempt = 0; fd >= 0 && attempt < 100; ++attempt)
        {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK)
                return;
            ::usleep(10000);
        }
    }
    ~FolderLock()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd;
};

bool isUsableName(const std::string& name)
{
    return !name.empty() && name.size() <= 200 && name[0] != '.' &&
           name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

enum class Loaded
{
    kMissing,
    kRead,
    kUnreadable, // there, but not a dictionary this store can read
};

Loaded loadFile(const std::string& path, PropertyList& list)
{
    list = PropertyList();
    struct stat info = {};
    // A link to a file not there yet is missing too: the next write makes its target.
    if (path.empty() || (::stat(path.c_str(), &info) != 0 && errno == ENOENT))
        return Loaded::kMissing;
    std::vector<uint8_t> bytes;
    if (readFileContents(path, bytes, PropertyList::kMaxSize))
    {
        std::optional<PropertyList> parsed = PropertyList::parse(bytes.data(), bytes.size());
        if (parsed && parsed->isDictionary())
        {
            list = std::move(*parsed);
            return Loaded::kRead;
        }
    }
    return Loaded::kUnreadable;
}

PropertyList loadFile(const std::string& path)
{
    PropertyList list;
    loadFile(path, list);
    return list;
}

// The user's settings may still be recoverable from a file this store cannot read (a
// newer or hand-edited one, or one past the parser's bounds), so it is renamed to
// "<domain>.unreadable-<UTC time>[-n].plist" beside itself rather than written over.
bool setAside(const std::string& path)
{
    const std::time_t now = std::time(nullptr);
    std::tm utc = {};
    char stamp[32] = "";
    if (!::gmtime_r(&now, &utc) || std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc) == 0)
        return false;
    const std::string base = path.substr(0, path.size() - std::string_view(".plist").size()) + ".unreadable-" + stamp;
    for (int n = 0; n < 100; ++n)
    {
        std::string aside = base;
        if (n != 0)
            aside.append("-").append(std::to_string(n));
        aside.append(".plist");
        const int result = RenameFileOrFolder(path, aside);
        if (result == 0)
        {
            DebugOut("Preferences: %s could not be read; kept as %s\n", path.c_str(), aside.c_str());
            return true;
        }
        if (result != EEXIST)
            break;
    }
    DebugOut("Preferences: %s could not be read nor set aside; left unchanged\n", path.c_str());
    return false;
}

// Missing folders up to the configuration folder itself are made 0700, as the
// freedesktop.org layout asks; those below it 0755. Both under the umask. Answers 0 or
// the errno of the first folder that could not be made.
int makeFolders(const std::string& folder, size_t privateLength)
{
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1))
    {
        const std::string prefix = folder.substr(0, slash);
        struct stat info = {};
        if (::mkdir(prefix.c_str(), prefix.size() <= privateLength ? 0700 : 0755) != 0 &&
            ::stat(prefix.c_str(), &info) != 0)
            return errno;
        if (slash == std::string::npos)
            break;
    }
    struct stat info = {};
    if (::stat(folder.c_str(), &info) != 0)
        return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

bool getFloat(const PropertyList& list, const std::string& key, float& value)
{
    double real = 0;
    // A real beyond float's range has no float value (the cast would be undefined).
    if (!list.getReal(key, real) || (std::isfinite(real) && std::fabs(real) > FLT_MAX))
        return false;
    value = static_cast<float>(real);
    return true;
}

bool getText(const PropertyList& list, const std::string& key, std::string& text)
{
    std::string stored;
    if (!list.getString(key, stored) || stored.empty())
        return false;
    text = std::move(stored);
    return true;
}

int saveXML(const std::string& path, const PropertyList& list, size_t privateLength)
{
    const size_t slash = path.rfind('/');
    if (path.empty() || path[0] != '/' || slash == std::string::npos || slash + 1 == path.size())
        return Preferences::kCannotMakeFile;
    const std::vector<uint8_t> bytes = list.toXml();
    if (bytes.empty())
        return Preferences::kCannotMakeFile;
    if (slash > 0)
        if (const int result = makeFolders(path.substr(0, slash), privateLength))
            return result;
    errno = 0;
    if (writeFileAtomically(path, bytes.data(), bytes.size()))
        return 0;
    return errno != 0 ? errno : EIO;
}

bool saveFile(const std::string& path, const PropertyList& list)
{
    const std::string config = getUserConfigHome();
    return !config.empty() && saveXML(path, list, config.size()) == 0;
}
} // namespace

std::string Preferences::machineDefaultsFolder()
{
    return std::string("/etc/xdg/") + kPlugInVendor;
}

Preferences::Preferences(std::string machineFolder) : machineFolder(std::move(machineFolder)) {}

bool Preferences::open(const std::string& name, PreferencesDomain kind)
{
    isOpen = isUsableName(name) && (kind == kCurrentUserAnyHost || kind == kAnyUserCurrentHost);
    if (isOpen)
    {
        domainName = name;
        domainKind = kind;
    }
    return isOpen;
}

bool Preferences::close()
{
    return std::exchange(isOpen, false);
}

std::string Preferences::userFilePath() const
{
    const std::string config = getUserConfigHome();
    if (config.empty() || !isUsableName(domainName))
        return {};
    return config + "/" + kPlugInVendor + "/" + domainName + ".plist";
}

std::string Preferences::machineFilePath() const
{
    if (machineFolder.empty() || !isUsableName(domainName))
        return {};
    return machineFolder + "/" + domainName + ".plist";
}

bool Preferences::change(const std::function<Edit(PropertyList&)>& edit)
{
    if (!isOpen || domainKind != kCurrentUserAnyHost)
        return false;
    const std::string path = userFilePath();
    if (path.empty())
        return false;
    std::lock_guard<std::mutex> guard(fileLock());
    const FolderLock folderLock(path.substr(0, path.rfind('/')));
    PropertyList list;
    if (loadFile(path, list) == Loaded::kUnreadable && !setAside(path))
        return false;
    switch (edit(list))
    {
    case Edit::kRefused:
        return false;
    case Edit::kUnchanged:
        return true;
    case Edit::kChanged:
        break;
    }
    return saveFile(path, list);
}

bool Preferences::read(const std::string& key, const std::function<bool(const PropertyList&)>& get) const
{
    if (!isOpen)
        return false;
    // A value of the wrong kind in the user's file hides the default, as a value of the
    // right kind would.
    if (domainKind == kCurrentUserAnyHost)
    {
        const PropertyList user = loadFile(userFilePath());
        if (user.has(key))
            return get(user);
    }
    const PropertyList machine = loadFile(machineFilePath());
    return machine.has(key) && get(machine);
}

Preferences::Edit Preferences::edited(bool accepted)
{
    return accepted ? Edit::kChanged : Edit::kRefused;
}

bool Preferences::removeAllKeys()
{
    return change(
        [](PropertyList& list)
        {
            list = PropertyList();
            return Edit::kChanged;
        });
}

bool Preferences::removeKey(const std::string& key)
{
    return change([&](PropertyList& list) { return list.remove(key) ? Edit::kChanged : Edit::kUnchanged; });
}

bool Preferences::writeBool(const std::string& key, bool value)
{
    return change([&](PropertyList& list) { return edited(list.setBool(key, value)); });
}

bool Preferences::readBool(const std::string& key, bool& value)
{
    return read(key, [&](const PropertyList& list) { return list.getBool(key, value); });
}

bool Preferences::writeLong(const std::string& key, int32_t value)
{
    return change([&](PropertyList& list) { return edited(list.setInt32(key, value)); });
}

bool Preferences::readLong(const std::string& key, int32_t& value)
{
    return read(key, [&](const PropertyList& list) { return list.getInt32(key, value); });
}

bool Preferences::writeFloat(const std::string& key, float value)
{
    return change([&](PropertyList& list) { return edited(list.setReal(key, value)); });
}

bool Preferences::readFloat(const std::string& key, float& value)
{
    return read(key, [&](const PropertyList& list) { return getFloat(list, key, value); });
}

bool Preferences::writeString(const std::string& key, const std::string& text)
{
    return change([&](PropertyList& list) { return edited(list.setString(key, text)); });
}

bool Preferences::readString(const std::string& key, std::string& text)
{
    return read(key, [&](const PropertyList& list) { return getText(list, key, text); });
}

bool Preferences::edit(const std::function<bool(PropertyList&)>& edit)
{
    return change([&](PropertyList& list) { return edit(list) ? Edit::kChanged : Edit::kUnchanged; });
}

bool Preferences::macWriteType(const std::string& key, const PropertyList* value)
{
    if (!value)
        return removeKey(key);
    return change([&](PropertyList& list) { return edited(list.setValue(key, *value)); });
}

bool Preferences::macReadType(const std::string& key, PropertyList& value, PropertyList::Type& typeID)
{
    return read(key,
                [&](const PropertyList& list)
                {
                    value = list.getValue(key);
                    typeID = value.rootType();
                    return true;
                });
}

bool Preferences::writeToSharedFolder()
{
    return change([](PropertyList&) { return Edit::kChanged; });
}

bool Preferences::readFromSharedFolder()
{
    PropertyList list;
    return isOpen && loadFile(userFilePath(), list) == Loaded::kRead;
}

std::string Preferences::getPreferencesPathInSharedFolder()
{
    return isOpen ? userFilePath() : std::string();
}

int Preferences::saveToXMLFile(const PropertyList& plist, const std::string& path)
{
    const std::string config = getUserConfigHome();
    const bool inConfig = !config.empty() && path.rfind(config + "/", 0) == 0;
    return saveXML(path, plist, inConfig ? config.size() : 0);
}
