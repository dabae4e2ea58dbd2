// A save or load the user asked for that fails says so in the editor's own alert, naming the
// file and the cause, and answers failure.

#include "calertdialog.h"
#include "editortestsupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

namespace gui_test
{
namespace
{
constexpr const char* kFrameLayout = R"(<Layout><CFrame Size="0 0 200 100"/></Layout>)";

// Keeps the process from writing files longer than `bytes` while it lives, as a full disk
// would: a write past it fails with EFBIG instead of raising a signal.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }

private:
    rlimit previous{};
    void (*previousHandler)(int) = SIG_DFL;
};

class FileFailure : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // Program and bank files carry the chunks, as the instrument's do.
        plugIn->programsAreChunks(true);
        previousResponder = setAlertResponder(
            [this](const AlertRequest& request)
            {
                alerts.push_back(request);
                return false;
            });
        editor = makeEditor(kFrameLayout);
        ASSERT_TRUE(editor->open(nullptr));
        ASSERT_NE(editor->getFrame(), nullptr);
    }
    void TearDown() override
    {
        setAlertResponder(previousResponder);
        EditorTest::TearDown();
    }

    std::string home() const { return root.string(); }

    AlertResponder previousResponder;
    std::vector<AlertRequest> alerts;
    CEditor* editor = nullptr;
};
} // namespace

TEST_F(FileFailure, AFailedSaveAlertsWithTheFileAndTheCause)
{
    const std::string folder = home() + "/banks";
    std::filesystem::create_directories(folder);
    const std::string kept = folder + "/kept.fxb";
    std::ofstream(kept) << "old";
    const std::string fifo = folder + "/pipe.fxb";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    struct Case
    {
        bool isPreset;
        std::string path;
        bool full;
        const char* title;
        const char* cause;
    };
    const Case cases[] = {
        {false, kept, true, "Save Bank failed", "File too large"},
        {true, folder + "/new.fxp", true, "Save Program failed", "File too large"},
        {false, folder + "/missing/bank.fxb", false, "Save Bank failed", "No such file or directory"},
        {false, folder, false, "Save Bank failed", "Is a directory"},
        {false, fifo, false, "Save Bank failed", "not a regular file"},
    };
    for (const Case& c : cases)
    {
        alerts.clear();
        bool saved = true;
        {
            std::optional<FileSizeLimit> limit;
            if (c.full)
                limit.emplace(1024);
            saved = plugIn->saveFile(c.isPreset, c.path);
        }
        EXPECT_FALSE(saved) << c.path;
        ASSERT_EQ(alerts.size(), 1u) << c.path;
        EXPECT_EQ(alerts[0].frame, editor->getFrame());
        EXPECT_EQ(alerts[0].title, c.title);
        EXPECT_NE(alerts[0].message.find("\"" + c.path + "\""), std::string::npos) << alerts[0].message;
        EXPECT_NE(alerts[0].message.find(c.cause), std::string::npos) << alerts[0].message;
    }
    std::string old;
    std::ifstream(kept) >> old;
    EXPECT_EQ(old, "old") << "the old bank is kept";
    EXPECT_FALSE(std::filesystem::exists(folder + "/new.fxp"));

    // Where it works, nothing is said.
    alerts.clear();
    EXPECT_TRUE(plugIn->saveFile(false, kept));
    EXPECT_TRUE(alerts.empty());
}

TEST_F(FileFailure, AFailedLoadAlertsWithTheFileAndTheCause)
{
    const std::string folder = home() + "/presets";
    std::filesystem::create_directories(folder);
    const std::string foreign = folder + "/foreign.fxp";
    std::ofstream(foreign) << "not a preset of anyone's";
    struct Case
    {
        std::string path;
        const char* cause;
    };
    const Case cases[] = {
        {folder + "/absent.fxp", "No such file or directory"},
        {folder, "Is a directory"},
        {foreign, "no program or bank"},
    };
    for (const Case& c : cases)
    {
        alerts.clear();
        EXPECT_FALSE(plugIn->loadFile(c.path, true, nullptr)) << c.path;
        ASSERT_EQ(alerts.size(), 1u) << c.path;
        EXPECT_EQ(alerts[0].title, "Load Program failed");
        EXPECT_NE(alerts[0].message.find("\"" + c.path + "\""), std::string::npos) << alerts[0].message;
        EXPECT_NE(alerts[0].message.find(c.cause), std::string::npos) << alerts[0].message;
    }
}
} // namespace gui_test
