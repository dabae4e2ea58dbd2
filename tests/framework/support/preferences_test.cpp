/*
 * Tests a preferences store that keeps typed values in a property list file named after its
 * domain. A user's write goes to a file below the configuration folder, and a user's read falls
 * back to the machine-wide defaults for keys that file lacks. The fixture gives both places a
 * temporary folder, and opened returns a store bound to them. The tests check the answers of the
 * calls and the file on disk, and cover missing, damaged, linked and locked files.
 */
#include "binarylist.h"
#include "fakepassword.h"
#include "permissionchecks.h"
#include "preferences.h"
#include "propertylist.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr const char* kDomain = "org.corvane.morva";

// Returns a copy, because a later setenv or unsetenv may invalidate the pointer that getenv gives.
// No value means unset, which is not the same as empty.
std::optional<std::string> environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void setEnvironment(const char* name, const std::optional<std::string>& value)
{
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

std::string contents(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Gives the permission bits without the file type. lstat does not follow links, so for a link this
// is the mode of the link and not of its target. On failure the zeroed info gives 0 beside the
// failed check.
mode_t modeOf(const fs::path& path)
{
    struct stat info = {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Every test runs with its own configuration and defaults folders; the first does not
// exist yet, so writes must make it.
class PreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedConfig = environment("XDG_CONFIG_HOME");
        savedHome = environment("HOME");
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/morva-preferences-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        config = root / "home" / "config";
        machine = root / "etc";
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::setenv("HOME", (root / "home").c_str(), 1);
    }
    void TearDown() override
    {
        setEnvironment("XDG_CONFIG_HOME", savedConfig);
        setEnvironment("HOME", savedHome);
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    fs::path userFile() const { return config / "Corvane" / (std::string(kDomain) + ".plist"); }
    fs::path machineFile() const { return machine / (std::string(kDomain) + ".plist"); }

    // Uses EXPECT and not ASSERT because the function returns a value, and ASSERT needs a void
    // function. A store that failed to open is still returned, and its later calls then fail.
    Preferences opened(Preferences::PreferencesDomain kind = Preferences::kCurrentUserAnyHost) const
    {
        Preferences preferences(machine.string());
        EXPECT_TRUE(preferences.open(kDomain, kind));
        return preferences;
    }

    void putMachineDefaults(const PropertyList& list) const
    {
        fs::create_directories(machine);
        const std::vector<uint8_t> xml = list.toXml();
        std::ofstream(machineFile(), std::ios::binary)
            .write(reinterpret_cast<const char*>(xml.data()), static_cast<std::streamsize>(xml.size()));
    }

    std::optional<std::string> savedConfig;
    std::optional<std::string> savedHome;
    fs::path root;
    fs::path config;
    fs::path machine;
};
} // namespace

TEST_F(PreferencesTest, ValuesReadBackOnlyAsTheirOwnKind)
{
    {
        // The writer is gone before the reader opens, so the values have to come back through the
        // file and not from the writer's own memory.
        Preferences writer = opened();
        ASSERT_TRUE(writer.writeFloat("float", 1.0f));
        ASSERT_TRUE(writer.writeLong("long", -5));
        ASSERT_TRUE(writer.writeBool("bool", true));
        ASSERT_TRUE(writer.writeString("string", "/home/user/音楽/ライブラリ"));
    }
    // readBool, readLong, readFloat, readString
    const struct
    {
        const char* key;
        bool reads[4];
    } cases[] = {
        {"float", {false, false, true, false}},    {"long", {false, true, false, false}},
        {"bool", {true, false, false, false}},     {"string", {false, false, false, true}},
        {"missing", {false, false, false, false}},
    };
    Preferences reader = opened();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        // The one stored bool is true, so the flag ends up equal to the expected answer: true if
        // read, false if left alone. The other outputs start with values that no stored entry has,
        // which shows that a refused read did not touch them.
        bool flag = false;
        int32_t number = 42;
        float real = 42;
        std::string text = "unchanged";
        EXPECT_EQ(reader.readBool(c.key, flag), c.reads[0]);
        EXPECT_EQ(reader.readLong(c.key, number), c.reads[1]);
        EXPECT_EQ(reader.readFloat(c.key, real), c.reads[2]);
        EXPECT_EQ(reader.readString(c.key, text), c.reads[3]);
        EXPECT_EQ(flag, c.reads[0]);
        EXPECT_EQ(number, c.reads[1] ? -5 : 42);
        EXPECT_EQ(real, c.reads[2] ? 1.0f : 42.0f);
        EXPECT_EQ(text, c.reads[3] ? "/home/user/音楽/ライブラリ" : "unchanged");
    }
    // 1.0 has no fraction and could pass for an integer; the file must mark it as a real or its
    // kind is lost.
    EXPECT_NE(contents(userFile()).find("<real>"), std::string::npos);
}

TEST_F(PreferencesTest, EmptyTextAndRemovedKeysDoNotRead)
{
    Preferences preferences = opened();
    std::string text = "unchanged";
    // Writing empty text succeeds, but it reads as absent, so a caller keeps its default.
    ASSERT_TRUE(preferences.writeString("File Browser 1", ""));
    EXPECT_FALSE(preferences.readString("File Browser 1", text));
    EXPECT_EQ(text, "unchanged");

    // The key being gone is what counts, so removing a missing one succeeds.
    EXPECT_TRUE(preferences.removeKey("never written"));
    ASSERT_TRUE(preferences.writeLong("Control Mode", 2));
    ASSERT_TRUE(preferences.writeBool("Show Tips", false));
    EXPECT_TRUE(preferences.removeKey("Control Mode"));
    int32_t number = 0;
    bool flag = true;
    EXPECT_FALSE(preferences.readLong("Control Mode", number));
    // A stored false must still answer true, because the answer tells whether a value was found
    // and the flag carries the value.
    EXPECT_TRUE(preferences.readBool("Show Tips", flag));
    EXPECT_TRUE(preferences.removeAllKeys());
    EXPECT_FALSE(preferences.readBool("Show Tips", flag));
}

TEST_F(PreferencesTest, AClosedDomainRefusesEverything)
{
    Preferences preferences(machine.string());
    // The name becomes part of a file name, so an empty one, a slash or a leading dot is refused.
    for (const char* name : {"", "../escape", "a/b", ".hidden"})
        EXPECT_FALSE(preferences.open(name, Preferences::kCurrentUserAnyHost)) << name;
    EXPECT_FALSE(preferences.open(kDomain, static_cast<Preferences::PreferencesDomain>(2)));
    ASSERT_TRUE(preferences.open(kDomain, Preferences::kCurrentUserAnyHost));
    ASSERT_TRUE(preferences.writeLong("Control Mode", 2));
    EXPECT_TRUE(preferences.close());
    EXPECT_FALSE(preferences.close());

    bool flag = false;
    int32_t number = 42;
    float real = 42;
    std::string text = "unchanged";
    EXPECT_FALSE(preferences.writeBool("b", true));
    EXPECT_FALSE(preferences.writeLong("Control Mode", 1));
    EXPECT_FALSE(preferences.writeFloat("f", 1));
    EXPECT_FALSE(preferences.writeString("s", "x"));
    EXPECT_FALSE(preferences.removeKey("Control Mode"));
    EXPECT_FALSE(preferences.removeAllKeys());
    EXPECT_FALSE(preferences.readBool("b", flag));
    EXPECT_FALSE(preferences.readLong("Control Mode", number));
    EXPECT_FALSE(preferences.readFloat("f", real));
    EXPECT_FALSE(preferences.readString("s", text));
    EXPECT_EQ(number, 42);
    PropertyList value;
    PropertyList::Type kind = PropertyList::Type::kOther;
    EXPECT_FALSE(preferences.macWriteType("Control Mode", &value));
    EXPECT_FALSE(preferences.macReadType("Control Mode", value, kind));
    EXPECT_EQ(kind, PropertyList::Type::kOther);
    EXPECT_FALSE(preferences.writeToSharedFolder());
    EXPECT_FALSE(preferences.readFromSharedFolder());
    EXPECT_EQ(preferences.getPreferencesPathInSharedFolder(), "");
}

TEST_F(PreferencesTest, TheFileAndItsFoldersAreMadeWithoutGroupOrWorldWrite)
{
    // Folder and file modes can depend on the umask, so it is fixed here; otherwise the numbers
    // below could vary with the account that runs the test.
    const mode_t previous = ::umask(022);
    {
        Preferences preferences = opened();
        ASSERT_TRUE(preferences.writeLong("Control Mode", 2));
        ASSERT_TRUE(preferences.writeString("File Browser 1", "/a"));
    }
    // umask can be read only by setting it. This puts the old mask back and also shows that the
    // store did not leave a changed mask behind.
    const mode_t during = ::umask(previous);
    EXPECT_EQ(during, 022);

    EXPECT_EQ(modeOf(config.parent_path()), 0700); // made on the way to the configuration folder
    EXPECT_EQ(modeOf(config), 0700);
    EXPECT_EQ(modeOf(config / "Corvane"), 0755);
    EXPECT_EQ(modeOf(userFile()), 0644);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(userFile())));
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(config / "Corvane"))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, std::set<std::string>{userFile().filename().string()}); // no temporary left
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(contents(userFile()).rfind("<?xml", 0), 0u);
}

TEST_F(PreferencesTest, TheFileFollowsTheEnvironment)
{
    const fs::path home = root / "home";
    const fs::path account = root / "account"; // the password database's home
    // The first absolute path wins: XDG_CONFIG_HOME, then HOME with .config, then the account's
    // home with .config. A relative value counts as unset, so "relative/config" falls through to
    // HOME.
    const struct
    {
        std::optional<std::string> config;
        std::optional<std::string> home;
        std::optional<std::string> account;
        std::optional<fs::path> folder; // none: nowhere to write
    } cases[] = {
        {(root / "xdg").string(), home.string(), account.string(), root / "xdg" / "Corvane"},
        {std::nullopt, home.string(), account.string(), home / ".config" / "Corvane"},
        {"relative/config", home.string(), account.string(), home / ".config" / "Corvane"},
        {std::nullopt, std::nullopt, account.string(), account / ".config" / "Corvane"},
        {std::nullopt, "relative", account.string(), account / ".config" / "Corvane"},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {std::nullopt, "relative", std::nullopt, std::nullopt},
    };
    // Defaults are in place so that each row can show that reading still works where there is no
    // folder to write to.
    PropertyList defaults;
    defaults.setInt32("Control Mode", 1);
    putMachineDefaults(defaults);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.config.value_or("(unset)") + " " + c.home.value_or("(unset)") + " " +
                     c.account.value_or("(none)"));
        setEnvironment("XDG_CONFIG_HOME", c.config);
        setEnvironment("HOME", c.home);
        setFakePasswordHome(c.account);
        Preferences preferences = opened();
        EXPECT_EQ(preferences.writeBool("Show Tips", true), c.folder.has_value());
        if (c.folder)
        {
            EXPECT_TRUE(fs::exists(*c.folder / (std::string(kDomain) + ".plist")));
        }
        int32_t number = 0;
        EXPECT_TRUE(preferences.readLong("Control Mode", number));
        EXPECT_EQ(number, 1);
    }
    // The fake home is not part of the fixture, so TearDown would leave it set for later tests.
    clearFakePasswordHome();
}

// The user's settings in a file the store cannot read must survive the next write.
TEST_F(PreferencesTest, ACorruptFileReadsEmptyAndIsKeptAsideBeforeTheNextWrite)
{
    std::string overNodeLimit = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>";
    // The <= gives kMaxNodes + 1 keys, so the values alone are one more than the limit, before the
    // dictionary itself is counted.
    for (size_t key = 0; key <= PropertyList::kMaxNodes; ++key)
        overNodeLimit += "<key>k" + std::to_string(key) + "</key><true/>";
    overNodeLimit += "</dict></plist>";
    // Four ways to be unreadable: no list at all, a list whose top is an array and not a
    // dictionary, a list cut off inside a value, and one that is well formed but too large.
    const std::string damaged[] = {
        "not a property list",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>2</integer></array></plist>",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Control Mode</key><integer>2",
        overNodeLimit,
    };
    // Collects the contents of the files set aside, by name pattern since the middle of the name
    // varies. A multiset counts equal contents separately, so a lost or doubled copy shows.
    const auto asideFiles = [&]
    {
        std::multiset<std::string> kept;
        for (const fs::directory_entry& entry : fs::directory_iterator(userFile().parent_path()))
        {
            const std::string name = entry.path().filename().string();
            if (name.rfind(std::string(kDomain) + ".unreadable-", 0) == 0 && name.ends_with(".plist"))
                kept.insert(contents(entry.path()));
        }
        return kept;
    };
    std::multiset<std::string> expectedAside;
    for (const std::string& text : damaged)
    {
        SCOPED_TRACE(text.substr(0, 100));
        fs::create_directories(userFile().parent_path());
        std::ofstream(userFile(), std::ios::binary) << text;
        Preferences preferences = opened();
        int32_t number = 42;
        EXPECT_FALSE(preferences.readLong("Control Mode", number));
        EXPECT_EQ(number, 42);
        // The first write moves the damaged file aside and starts a new one. The second finds a
        // good file and must not set another aside, or there would be one copy too many below.
        ASSERT_TRUE(preferences.writeLong("Offset", -5));
        ASSERT_TRUE(preferences.writeLong("Control Mode", 1));

        // Each run lands within the same second or so: earlier copies must not be replaced.
        expectedAside.insert(text);
        EXPECT_EQ(asideFiles(), expectedAside);
        const std::string written = contents(userFile());
        const std::optional<PropertyList> list =
            PropertyList::parse(reinterpret_cast<const uint8_t*>(written.data()), written.size());
        ASSERT_TRUE(list && list->isDictionary());
        EXPECT_EQ(list->keys(), (std::vector<std::string>{"Offset", "Control Mode"}));
        EXPECT_TRUE(preferences.readLong("Offset", number));
        EXPECT_EQ(number, -5);
    }
}

TEST_F(PreferencesTest, AnUnreadableFileThatCannotBeMovedIsNotWrittenOver)
{
    PermissionChecksBind checks;
    MORVA_SKIP_UNLESS_PERMISSIONS_BIND(checks);
    fs::create_directories(userFile().parent_path());
    std::ofstream(userFile(), std::ios::binary) << "not a property list";
    // Without write permission on the folder, names in it can be neither added nor moved, so the
    // damaged file cannot be set aside. The write must then fail, as going on would destroy the
    // only copy.
    fs::permissions(userFile().parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    Preferences preferences = opened();
    const bool written = preferences.writeLong("Control Mode", 1);
    // Restored before the checks, so that the folder can be cleaned up whatever they find.
    fs::permissions(userFile().parent_path(), fs::perms::owner_all);
    EXPECT_FALSE(written);
    EXPECT_EQ(contents(userFile()), "not a property list");
}

TEST_F(PreferencesTest, TheGenericCallsCarryEveryKind)
{
    Preferences preferences = opened();
    EXPECT_EQ(preferences.getPreferencesPathInSharedFolder(), userFile().string());
    EXPECT_FALSE(preferences.readFromSharedFolder()); // no file yet
    ASSERT_TRUE(preferences.writeToSharedFolder());
    EXPECT_TRUE(preferences.readFromSharedFolder());

    PropertyList folders;
    folders.setString("first", "/a");
    folders.setInt32("count", 2);
    // 0.25 is exact in both double and float, so the value can be compared for equality after the
    // narrowing.
    const PropertyList real(plist_new_real(0.25));
    ASSERT_TRUE(preferences.macWriteType("Folders", &folders));
    ASSERT_TRUE(preferences.macWriteType("Volume", &real));
    float volume = 0;
    EXPECT_TRUE(preferences.readFloat("Volume", volume));
    EXPECT_EQ(volume, 0.25f);

    PropertyList value;
    PropertyList::Type kind = PropertyList::Type::kNone;
    ASSERT_TRUE(preferences.macReadType("Folders", value, kind));
    EXPECT_EQ(kind, PropertyList::Type::kDictionary);
    EXPECT_EQ(value.keys(), (std::vector<std::string>{"first", "count"}));
    EXPECT_FALSE(preferences.macReadType("Missing", value, kind));
    EXPECT_EQ(kind, PropertyList::Type::kDictionary);

    // XML cannot carry a control character faithfully, nested or not.
    const PropertyList bad(plist_new_string("a\x01"));
    plist_t inner = plist_new_dict();
    // The dictionary owns the string from here on. A check of the top value alone would miss this
    // one.
    plist_dict_set_item(inner, "inner", plist_new_string("a\x01"));
    const PropertyList nestedBad(inner);
    const PropertyList none(nullptr);
    EXPECT_FALSE(preferences.macWriteType("Bad", &bad));
    EXPECT_FALSE(preferences.macWriteType("Bad", &nestedBad));
    EXPECT_FALSE(preferences.macWriteType("Bad", &none));
    EXPECT_FALSE(preferences.macReadType("Bad", value, kind));

    // A null pointer removes the key. That differs from a list object that holds nothing, which is
    // refused above.
    EXPECT_TRUE(preferences.macWriteType("Volume", nullptr));
    EXPECT_FALSE(preferences.readFloat("Volume", volume));

    // A file that does not read is reported and left where it is by reading.
    std::ofstream(userFile(), std::ios::binary) << "damaged";
    EXPECT_FALSE(preferences.readFromSharedFolder());
    // Setting a damaged file aside is left to the next write, so after the read it is still there,
    // byte for byte.
    EXPECT_EQ(contents(userFile()), "damaged");
}

TEST_F(PreferencesTest, SavingAListMakesItsFolders)
{
    Preferences preferences;
    PropertyList list;
    list.setInt32("Control Mode", 2);
    const fs::path deep = root / "a" / "b" / "saved.plist";
    ASSERT_EQ(preferences.saveToXMLFile(list, deep.string()), 0);
    const std::string written = contents(deep);
    const std::optional<PropertyList> back =
        PropertyList::parse(reinterpret_cast<const uint8_t*>(written.data()), written.size());
    ASSERT_TRUE(back);
    int32_t mode = 0;
    EXPECT_TRUE(back->getInt32("Control Mode", mode));
    EXPECT_EQ(mode, 2);
    ASSERT_EQ(preferences.saveToXMLFile(list, deep.string()), 0); // replaced whole

    // A path must be absolute and end in a file name, and the list must hold something; otherwise
    // the answer is kCannotMakeFile and not an errno value.
    EXPECT_EQ(preferences.saveToXMLFile(list, "relative.plist"), Preferences::kCannotMakeFile);
    EXPECT_EQ(preferences.saveToXMLFile(list, (root / "a").string() + "/"), Preferences::kCannotMakeFile);
    EXPECT_EQ(preferences.saveToXMLFile(PropertyList(nullptr), (root / "none.plist").string()),
              Preferences::kCannotMakeFile);
    // saved.plist is a file by now, so it cannot serve as a folder, and the system's own error
    // comes back.
    EXPECT_EQ(preferences.saveToXMLFile(list, (deep / "below.plist").string()), ENOTDIR);
}

TEST_F(PreferencesTest, MachineDefaultsFillInAndTheAnyUserDomainOnlyReads)
{
    PropertyList defaults;
    defaults.setInt32("Control Mode", 1);
    defaults.setString("File Browser 1", "/usr/share/presets");
    putMachineDefaults(defaults);
    // Taken before a store is opened, to prove at the end that no refused call changed the
    // machine's file.
    const std::string before = contents(machineFile());

    Preferences user = opened();
    ASSERT_TRUE(user.writeLong("Control Mode", 2));
    int32_t number = 0;
    std::string text;
    EXPECT_TRUE(user.readLong("Control Mode", number));
    EXPECT_EQ(number, 2);
    EXPECT_TRUE(user.readString("File Browser 1", text));
    EXPECT_EQ(text, "/usr/share/presets");

    Preferences machineWide = opened(Preferences::kAnyUserCurrentHost);
    EXPECT_TRUE(machineWide.readLong("Control Mode", number));
    // The user's 2 is not visible here; this domain answers with the machine's own value.
    EXPECT_EQ(number, 1);
    EXPECT_FALSE(machineWide.writeLong("Control Mode", 3));
    EXPECT_FALSE(machineWide.writeString("File Browser 2", "/x"));
    EXPECT_FALSE(machineWide.removeKey("File Browser 1"));
    EXPECT_FALSE(machineWide.removeAllKeys());
    EXPECT_EQ(contents(machineFile()), before);
}

TEST_F(PreferencesTest, PythonReadsEveryValueWithItsKind)
{
    Preferences preferences = opened();
    ASSERT_TRUE(preferences.writeLong("Control Mode", 2));
    ASSERT_TRUE(preferences.writeLong("Offset", -5));
    ASSERT_TRUE(preferences.writeString("File Browser 1", "/home/user/音楽"));
    ASSERT_TRUE(preferences.writeFloat("Volume", 0.25f));
    ASSERT_TRUE(preferences.writeBool("Show Tips", true));
    // The script's path is a macro that is pasted into the literal at compile time. Single quotes
    // keep blanks in either path from splitting the argument in the shell.
    const std::string command = "python3 '" MORVA_CHECK_PLIST_SCRIPT "' '" + userFile().string() + "'";
    // A second, separate reader looks at the file, so a mistake that the store's own reading and
    // writing share would still show.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// A preferences file with a key twice (written by some other tool): the key reads as its
// last value, a write reads back, and the file then holds the key once.
TEST_F(PreferencesTest, AKeyTwiceInTheFileReadsAsItsLastValueAndIsWrittenOnce)
{
    fs::create_directories(userFile().parent_path());
    const std::vector<uint8_t> bytes = binaryListOfIntegers({{"Control Mode", 1}, {"Control Mode", 2}});
    std::ofstream(userFile(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    Preferences preferences = opened();
    int32_t mode = -1;
    EXPECT_TRUE(preferences.readLong("Control Mode", mode));
    EXPECT_EQ(mode, 2);
    // 0 differs from both stored values, so reading it back shows that neither old entry wins over
    // the new one.
    ASSERT_TRUE(preferences.writeLong("Control Mode", 0));
    EXPECT_TRUE(preferences.readLong("Control Mode", mode));
    EXPECT_EQ(mode, 0);
    const std::string text = contents(userFile());
    // The same first and last position means the key does not occur twice. The search works
    // because a write stores the file as XML.
    EXPECT_EQ(text.find("<key>Control Mode</key>"), text.rfind("<key>Control Mode</key>")) << text;
}

// The file is the user's: a link to it is written through and its mode kept.
TEST_F(PreferencesTest, AWriteKeepsTheUsersLinkAndMode)
{
    const fs::path dotfiles = root / "dotfiles";
    fs::create_directories(dotfiles);
    fs::create_directories(userFile().parent_path());
    Preferences preferences = opened();
    // The link points at a name that does not exist yet. Replacing it with a plain file would cut
    // the user's dotfiles off from the settings.
    fs::create_symlink(dotfiles / "morva.plist", userFile());
    // The link's file does not exist yet: the first write makes it.
    ASSERT_TRUE(preferences.writeLong("Control Mode", 1));
    // 0600 differs from the 0644 a new file gets under a umask of 022, so a write that made a
    // fresh file without carrying the mode over would show.
    ASSERT_EQ(::chmod((dotfiles / "morva.plist").c_str(), 0600), 0);
    ASSERT_TRUE(preferences.writeBool("Tooltips", true));
    EXPECT_TRUE(fs::is_symlink(userFile()));
    EXPECT_EQ(modeOf(dotfiles / "morva.plist"), 0600u);
    int32_t mode = -1;
    bool tips = false;
    EXPECT_TRUE(preferences.readLong("Control Mode", mode) && mode == 1);
    EXPECT_TRUE(preferences.readBool("Tooltips", tips) && tips);
    // Compares the whole folder, so a temporary file left beside the link's target would fail
    // here.
    EXPECT_EQ(std::set<fs::path>(fs::directory_iterator(dotfiles), fs::directory_iterator()),
              std::set<fs::path>{dotfiles / "morva.plist"});
}
