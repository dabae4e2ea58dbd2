// The file commands of the menus and tables, and the library browser's open event.

#include "aeffeditor.h"
#include "aupresetfiles.h"
#include "cfile.h"
#include "cfoldernode.h"
#include "cnode.h"
#include "editornotices.h"
#include "filecontents.h"
#include "filenames.h"
#include "fileselector.h"
#include "filetree.h"
#include "internalparameters.h"
#include "libraryselection.h"
#include "plugin.h"
#include "pluginidentity.h"
#include "vstpresetfiles.h"
#include "xdgfolders.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

namespace
{
// The type the audio-unit preset loader takes besides the codecs' types.
CFileType audioUnitSetting()
{
    return CFileType("AudioUnit Setting", "aupreset", "");
}

// A category text of the product is at most this long.
constexpr size_t kCategoryBytes = 64;

std::string systemCause(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

// Why a file was not written; what stands at the path says more than the error of the write.
std::string writeFailureCause(const std::string& path, int error)
{
    std::error_code ignored;
    const std::filesystem::file_status status = std::filesystem::status(path, ignored);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
        !std::filesystem::is_directory(status))
        return "it is not a regular file";
    return error ? systemCause(error) : std::string("the file could not be written");
}

// Why a file that no loader took did not load.
std::string loadFailureCause(const std::string& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return systemCause(ENOENT);
    if (error)
        return error.message();
    if (std::filesystem::is_directory(status))
        return systemCause(EISDIR);
    if (!std::filesystem::is_regular_file(status))
        return "it is not a regular file";
    std::vector<uint8_t> bytes;
    errno = 0;
    if (!readFileContents(path, bytes))
        return errno ? systemCause(errno) : "it could not be read";
    return "it holds no program or bank this instrument can read";
}

std::string operationTitle(bool save, bool isPreset)
{
    return std::string(save ? "Save " : "Load ") + (isPreset ? "Program" : "Bank") + " failed";
}
} // namespace

void PlugIn::reportFileFailure(const std::string& title, const std::string& path, const std::string& cause)
{
    const std::string message = "\"" + path + "\": " + cause;
    std::fprintf(stderr, "%s: %s: %s\n", kPlugInName, title.c_str(), message.c_str());
    if (heldFileReports > 0)
    {
        if (heldFailures++ == 0)
            firstHeldFailure = message;
        return;
    }
    if (auto* notices = dynamic_cast<EditorNotices*>(editor))
        notices->showAlert(title, message);
}

bool PlugIn::simpleFileDialog(int32_t command, const std::string& title, const std::vector<CFileType>& types,
                              const std::string& folder, FileDialogDone then, const std::string& proposedName)
{
    if (types.empty() || fileDialog)
        return false;
    FileSelectorRequest request;
    request.style = command == 1   ? FileSelectorRequest::kSave
                    : command == 3 ? FileSelectorRequest::kFolder
                                   : FileSelectorRequest::kLoad;
    request.multiple = command == 2;
    request.title = title;
    request.initialFolder = folder;
    request.proposedName = proposedName;
    for (const CFileType& type : types)
    {
        request.extensions.push_back(type.extension);
        request.typeNames.push_back(type.name);
    }
    std::unique_ptr<FileSelectorSession> session = getFileSelector()->start(request);
    if (!session)
    {
        if (auto* notices = dynamic_cast<EditorNotices*>(editor))
            notices->showAlert(kNoFileSelectorTitle, kNoFileSelectorMessage);
        return false;
    }
    fileDialog = std::move(session);
    fileDialogDone = [command, then = std::move(then)](const std::vector<std::string>& chosen)
    {
        std::vector<std::string> files;
        for (const std::string& path : chosen)
            if (!path.empty())
                files.push_back(path);
        if (command != 2 && files.size() > 1)
            files.resize(1);
        return !files.empty() && then(files);
    };
    std::vector<std::string> files;
    if (!fileDialog->poll(files))
        return false;
    endFileDialog();
    return std::exchange(fileDialogDone, nullptr)(files);
}

void PlugIn::endFileDialog()
{
    const std::string failure = fileDialog->failure();
    fileDialog.reset();
    if (failure.empty())
        return;
    std::fprintf(stderr, "%s: %s: %s\n", kPlugInName, kFileSelectorFailedTitle, failure.c_str());
    if (auto* notices = dynamic_cast<EditorNotices*>(editor))
        notices->showAlert(kFileSelectorFailedTitle, failure);
}

void PlugIn::pollFileDialogs()
{
    std::vector<std::string> files;
    if (!fileDialog || !fileDialog->poll(files))
        return;
    endFileDialog();
    // The answer may start the next dialog.
    if (FileDialogDone done = std::exchange(fileDialogDone, nullptr))
        done(files);
}

void PlugIn::closeFileDialog()
{
    fileDialog.reset();
    fileDialogDone = nullptr;
}

std::string PlugIn::folderOfChoice(int32_t command, const std::vector<std::string>& files)
{
    if (files.empty())
        return {};
    if (command == 3)
        return files.front();
    // A backslash is a name character here, not a separator.
    const size_t slash = files.front().rfind('/');
    return slash == std::string::npos ? std::string() : files.front().substr(0, slash);
}

void PlugIn::getFileTypes(int32_t flags, std::vector<CFileType>& types)
{
    if (folderScanThread)
        folderScanThread->getAllFileTypes(flags, types);
}

bool PlugIn::loadFileWithDialog(bool isPreset)
{
    constexpr int32_t kPresets = CodecManager::kDecodable | CodecManager::kPresetCodecs;
    constexpr int32_t kBanks = CodecManager::kDecodable | CodecManager::kBankCodecs;
    std::vector<CFileType> types;
    getFileTypes(isPreset ? kPresets : kBanks, types);
    getFileTypes(isPreset ? kBanks : kPresets, types);
    types.push_back(audioUnitSetting());
    const std::string title = std::string("Load ") + kPlugInName + (isPreset ? " Program" : " Bank");
    // The program the command was for, should the user change programs meanwhile.
    const VstInt32 target = curProgram;
    return simpleFileDialog(0, title, types, dialogFolder(),
                            [this, isPreset, target](const std::vector<std::string>& files)
                            {
                                initialPath = folderOfChoice(0, files);
                                const VstInt32 shown = curProgram;
                                if (isPreset && shown != target)
                                    setProgram(target);
                                const bool loaded = loadFile(files.front(), isPreset, nullptr);
                                if (isPreset && shown != target)
                                    setProgram(shown);
                                valueListChanged(kInternalProgramList);
                                return loaded;
                            });
}

std::string PlugIn::dialogFolder() const
{
    if (!initialPath.empty())
        return initialPath;
    return getUserDataHome() + "/" + kPlugInVendor + "/" + kPlugInName + "/Presets";
}

void PlugIn::showInLibrary(const std::string& path)
{
    if (!folderScanThread)
        return;
    const std::string folder = folderOfChoice(1, {path});
    CFolderNode* node = nullptr;
    {
        const std::lock_guard<std::recursive_mutex> lock(folderScanThread->getTreeMutex());
        // A library's own folder, or one below it.
        for (int64_t i = 0; i < folderScanThread->getChildCount() && !node; ++i)
            if (auto* root = dynamic_cast<CFolderNode*>(folderScanThread->getChild(i));
                root && root->getFullPath() == folder)
                node = root;
        if (!node)
            node = dynamic_cast<CFolderNode*>(folderScanThread->findDescendantByName(folder));
    }
    if (!node)
        return;
    folderScanThread->setStartFolder(node);
    folderScanThread->run();
}

bool PlugIn::loadFile(const std::string& path, bool isPreset, const std::vector<int32_t>* identifiers)
{
    if (loadVSTFile(this, path, isPreset, identifiers) || loadAUFile(this, path, isPreset, identifiers))
        return true;
    FileRef reference;
    if (folderScanThread && MakeFileRef(path, reference) == 0)
    {
        CFile file(&reference);
        if (file.exists() && !file.isFolder() && folderScanThread->decode(this, &reference, file.getName(true)) != 0)
            return true;
    }
    reportFileFailure(operationTitle(false, isPreset), path, loadFailureCause(path));
    return false;
}

bool PlugIn::loadFiles(const std::string& folder, const std::string& extension,
                       const std::vector<std::string>& names, int32_t first)
{
    const VstInt32 remembered = curProgram;
    bool any = false;
    for (size_t i = 0; i < names.size() && first >= 0 && first + static_cast<int64_t>(i) < numPrograms; ++i)
    {
        setProgram(first + static_cast<VstInt32>(i));
        any = loadFile(folder + names[i] + extension, true, nullptr) || any;
    }
    setProgram(remembered);
    return any;
}

bool PlugIn::saveFileWithDialog(bool isPreset)
{
    const std::vector<CFileType> types{isPreset ? CFileType("Program", "fxp", "")
                                                : CFileType("Bank", "fxb", "")};
    const std::string title = std::string("Save ") + kPlugInName + (isPreset ? " Program" : " Bank");
    std::string proposed;
    if (ParameterHandler* program = getCurrentProgram(); program && isPreset)
        proposed = createValidFileName(program->getName());
    if (!proposed.empty())
        proposed += ".fxp";
    return simpleFileDialog(
        1, title, types, dialogFolder(),
        [this, isPreset](const std::vector<std::string>& files)
        {
            if (files.size() != 1)
                return false;
            std::string path = files.front();
            appendExtensionIfNeeded(path, isPreset ? "fxp" : "fxb");
            // The next dialog opens in the folder, not at the file.
            setInitialPath(folderOfChoice(1, {path}));
            const bool saved = saveFile(isPreset, path);
            if (saved)
                showInLibrary(path);
            return saved;
        },
        proposed);
}

bool PlugIn::saveFile(bool isPreset, const std::string& path)
{
    errno = 0;
    if (saveVSTFile(this, isPreset, path))
        return true;
    reportFileFailure(operationTitle(true, isPreset), path, writeFailureCause(path, errno));
    return false;
}

bool PlugIn::saveAllSoundsIntoFolderWithDialog(const std::vector<int32_t>& list, bool asAUPreset)
{
    const std::vector<CFileType> types{CFileType("Program", "fxp", "")};
    return simpleFileDialog(3, "Select Folder to save Programs", types, dialogFolder(),
                            [this, list, asAUPreset](const std::vector<std::string>& folders)
                            {
                                if (folders.size() != 1)
                                    return false;
                                initialPath = folderOfChoice(3, folders);
                                return saveAllSoundsIntoFolder(folders.front(), list, asAUPreset);
                            });
}

bool PlugIn::saveAllSoundsIntoFolder(const std::string& chosen, const std::vector<int32_t>& list,
                                     bool asAUPreset)
{
    const std::string folder = normalizeAbsolutePath(chosen);
    if (folder.empty())
        return false;
    const std::string extension = asAUPreset ? ".aupreset" : ".fxp";
    bool any = false;
    // A full disk fails every file after the first: one report says so, at the end.
    ++heldFileReports;
    heldFailures = 0;
    int32_t attempted = 0;
    for (int32_t number : programsInBank(list))
    {
        setProgram(number);
        char category[kCategoryBytes + 1] = {};
        std::string name;
        if (getProgramCategoryName(number, category) && category[0])
            name = std::string(category, strnlen(category, kCategoryBytes)) + " - ";
        if (ParameterHandler* program = getProgramWithNumber(number))
            name += program->getName();
        // Category and name are the user's texts: one valid component, never a path.
        std::string valid = createValidFileName(name);
        if (valid.empty())
            valid = "Untitled";
        const std::string file = CFile::createUniqueName(folder, valid + extension);
        const std::string path = joinPath(folder, file);
        if (!isValidFileName(file) || !isSameOrInside(path, folder) || path == folder)
            continue;
        ++attempted;
        errno = 0;
        const bool written = asAUPreset ? saveAUFile(this, path, true) : saveFile(true, path);
        if (!written && asAUPreset)
            reportFileFailure(operationTitle(true, true), path, writeFailureCause(path, errno));
        any = written || any;
    }
    --heldFileReports;
    if (heldFailures > 0 && heldFileReports == 0)
        if (auto* notices = dynamic_cast<EditorNotices*>(editor))
            notices->showAlert(std::to_string(heldFailures) + " of " + std::to_string(attempted) +
                                          " programs were not saved",
                                      firstHeldFailure);
    return any;
}

void PlugIn::listen(Broadcaster*, const char* message, int32_t, int32_t, float, void* data)
{
    if (message != kLibrarySelectionChanged || !data || !folderScanThread)
        return;
    const auto* selection = static_cast<const LibrarySelection*>(data);
    // A bank opened from the browser keeps the program the user is on.
    const VstInt32 remembered = curProgram;
    bool loaded = false;
    std::string path;
    {
        const std::lock_guard<std::recursive_mutex> lock(folderScanThread->getTreeMutex());
        CNode* node = selection->getLibraryNode();
        if (!node)
            return;
        loaded = folderScanThread->decode(this, node);
        if (!loaded)
            if (auto* file = dynamic_cast<CFile*>(node))
                path = file->getFullPath();
    }
    if (!loaded && (path.empty() || !loadFile(path, true, nullptr)))
        return;
    valueListChanged(kInternalProgramName);
    valueListChanged(kInternalProgramList);
    setProgram(remembered);
}
