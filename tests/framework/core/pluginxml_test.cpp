/*
 * Checks that XML documents are read from the tmp folder under the plug-in's own folder and from
 * nowhere else. FolderInstance overrides getPlugInPath, so each test decides which folder readXML
 * and openXML go by, or that none is known.
 */
#include "plugin.h"
#include "privatehome.h"
#include "testproduct.h"
#include "xmlhelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
VstIntPtr silentHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// The plug-in's folder as the test chooses it; empty stands for a folder nobody knows.
struct FolderInstance : PlugIn
{
    // PlugIn's constructor runs before `folder` is set and cannot reach the override, so the tests
    // read documents only once the instance is complete.
    explicit FolderInstance(std::string folder) : PlugIn(&silentHost, 128, 0), folder(std::move(folder)) {}
    bool getPlugInPath(std::string& path) override
    {
        path = folder;
        return !folder.empty();
    }
    std::string folder;
};

class PlugInXMLTest : public PrivateHomeTest
{
protected:
    void SetUp() override
    {
        PrivateHomeTest::SetUp();
        std::filesystem::create_directories(root / "module" / "tmp");
    }
};

TEST_F(PlugInXMLTest, TheDefinitionDocumentComesFromTheModulesOwnFolder)
{
    std::ofstream(root / "module" / "tmp" / "morva.xml")
        << "<Doc><Parameters><Section Name='Osc'><Parameter Name='Pitch' "
           "Index='4'/></Section></Parameters></Doc>";
    FolderInstance instance((root / "module").string());
    instance.readXML();
    ASSERT_NE(instance.getParameterType(4), nullptr);
    EXPECT_EQ(instance.getParameterType(4)->getName(), "Osc/Pitch");
    EXPECT_EQ(instance.getNumParameterTypes(), 1u);
}

TEST_F(PlugInXMLTest, AnUnknownFolderReadsNoFileAtAll)
{
    // Where an unknown folder once led: "/tmp/" + name.
    const std::string name = root.filename().string() + ".xml";
    // Named after the test's own root, since /tmp is shared.
    const std::filesystem::path planted = std::filesystem::path("/tmp") / name;
    std::ofstream(planted) << "<Doc><Parameter Name='Planted' Index='1'/></Doc>";
    std::ofstream(root / "module" / "tmp" / name) << "<Own/>";

    FolderInstance unknown("");
    ezxml_t fromUnknown = unknown.openXML(name);
    FolderInstance known((root / "module").string());
    ezxml_t fromKnown = known.openXML(name);
    // Removed before the checks, because a failing ASSERT leaves the test at once and would leave
    // the file in /tmp.
    std::filesystem::remove(planted);

    EXPECT_EQ(fromUnknown, nullptr);
    ASSERT_NE(fromKnown, nullptr);
    EXPECT_STREQ(ezxml_name(fromKnown), "Own");
    // The caller owns the document that openXML returns.
    XMLFree(fromKnown);
}
} // namespace
