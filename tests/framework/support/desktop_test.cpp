/*
 * Checks the desktop helpers: revealing a file, opening a URL, trashing an item and starting
 * programs. The fixture swaps in a launcher that records argument lists and reports success, so
 * its tests open nothing on the real desktop; the last test does without the fixture and calls
 * spawnDetached() directly.
 */
#include "desktop.h"

#include "cfile.h"
#include "filefixture.h"
#include "filenames.h"

#include <cerrno>
#include <vector>

namespace
{
class DesktopTest : public FileFixture
{
protected:
    void SetUp() override
    {
        FileFixture::SetUp();
        previous = setDesktopLauncher([this](const std::vector<std::string>& arguments) {
            started.push_back(arguments);
            return 0;
        });
    }
    void TearDown() override
    {
        // The launcher captures this fixture, so it has to be replaced before the fixture goes
        // away.
        setDesktopLauncher(previous);
        FileFixture::TearDown();
    }

    std::vector<std::vector<std::string>> started;
    DesktopLauncher previous;
};

TEST_F(DesktopTest, RevealAndOpenPassOneArgumentEach)
{
    put("My Presets/Pad; rm -rf ~.fxp", "");
    CFile file(path("My Presets/Pad; rm -rf ~.fxp"), kFileFind);
    EXPECT_EQ(file.revealInFileManager(), kFileNoError);
    EXPECT_EQ(openURL("https://example.org/a b?c=$(id)"), 0);
    // xdg-open would take this for an option rather than an address.
    EXPECT_EQ(openURL("--help"), EINVAL);
    EXPECT_EQ(openURL(""), EINVAL);

    // Two launches, as the refused URLs start nothing. Revealing opens the enclosing folder,
    // percent-encoded, and the URL goes through untouched.
    const std::vector<std::vector<std::string>> expected = {
        {"xdg-open", "file://" + percentEncodePath(path("My Presets"))},
        {"xdg-open", "https://example.org/a b?c=$(id)"},
    };
    EXPECT_EQ(started, expected);
}

TEST_F(DesktopTest, TrashHoldsTheItemAndItsInfoRecord)
{
    put("a b/Pad.fxp", "first");
    std::string trashed;
    ASSERT_EQ(moveToTrash(path("a b/Pad.fxp"), trashed), 0);
    put("a b/Pad.fxp", "second");
    ASSERT_EQ(moveToTrash(path("a b/Pad.fxp"), trashed), 0);
    EXPECT_EQ(trashed, path("home/.local/share/Trash/files/Pad 1.fxp"));

    EXPECT_EQ(contents("home/.local/share/Trash/files/Pad.fxp"), "first");
    EXPECT_EQ(contents("home/.local/share/Trash/files/Pad 1.fxp"), "second");
    const std::string info = contents("home/.local/share/Trash/info/Pad 1.fxp.trashinfo");
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + percentEncodePath(path("a b/Pad.fxp")) + "\nDeletionDate=", 0),
              0u)
        << info;
    // DeletionDate=YYYY-MM-DDThh:mm:ss
    const size_t date = info.find("DeletionDate=") + 13;
    // The date takes 19 characters and the final newline one more.
    EXPECT_EQ(info.size(), date + 20);
    EXPECT_EQ(info[date + 10], 'T');

    struct stat mode = {};
    ASSERT_EQ(stat(path("home/.local/share/Trash/info").c_str(), &mode), 0);
    EXPECT_EQ(mode.st_mode & 0777, 0700u);

    EXPECT_EQ(moveToTrash(path("a b/Pad.fxp"), trashed), ENOENT);
    // A failed move must not leave a record under the next free name, Pad 2.
    EXPECT_FALSE(present("home/.local/share/Trash/info/Pad 2.fxp.trashinfo"));
}

TEST(Desktop, SpawnStartsWithoutAShell)
{
    // The second string reaches the program as a plain argument; no shell runs it as a command.
    EXPECT_EQ(spawnDetached({"true", "; false"}), 0);
    EXPECT_EQ(spawnDetached({"/nonexistent/morva-no-such-program"}), ENOENT);
    EXPECT_EQ(spawnDetached({}), EINVAL);
}
} // namespace
