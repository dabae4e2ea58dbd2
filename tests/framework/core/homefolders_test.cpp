/*
 * Checks where a user's folders lie when the environment has no HOME and the password database
 * supplies one instead, or supplies none. The fixture clears the variables, plants an account
 * folder below the private root and puts HOME back afterwards. The first test follows that one
 * home through the library roots, the preferences file, the trash and the temporary folder. The
 * second takes the home away and expects empty paths and a failed preferences write.
 */
#include "cfile.h"
#include "clipboard.h"
#include "desktop.h"
#include "fakepassword.h"
#include "libraryfolders.h"
#include "plugin.h"
#include "pluginidentity.h"
#include "preferences.h"
#include "privatehome.h"
#include "xdgfolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace
{
// The instance needs a callback that is not null: without a host it has no folder scan thread to
// list.
VstIntPtr silentHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

struct Instance : PlugIn
{
    explicit Instance(audioMasterCallback host) : PlugIn(host, 16, 0) {}
};

// A host started without HOME (by a service manager, say): every folder of the user's comes
// from the password database, whose entry here is a home of the test's own.
class WithoutHomeTest : public PrivateHomeTest
{
protected:
    void SetUp() override
    {
        PrivateHomeTest::SetUp();
        const char* home = std::getenv("HOME");
        // getenv gives null for an unset variable, which a string cannot be built from. The
        // optional keeps unset apart from empty, so TearDown restores only what was there.
        savedHome = home ? std::optional<std::string>(home) : std::nullopt;
        // With an XDG variable set, the data or config path would not have to lie below the
        // account folder.
        unsetenv("HOME");
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
        account = root / "account";
        std::filesystem::create_directories(account);
        setFakePasswordHome(account.string());
    }
    void TearDown() override
    {
        clearFakePasswordHome();
        if (savedHome)
            setenv("HOME", savedHome->c_str(), 1);
        PrivateHomeTest::TearDown();
    }

    std::optional<std::string> savedHome;
    std::filesystem::path account;
};
} // namespace

TEST_F(WithoutHomeTest, LibraryPreferencesTemporaryFolderAndTrashAgree)
{
    const std::filesystem::path data = account / ".local/share";
    EXPECT_EQ(getHomeFolder(), account.string());
    EXPECT_EQ(getUserDataHome(), data.string());
    EXPECT_EQ(getUserConfigHome(), (account / ".config").string());

    Instance instance(&silentHost);
    const auto folders = libraryFolders(instance.getFolderScanThread());
    // An assertion, since a shorter vector would make the indexing below run past its end.
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0].name, "User Library");
    EXPECT_EQ(folders[0].path, (data / "Corvane/Morva/Presets").string());

    Preferences preferences;
    ASSERT_TRUE(preferences.open(kPlugInPreferenceDomain, Preferences::kCurrentUserAnyHost));
    ASSERT_TRUE(preferences.writeLong("Control Mode", 1));
    const std::filesystem::path settings = account / ".config/Corvane/com.corvane.morva.plist";
    EXPECT_EQ(preferences.getPreferencesPathInSharedFolder(), settings.string());
    // Looked for only after writeLong, so the file's presence shows that the write reached the
    // disk.
    EXPECT_TRUE(std::filesystem::is_regular_file(settings));

    const std::filesystem::path note = account / "note.txt";
    std::ofstream(note) << "x";
    std::string trashed;
    ASSERT_EQ(moveToTrash(note.string(), trashed), 0);
    EXPECT_EQ(trashed, (data / "Trash/files/note.txt").string());

    CFile file;
    for (const auto& [folder, expected] : {std::pair{kFolderUserPresets, data.string()},
                                           std::pair{kFolderUserTrash, (data / "Trash/files").string()},
                                           std::pair{kFolderUserTemporary, getPrivateTemporaryFolder()}})
    {
        std::unique_ptr<FileRef> found = file.getSpecialFolder(folder);
        ASSERT_NE(found, nullptr) << folder;
        EXPECT_EQ(found->path, expected) << folder;
    }
    const std::string temporary = getPrivateTemporaryFolder();
    ASSERT_FALSE(temporary.empty());
    struct stat info = {};
    ASSERT_EQ(stat(temporary.c_str(), &info), 0);
    // 077 masks the group and other bits: mode 0700 leaves 0, while 0750 would leave 050 and fail.
    EXPECT_EQ(info.st_mode & 077, 0u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The slash keeps a sibling such as "tmp2" from passing for "tmp".
    EXPECT_EQ(Clipboard::getTemporaryFolder().rfind(temporary + "/", 0), 0u);
}

TEST_F(WithoutHomeTest, NoPreferencesOrTrashWithoutAnyHome)
{
    // Replaces the account that SetUp installed; TearDown clears either one.
    setFakePasswordHome(std::nullopt);
    EXPECT_EQ(getHomeFolder(), "");
    EXPECT_EQ(getUserDataHome(), "");
    EXPECT_EQ(getUserTrashFolder(), "");
    Preferences preferences;
    ASSERT_TRUE(preferences.open(kPlugInPreferenceDomain, Preferences::kCurrentUserAnyHost));
    // Opening succeeds even without a home; the lack of one shows at the write and in the empty
    // path.
    EXPECT_FALSE(preferences.writeLong("Control Mode", 1));
    EXPECT_EQ(preferences.getPreferencesPathInSharedFolder(), "");
}
