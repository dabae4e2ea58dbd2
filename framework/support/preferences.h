#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "propertylist.h"

// Typed values under a named domain. The current user's domain lives in one XML property
// list per domain, $XDG_CONFIG_HOME/<vendor>/<domain>.plist (default ~/.config), rewritten
// whole and atomically on every change. Values missing there are looked up in the
// machine's read-only defaults, /etc/xdg/<vendor>/<domain>.plist; the "any user" domain
// reads those defaults only and refuses every change.
//
// A missing, unreadable or corrupt file reads as empty. Before the next change writes a
// fresh file, an unreadable one is renamed aside ("<domain>.unreadable-<time>.plist"),
// never over an existing file; when it cannot be moved, the change is refused.
// Every change rereads the file, edits it and writes it back as one step, which the
// changes of other instances, in this process or another, do not interleave with; a
// symbolic link to the file is written through and the file keeps its mode.
class Preferences
{
public:
    enum PreferencesDomain : int32_t
    {
        kCurrentUserAnyHost = 0,
        kAnyUserCurrentHost = 1,
    };

    // /etc/xdg/<vendor>, the vendor being the product's.
    static std::string machineDefaultsFolder();

    // Tests point the machine-wide defaults elsewhere.
    explicit Preferences(std::string machineFolder = machineDefaultsFolder());
    virtual ~Preferences() = default;

    // The name becomes a file name, so an empty one, one with a slash, or one starting
    // with a dot is refused (false) and leaves the domain closed.
    virtual bool open(const std::string& domainName, PreferencesDomain domainKind);
    // Answers whether the domain was open.
    virtual bool close();

    // Changes answer false while closed, for the "any user" domain, and when there is
    // no home folder to keep the file in.
    virtual bool removeAllKeys();
    // A key that is not there is removed already: true.
    virtual bool removeKey(const std::string& key);

    // Reads succeed only for a value of their own kind (an integer never reads as a
    // float, nor a float as an integer) and leave the output unchanged otherwise.
    virtual bool writeBool(const std::string& key, bool value);
    virtual bool readBool(const std::string& key, bool& value);
    virtual bool writeLong(const std::string& key, int32_t value);
    virtual bool readLong(const std::string& key, int32_t& value);
    virtual bool writeFloat(const std::string& key, float value);
    virtual bool readFloat(const std::string& key, float& value);
    // Text is UTF-8; text with control characters other than tab and line feed is refused.
    virtual bool writeString(const std::string& key, const std::string& text);
    // Only a string of at least one character reads.
    virtual bool readString(const std::string& key, std::string& text);

    // Rereads the user's file, lets `edit` change the list (answering whether it did) and
    // writes it back, as one step. Answers as the typed writes do.
    virtual bool edit(const std::function<bool(PropertyList&)>& edit);

    // A value of any kind; none removes the key. Answers as the typed writes do.
    virtual bool macWriteType(const std::string& key, const PropertyList* value);
    // A copy of the stored value and its kind, from the user's file or else the defaults.
    virtual bool macReadType(const std::string& key, PropertyList& value, PropertyList::Type& typeID);
    // The user's file is the one store every host of this user shares, so these two only
    // rewrite it whole (an unreadable one set aside as above) or check that it reads.
    virtual bool writeToSharedFolder();
    virtual bool readFromSharedFolder();
    // The user's file; empty while closed or without a configuration folder.
    virtual std::string getPreferencesPathInSharedFolder();
    // Writes the list as XML to an absolute path, atomically, making missing folders (0755
    // under the umask). Answers 0, the errno of the failed step, or kCannotMakeFile when
    // the path or the XML cannot be made.
    static constexpr int kCannotMakeFile = -4960;
    virtual int saveToXMLFile(const PropertyList& plist, const std::string& path);

    std::string domainName;
    PreferencesDomain domainKind = kCurrentUserAnyHost;

private:
    enum class Edit
    {
        kRefused,
        kUnchanged,
        kChanged,
    };

    static Edit edited(bool accepted);
    std::string userFilePath() const;
    std::string machineFilePath() const;
    // Reads the user's file, edits it and writes it back when the edit changed it.
    bool change(const std::function<Edit(PropertyList&)>& edit);
    // Finds the key in the user's file, else in the machine's defaults.
    bool read(const std::string& key, const std::function<bool(const PropertyList&)>& get) const;

    std::string machineFolder;
    bool isOpen = false;
};
