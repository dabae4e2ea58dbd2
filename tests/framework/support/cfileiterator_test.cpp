/*
 * Fills folders through the fixture and checks which items CFileIterator reports, in what order,
 * and with which folder flag. The helper list() runs a whole getFirstFile()/getNextFile() pass and
 * collects the names, so a test can compare one listing with one expected value.
 */
#include "cfileiterator.h"

#include "filefixture.h"

#include <utility>
#include <vector>

namespace
{
using Listing = std::vector<std::pair<std::string, bool>>;

Listing list(CFileIterator& iterator, const std::string& folder)
{
    Listing items;
    FileRef ref;
    std::string name;
    bool isFolder = false;
    for (bool more = iterator.getFirstFile(ref, name, isFolder); more; more = iterator.getNextFile(ref, name, isFolder))
    {
        EXPECT_EQ(ref.path, folder + "/" + name);
        items.emplace_back(name, isFolder);
    }
    return items;
}

using CFileIteratorTest = FileFixture;

TEST_F(CFileIteratorTest, ListsVisibleItemsByName)
{
    put("lib/.DS_Store", "");
    put("lib/.hidden.fxp", "");
    put("lib/Pad.fxp", "");
    put("lib/bass.fxp", "");
    // A lone 0xff byte is not valid UTF-8, and the expected listing leaves this file out.
    put("lib/\xff.fxp", "");
    makeFolder("lib/Zone");
    makeFolder("target");
    ASSERT_EQ(symlink(path("target").c_str(), path("lib/alias").c_str()), 0);

    CFileIterator iterator(FileRef{path("lib")});
    // Case does not count in the order: bass comes before Pad, although 'P' sorts before 'b' as a
    // byte. The link is listed with false even though it points at a folder.
    const Listing expected = {{"alias", false}, {"bass.fxp", false}, {"Pad.fxp", false}, {"Zone", true}};
    EXPECT_EQ(list(iterator, path("lib")), expected);
    // A second listing starts over.
    EXPECT_EQ(list(iterator, path("lib")), expected);

    // At the end the outputs are left as they were.
    FileRef ref{"kept"};
    std::string name = "kept";
    bool isFolder = true;
    EXPECT_FALSE(iterator.getNextFile(ref, name, isFolder));
    EXPECT_EQ(ref.path, "kept");
    EXPECT_EQ(name, "kept");
}

TEST_F(CFileIteratorTest, EmptyOrMissingFolderAnswersFalse)
{
    makeFolder("empty");
    // A folder with nothing but a hidden item must answer like an empty one.
    put("only/.hidden", "");
    for (const char* folder : {"empty", "only", "missing"})
    {
        CFileIterator iterator(FileRef{path(folder)});
        FileRef ref;
        std::string name;
        bool isFolder = false;
        EXPECT_FALSE(iterator.getFirstFile(ref, name, isFolder)) << folder;
    }
}
} // namespace
