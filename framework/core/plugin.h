#pragma once

#include "aeffectx.h"
#include "audioeffectx.h"
#include "bank.h"
#include "broadcaster.h"
#include "cfiletype.h"
#include "clipboard.h"
#include "fileselector.h"
#include "folderscanthread.h"
#include "handoverring.h"
#include "librarytarget.h"
#include "parameterhandler.h"
#include "parametertypeset.h"
#include "xmlparameterreader.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class PlugIn;

// The product makes its editor through this; null means the instrument has no editor.
AEffEditor* createEditor(PlugIn* plugIn);

// An entry of the parameter hand-over ring.
struct ParameterRingEntry
{
    int32_t index;
    float value;
};

// The framework's plug-in base: one object per instance, owning the bank, the internal and
// preference handlers, the preset library and the editor.
class PlugIn : public AudioEffectX, public XMLParameterReader, public Listener, public LibraryTarget
{
public:
    PlugIn(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
    ~PlugIn() override;

    // The host-facing operations.
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    VstInt32 processEvents(VstEvents* events) override;
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void getParameterName(VstInt32 index, char* text) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void setProgram(VstInt32 program) override;
    void setProgramName(char* name) override;
    // Within an edit of the editor's the updates it asks for make one, once the edit is done.
    bool updateDisplay() override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    VstInt32 getMidiProgramName(VstInt32 channel, MidiProgramName* record) override;
    VstInt32 getCurrentMidiProgram(VstInt32 channel, MidiProgramName* record) override;
    // The product keeps the categories.
    VstInt32 getMidiProgramCategory(VstInt32, MidiProgramCategory*) override { return -1; }
    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;
    VstInt32 beginLoadBank(VstPatchChunkInfo* info) override;
    VstInt32 beginLoadProgram(VstPatchChunkInfo* info) override;
    VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* pointer, float option) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(char* text) override;

    // The parameter-definition document.
    using XMLParameterReader::readXML;
    virtual void readXML();
    virtual ezxml* openXML(const std::string& name);
    virtual bool getPlugInPath(std::string& folder);

    virtual ParameterHandler* getCurrentProgram() const;
    // What library entries open into.
    ParameterHandler* getTargetProgram() override { return getCurrentProgram(); }
    AudioEffectX* getTargetEffect() override { return this; }
    virtual ParameterHandler* getProgramWithNumber(int32_t number) const;
    virtual void recallDefaultBank() {}

    // Program commands of the menus; the file ones arrive with the file commands, the part
    // ones are the product's.
    virtual void copyProgram(int32_t number);
    virtual void pasteProgram(int32_t number);
    virtual void recallProgram();
    virtual void initProgram(int32_t number);
    virtual void randomizeProgram(int32_t number);
    virtual void initPrograms(const std::vector<int32_t>& list);
    virtual void copyPart(int32_t) {}
    virtual void pastePart(int32_t) {}
    virtual void recallPart(int32_t) {}
    virtual void initPart(int32_t) {}
    virtual void randomizePart(int32_t) {}
    virtual void initGlobal();
    virtual bool executeSort(int32_t command, std::vector<int32_t> list);
    virtual bool setProgramCategoryName(int32_t, const char*) { return false; }
    // The product keeps categories; the base has none and leaves an empty text.
    virtual bool getProgramCategoryName(int32_t, char* text)
    {
        if (text)
            text[0] = 0;
        return false;
    }

    // File commands. Dialogs: 0 load one file, 1 save a file, 2 load several, 3 choose a
    // folder. The chooser runs beside the editor and is never waited for: `then` hears the
    // chosen paths (one at least) when it ends, from pollFileDialogs on the editor's idle, or
    // at once from a chooser that answers at once. Answers what `then` answered when it was
    // heard at once, false while the chooser is open, when none was chosen and when no
    // chooser could start (the editor then tells what to install). One dialog at a time.
    virtual void setInitialPath(const std::string& path) { initialPath = path; }
    const std::string& getInitialPath() const { return initialPath; }
    using FileDialogDone = std::function<bool(const std::vector<std::string>& files)>;
    virtual bool simpleFileDialog(int32_t command, const std::string& title,
                                  const std::vector<CFileType>& types, const std::string& folder,
                                  FileDialogDone then, const std::string& proposedName = {});
    // The folder a dialog's answer leaves the next one in: the chosen folder (command 3), else
    // the first file's folder.
    static std::string folderOfChoice(int32_t command, const std::vector<std::string>& files);
    // Applies the open dialog's answer once its chooser has ended; main thread.
    void pollFileDialogs();
    bool isFileDialogOpen() const { return fileDialog != nullptr; }
    // Closes an open chooser, its answer unheard.
    void closeFileDialog();
    // 257: preset codecs that decode, 258: bank codecs that decode.
    virtual void getFileTypes(int32_t flags, std::vector<CFileType>& types);
    virtual bool loadFileWithDialog(bool isPreset);
    // A VST file, an audio-unit preset, else whatever a library codec decodes.
    virtual bool loadFile(const std::string& path, bool isPreset, const std::vector<int32_t>* identifiers);
    virtual bool loadFiles(const std::string& folder, const std::string& extension,
                           const std::vector<std::string>& names, int32_t first);
    virtual bool saveFileWithDialog(bool isPreset);
    virtual bool saveFile(bool isPreset, const std::string& path);
    // A file operation the user asked for failed: the editor's alert and stderr say which file
    // and why, so nobody takes it for done.
    virtual void reportFileFailure(const std::string& title, const std::string& path, const std::string& cause);
    // One file per listed program in the chosen folder, named by category and name made
    // into one valid component, numbered when taken; the last listed program stays selected.
    virtual bool saveAllSoundsIntoFolderWithDialog(const std::vector<int32_t>& list, bool asAUPreset);
    bool saveAllSoundsIntoFolder(const std::string& folder, const std::vector<int32_t>& list,
                                 bool asAUPreset);
    // Where the next dialog opens: the last folder used, at first the user's library.
    std::string dialogFolder() const;
    // Rescans the library folder that holds `path`, so a file saved there shows at once.
    void showInLibrary(const std::string& path);
    // The library's "Selection Changed": the entry opens into the current program or the bank.
    void listen(Broadcaster* sender, const char* message, int32_t i1, int32_t i2, float f,
                void* data) override;

    // The edit commands of the program tables (tag 32012); lists hold program numbers.
    virtual bool isEditAvailable(int32_t part, int64_t tag, int32_t command);
    virtual bool canExecuteEdit(int32_t part, int64_t tag, const std::vector<int32_t>& list, int32_t command);
    // A paste leaves in `list` the programs it wrote, which the table selects.
    virtual void executeEdit(int32_t part, int64_t tag, std::vector<int32_t>& list, int32_t command);

    // Programs as clipboard items: a text item naming them under getCopyHeader, one
    // default-codec file per program. Modes: 1 plain paste, 2 the table's paste, 3 paste
    // exchanging places. A paste answers whether it wrote a program and leaves in `list`
    // every program it wrote; an item that does not decode changes nothing.
    virtual std::string getCopyHeader(int64_t tag);
    virtual std::string getCopyEntry(int64_t tag, int32_t number);
    // Writes a new temporary file; answers false (path empty) when none was made.
    static bool DataToTempFile(const std::string& name, const void* data, size_t length, std::string& path);
    virtual bool copyToClipboard(int32_t part, int64_t tag, const std::vector<int32_t>& list,
                                 Clipboard& board, int32_t mode);
    virtual bool pasteFromClipboard(int32_t part, int64_t tag, std::vector<int32_t>& list, Clipboard& board,
                                    int32_t mode);
    // The text and the zero-separated temporary file paths (ending in an extra zero) of a
    // drag the editor starts; files stays null unless every program gave a file.
    virtual bool GetNewDragStartInfo(int32_t part, int64_t tag, const int32_t* programs, int32_t count,
                                     std::unique_ptr<char[]>& files, std::unique_ptr<char[]>& text);
    virtual bool checkDrag(int32_t part, int64_t tag, const std::vector<int32_t>& list, Clipboard* drag,
                           const char* text, bool& sameInstance, int64_t& sourceTag, int32_t& mode);
    // Dragged files are decoded by their type, never created.
    virtual bool pasteFromDrag(int32_t part, int64_t tag, std::vector<int32_t>& list, Clipboard* drag,
                               int32_t mode);
    virtual bool pasteFromBuffer(int32_t part, int64_t tag, std::vector<int32_t>& list, const uint8_t* data,
                                 size_t length);
    virtual void AddDragPathInternal(const char* path, bool freeAll);
    virtual bool executeDrop(int32_t, int64_t, std::vector<int32_t>&, int32_t) { return false; }
    virtual bool setDropEntries(int32_t, int64_t, const std::vector<int32_t>&) { return false; }
    virtual void getDragEntries(int32_t, int64_t, std::vector<int32_t>&) {}
    // What the copy header names this instance by.
    uint32_t getClipboardIdentity() const { return clipboardIdentity; }
    // Puts each source program at its target and the targets' old contents where the
    // sources were, as one permutation; answers whether a program changed.
    virtual bool swapPrograms(const std::vector<int32_t>& sources, const std::vector<int32_t>& targets);

    virtual void updateCategories() {}
    virtual void SetCarbonMode(bool flag) { carbonMode = flag; }

    // Routing: which handler holds a plain index, and the editor's (part, tag) addresses.
    int64_t getParameterIndex(int64_t part, const std::string& name) override;
    ParameterType* getParameterType(int64_t index) override;
    virtual ParameterHandler* getParameterHandler(int32_t part, int64_t tag);
    virtual Parameter* getParameter(int32_t part, int64_t tag);
    virtual Bank* getBank() const { return bank.get(); }
    virtual int32_t getCurrentPart() const;
    virtual int32_t getChannelForPart(int32_t part) { return part; }
    virtual int64_t convertPartIndexToPlainIndex(int32_t part, int64_t tag)
    {
        (void)part;
        return tag;
    }
    virtual void convertPlainIndexToPartIndex(int32_t& part, int64_t& index, ParameterHandler*& handler);
    virtual float getMinValue(int64_t index);
    virtual float getMinValue(int32_t part, int64_t tag);
    virtual float getMaxValue(int64_t index);
    virtual float getMaxValue(int32_t part, int64_t tag);
    virtual float getStepCount(int64_t index);
    virtual float getDefaultValue(int32_t part, int64_t tag);
    virtual float getDefaultValue(int64_t index);
    virtual float getDefaultValueNormalized(int64_t index);
    virtual float convertNormalToRealValue(int64_t index, float normalized);
    virtual float convertRealToNormalValue(int64_t index, float real);
    virtual void setValueNormalizedFromGUI(int32_t part, int64_t tag, float normalized);
    virtual void setValueRealFromGUI(int32_t part, int64_t tag, float real);
    // A typed text as the value it names; false when it names none and nothing changed.
    virtual bool setValueAsStringFromGUI(int32_t, int64_t, const std::string&) { return false; }
    virtual void setValueReal(int32_t part, int64_t tag, float real);
    virtual float getValueNormalized(int32_t part, int64_t tag);
    virtual float getValueReal(int32_t part, int64_t tag);
    virtual void resetValue(int32_t part, int64_t tag);
    virtual void getParameterDisplayForValue(int64_t index, float normalized, char* text);
    virtual void getValueDisplayForRealValue(int64_t index, float real, char* text);
    virtual void setParameterDisplayForValue(int32_t part, int64_t tag, float value, const std::string& text);
    virtual void valueListChanged(int64_t tag);
    virtual int64_t getControllerNumber(int64_t) { return -1; }
    virtual void getControllerDisplay(int64_t, char*) {}
    virtual void updateEditor();
    // The editor's on-screen MIDI controls hear the event, as if it came from outside.
    virtual void sendMIDIEventToEditorControls(const VstMidiEvent& event);
    virtual void drawShape(float*, int32_t, int32_t, int64_t) {}

    // Host chunks and the state dictionary.
    virtual VstInt32 setProgramData(int32_t program, const uint8_t* values, size_t length, int32_t count);
    // One program block of a bank chunk, already checked to be whole, into its program.
    virtual void readBankProgram(int32_t number, ParameterHandler* program, const uint8_t* data, size_t length);
    struct BankProgramBlock
    {
        int32_t number;
        ParameterHandler* program;
        const uint8_t* data;
        size_t length;
    };
    // Every program block of a checked bank chunk, in bank order; each through readBankProgram.
    virtual void readBankPrograms(const std::vector<BankProgramBlock>& blocks);
    virtual int32_t getNumGlobalParameters() const;
    virtual FolderScanThread* getFolderScanThread() const { return folderScanThread.get(); }
    // The slot receives a new property-list dictionary, which then belongs to the caller. Its
    // data is the current program's chunk, or with wholeBank the bank chunk.
    int32_t SaveState(void* slot) { return SaveState(slot, false); }
    virtual int32_t SaveState(void* slot, bool wholeBank);
    // The dictionary stays the caller's.
    virtual int32_t RestoreState(void* dictionary);
    virtual void readPreferences();
    virtual void writePreferences();

    // The editor's hand-over rings: one writer, one reader each.
    virtual bool pushEventToEditorQueue(const VstMidiEvent& event) { return midiRing.push(event); }
    virtual bool popEventFromEditorQueue(VstMidiEvent& event) { return midiRing.pop(event); }
    virtual bool pushParameterToQueue(int32_t index, float value)
    {
        return parameterRing.push({index, value});
    }
    virtual bool popParameterFromQueue(int32_t& index, float& value);
    virtual void clearParameterQueue() { parameterRing.clear(); }

    ParameterHandler* getInternalHandler() const { return internalHandler.get(); }
    ParameterHandler* getPreferencesHandler() const { return preferencesHandler.get(); }
    static int64_t getInstanceCount() { return mInstanceCounter.load(); }

protected:
    // Owned; release() frees them in its own order, whatever the order here.
    std::unique_ptr<Bank> bank;
    std::unique_ptr<ParameterHandler> recallCopy;
    std::unique_ptr<ParameterHandler> preferencesHandler;
    ParameterTypeSet internalTypeSet;
    std::unique_ptr<ParameterHandler> internalHandler;
    std::vector<std::string> dragPaths;
    // Each thread's last chunk, valid until that thread asks for the next one: two host
    // threads reading at once never share one. A few threads at most; the longest unused is
    // taken over.
    struct ChunkBuffer
    {
        std::thread::id owner;
        uint64_t lastUse = 0;
        std::vector<uint8_t> bytes;
    };
    static constexpr size_t kMaxChunkBuffers = 8;
    std::vector<ChunkBuffer> chunkBuffers;
    uint64_t chunkUses = 0;
    // One state request at a time on the object, from whichever host thread; the audio
    // thread never takes it.
    mutable std::recursive_mutex stateLock;
    std::string initialPath;
    // Drops the dialog that ended, telling the user when its chooser failed.
    void endFileDialog();
    std::unique_ptr<FileSelectorSession> fileDialog;
    FileDialogDone fileDialogDone;
    Clipboard clipboard{false};
    std::unique_ptr<FolderScanThread> folderScanThread;
    // What the preferences held when this instance read them, so that writing them back
    // changes only what this instance changed: other instances may have saved since.
    struct LoadedPreferences
    {
        // Each preference parameter's normalized value once read, in index order.
        std::vector<float> values;
        bool readFolders = false;
        // The library folders, in their order, and those among them not there at reading
        // (an unmounted disk, a share not up), which the library does not show but keeps.
        std::vector<std::string> folders;
        std::vector<std::string> missingFolders;
    } loadedPreferences;
    HandoverRing<VstMidiEvent> midiRing;
    HandoverRing<ParameterRingEntry> parameterRing;
    // Save requests under way: their own suspend and resume must not silence what sounds.
    std::atomic<int32_t> quietResumes{0};
    bool resumeSilences() const { return quietResumes.load(std::memory_order_acquire) == 0; }
    bool carbonMode = false;

    static std::atomic<int64_t> mInstanceCounter;

    // The calling thread's chunk buffer; stateLock held.
    std::vector<uint8_t>& chunkBufferOfThisThread();

    // Numbers of the bank's programs from `list`, in order, each once.
    std::vector<int32_t> programsInBank(const std::vector<int32_t>& list) const;
    // After programs were written: the engine hears of the current one if it was among them.
    void finishPaste(const std::vector<int32_t>& written);

private:
    bool counted = false;
    // Random rather than the object's address: the header is readable by any application
    // and a later instance at the same address must not take an old copy for its own.
    uint32_t clipboardIdentity = 0;

    // Decodes the board's items into programs from the first target on; see pasteFromClipboard.
    bool pasteItems(int64_t tag, std::vector<int32_t>& list, Clipboard& board, int32_t mode,
                    bool firstLineOnly);
    bool decodeItem(Clipboard& board, int32_t index, ParameterHandler* program, bool firstLineOnly);
    std::string copiedProgramsText(int64_t tag, const std::vector<int32_t>& list);

    // While an edit of the editor's runs (main thread): the host hears once, at its end, that
    // values or names changed behind its back.
    class EditScope
    {
    public:
        EditScope(PlugIn& plugIn, bool rewrites) : plugIn(plugIn)
        {
            ++plugIn.editDepth;
            plugIn.editDisplayDue = plugIn.editDisplayDue || rewrites;
        }
        ~EditScope()
        {
            if (--plugIn.editDepth == 0 && std::exchange(plugIn.editDisplayDue, false))
                plugIn.updateDisplay();
        }
        EditScope(const EditScope&) = delete;
        EditScope& operator=(const EditScope&) = delete;

    private:
        PlugIn& plugIn;
    };
    int32_t editDepth = 0;
    bool editDisplayDue = false;
    // While a command saves many files: their failures are counted and the first one kept,
    // to be reported once at its end.
    int32_t heldFileReports = 0;
    int32_t heldFailures = 0;
    std::string firstHeldFailure;

    // The command a menu row names, on its target.
    void runMenuCommand(int32_t part, int64_t index, float row);
    // Answers whether the data held exactly one program.
    bool restoreParameterState(const std::vector<uint8_t>& data);
    void refreshProgramLists();

    void addLibraryRoots();
    void addCodecs();
    void release();
};
