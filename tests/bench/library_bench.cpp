// The preset library's scan over a generated library of 10,000 instrument programs in
// nested folders, and how soon a scan stops when asked midway. The scan reads of each file
// only what the tree lists; the full decode waits until a preset is opened.

#include "aupresetcodec.h"
#include "folderscanthread.h"
#include "fxbcodec.h"
#include "fxpcodec.h"
#include "parameterhandler.h"
#include "pluginidentity.h"
#include "programfactory.h"

#include "benchgoals.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace
{
constexpr int kTopFolders = 10;
constexpr int kSubFolders = 10;
constexpr int kFilesPerFolder = 100;

// 10 x 10 folders of 100 programs each, made once per run and removed at exit.
const std::filesystem::path& generatedLibrary()
{
    static const std::filesystem::path path = []
    {
        char pattern[] = "/tmp/morva-library-bench-XXXXXX";
        std::filesystem::path root = mkdtemp(pattern);
        std::unique_ptr<ParameterHandler> program(createProgram());
        FXPCodec* codec = new FXPCodec(kPlugInUniqueID);
        uint64_t size = 0;
        auto image = codec->code(program.get(), size);
        codec->forget();
        for (int top = 0; top < kTopFolders; ++top)
            for (int sub = 0; sub < kSubFolders; ++sub)
            {
                const auto folder = root / ("Bank " + std::to_string(top)) / ("Set " + std::to_string(sub));
                std::filesystem::create_directories(folder);
                for (int file = 0; file < kFilesPerFolder; ++file)
                    std::ofstream(folder / ("Preset " + std::to_string(file) + ".fxp"), std::ios::binary)
                        .write(reinterpret_cast<const char*>(image.get()),
                               static_cast<std::streamsize>(size));
            }
        std::atexit([] { std::filesystem::remove_all(generatedLibrary()); });
        return root;
    }();
    return path;
}

std::unique_ptr<FolderScanThread> makeLibrary()
{
    auto library = std::make_unique<FolderScanThread>();
    CodecBase* codecs[] = {new FXPCodec(kPlugInUniqueID), new AUPresetCodec(), new FXBCodec(kPlugInUniqueID)};
    const bool makeDefault[] = {false, true, true};
    for (int i = 0; i < 3; ++i)
    {
        library->addCodec(codecs[i], makeDefault[i]);
        codecs[i]->forget();
    }
    const FileRef root{generatedLibrary().string()};
    library->addScanFolder(&root, "User Library", false, false);
    return library;
}

// Counts finished folders, so a stop can be asked for midway without guessing at times.
struct FolderCounter : Listener
{
    void listen(Broadcaster*, const char*, int32_t, int32_t, float, void*) override { ++folders; }
    std::atomic<int> folders{0};
};

void BM_ScanTenThousandPresets(benchmark::State& state)
{
    generatedLibrary();
    for (auto _ : state)
    {
        auto library = makeLibrary();
        library->run();
        while (library->isRunning())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        library->waitForTermination();
        if (library->getLeafCount() != kTopFolders * kSubFolders * kFilesPerFolder)
            state.SkipWithError("not every preset was listed");
    }
    state.SetItemsProcessed(state.iterations() * kTopFolders * kSubFolders * kFilesPerFolder);
}
BENCHMARK(BM_ScanTenThousandPresets)->Unit(benchmark::kMillisecond)->UseRealTime();

// From stop() until the worker has ended, asked for once half the folders are listed.
void BM_StopAScanMidway(benchmark::State& state)
{
    generatedLibrary();
    for (auto _ : state)
    {
        state.PauseTiming();
        auto library = makeLibrary();
        FolderCounter counter;
        library->addListener(&counter);
        library->run();
        while (counter.folders < kTopFolders * kSubFolders / 2)
            std::this_thread::yield();
        state.ResumeTiming();
        library->stop();
        library->waitForTermination();
        state.PauseTiming();
        library->removeListener(&counter);
        library.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StopAScanMidway)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(20);
} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithGoals(argc, argv,
                                  {
                                      {"BM_ScanTenThousandPresets", "time", 500.0, "ms"},
                                      {"BM_StopAScanMidway", "time", 50000.0, "us"},
                                  });
}
