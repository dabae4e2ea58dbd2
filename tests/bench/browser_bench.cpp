// The file browser over a library of 10,000 presets: from the end of the scan to the first
// screen of rows drawn (goal: under 200 ms), and one scrolled screen (goal: under 16 ms).

#include "aupresetcodec.h"
#include "cdrawcontext.h"
#include "cfilebrowsercontroller.h"
#include "folderscanthread.h"
#include "fxbcodec.h"
#include "fxpcodec.h"
#include "parameterhandler.h"
#include "pluginidentity.h"
#include "programfactory.h"

#include "benchgoals.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace
{
constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;
constexpr int kScreenRows = 40;

const std::filesystem::path& generatedLibrary()
{
    static const std::filesystem::path path = []
    {
        char pattern[] = "/tmp/morva-browser-bench-XXXXXX";
        std::filesystem::path root = mkdtemp(pattern);
        std::unique_ptr<ParameterHandler> program(createProgram());
        FXPCodec* codec = new FXPCodec(kPlugInUniqueID);
        uint64_t size = 0;
        auto image = codec->code(program.get(), size);
        codec->forget();
        for (int folder = 0; folder < kFolders; ++folder)
        {
            const auto place = root / ("Set " + std::to_string(folder));
            std::filesystem::create_directories(place);
            for (int file = 0; file < kFilesPerFolder; ++file)
                std::ofstream(place / ("Preset " + std::to_string(file) + ".fxp"), std::ios::binary)
                    .write(reinterpret_cast<const char*>(image.get()), static_cast<std::streamsize>(size));
        }
        std::atexit([] { std::filesystem::remove_all(generatedLibrary()); });
        return root;
    }();
    return path;
}

// One scanned library for the whole run.
FolderScanThread& scannedLibrary()
{
    static FolderScanThread* library = []
    {
        auto* made = new FolderScanThread();
        CodecBase* codecs[] = {new FXPCodec(kPlugInUniqueID), new AUPresetCodec(), new FXBCodec(kPlugInUniqueID)};
        const bool makeDefault[] = {false, true, true};
        for (int i = 0; i < 3; ++i)
        {
            made->addCodec(codecs[i], makeDefault[i]);
            codecs[i]->forget();
        }
        const FileRef root{generatedLibrary().string()};
        made->addScanFolder(&root, "User Library", false, false);
        made->run();
        while (made->isRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        made->waitForTermination();
        return made;
    }();
    return *library;
}

void drawScreen(CFileBrowserController& controller, VSTGUI::COffscreenContext& image, int32_t first)
{
    for (int32_t row = first; row < first + kScreenRows; ++row)
        for (int32_t column = 0; column < 3; ++column)
            controller.dbDrawCell(&image, VSTGUI::CRect(column * 100, 0, column * 100 + 100, 16), row, column, 0,
                                  nullptr);
}

// The mirror built, every folder open, the rows counted and the first screen drawn.
void BM_FirstScreenAfterTheScan(benchmark::State& state)
{
    FolderScanThread& library = scannedLibrary();
    VSTGUI::COffscreenContext image(300, 16);
    for (auto _ : state)
    {
        auto* controller = new CFileBrowserController(nullptr, &library);
        controller->dbSetNumColumns(3);
        controller->rebuildNodes();
        CFileBrowserNode* root = controller->getLibraryRoot();
        controller->expand(root->getChild(0), true);
        for (int64_t i = 0; i < root->getChild(0)->getChildCount(); ++i)
            controller->expand(root->getChild(0)->getChild(i), true);
        if (controller->dbGetNumRows(nullptr) != 1 + kFolders * (1 + kFilesPerFolder))
            state.SkipWithError("not every preset shows");
        drawScreen(*controller, image, 0);
        controller->forget();
    }
}
BENCHMARK(BM_FirstScreenAfterTheScan)->Unit(benchmark::kMillisecond)->UseRealTime();

// One screen further down a flat search list of every preset.
void BM_ScrollOneScreenOfSearchResults(benchmark::State& state)
{
    FolderScanThread& library = scannedLibrary();
    VSTGUI::COffscreenContext image(300, 16);
    auto* controller = new CFileBrowserController(nullptr, &library);
    controller->dbSetNumColumns(3);
    controller->rebuildNodes();
    controller->filter("preset");
    const int32_t rows = controller->dbGetNumRows(nullptr);
    int32_t first = 0;
    for (auto _ : state)
    {
        first = (first + kScreenRows) % (rows - kScreenRows);
        drawScreen(*controller, image, first);
    }
    controller->forget();
}
BENCHMARK(BM_ScrollOneScreenOfSearchResults)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithGoals(argc, argv,
                                  {
                                      {"BM_FirstScreenAfterTheScan", "time", 200.0, "ms"},
                                      {"BM_ScrollOneScreenOfSearchResults", "time", 16.0, "ms"},
                                  });
}
