#include "plugin.h"

#include <filesystem>

#include "aeffeditor.h"
#include "editornotices.h"
#include "aupresetcodec.h"
#include "filetree.h"
#include "fxbcodec.h"
#include "fxpcodec.h"
#include "internalparameters.h"
#include "modulepath.h"
#include "pluginidentity.h"
#include "programfactory.h"
#include "stringutilities.h"
#include "xdgfolders.h"
#include "xmlhelpers.h"

#include <cstring>
#include <filesystem>
#include <memory>

std::atomic<int64_t> PlugIn::mInstanceCounter{0};

namespace
{
void copyText(char* destination, const char* text, size_t size)
{
    std::strncpy(destination, text, size - 1);
    destination[size - 1] = 0;
}
} // namespace

PlugIn::PlugIn(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : AudioEffectX(audioMaster, numPrograms, numParams)
{
    // Without a host the object stays inert: only destruction may be asked of it.
    if (!audioMaster)
        return;

    resumeSilences = true;
    carbonMode = false;
    ++mInstanceCounter;
    counted = true;

    try
    {
        setUniqueID(kPlugInUniqueID);
        setNumInputs(0);
        setNumOutputs(kPlugInNumOutputs);
        cEffect.version = kPlugInVersion;
        isSynth(true);

        readXML();

        internalTypeSet.addParameterTypes(kInternalParameter, kNumInternalParameters);
        internalHandler =
            std::make_unique<ParameterHandler>(&internalTypeSet, 0, kInternalParameterOffset, "", "");
        internalHandler->setMaxValue(kInternalCategoryList, 0.0f);
        internalHandler->setMaxValue(kInternalProgram, static_cast<float>(numPrograms));
        internalHandler->setMaxValue(kInternalProgramList, static_cast<float>(numPrograms));

        preferencesHandler.reset(createPreferences());
        bank.reset(createBank(numPrograms, kPlugInNumParts));
        folderScanThread = std::make_unique<FolderScanThread>();
        addLibraryRoots();
        readPreferences();
        addCodecs();
        setEditor(createEditor(this));
    }
    catch (...)
    {
        // The destructor does not run for a half-built object.
        release();
        throw;
    }
}

PlugIn::~PlugIn()
{
    release();
}

void PlugIn::release()
{
    if (editor)
    {
        AEffEditor* old = editor;
        setEditor(nullptr);
        delete old;
    }
    // Its own destructor stops the scan and waits, before the tree and codecs go.
    folderScanThread.reset();
    bank.reset();
    recallCopy.reset();
    preferencesHandler.reset();
    internalHandler.reset();
    dragPaths.clear();
    if (counted)
        --mInstanceCounter;
    counted = false;
}

// The user library lives in the user's data folder; the machine-wide one is an installer's
// to make, so a folder that is not there is simply not a root.
void PlugIn::addLibraryRoots()
{
    const std::string presets = std::string("/") + kPlugInVendor + "/" + kPlugInName + "/Presets";

    FileRef folder;
    std::string user = getUserDataHome();
    if (!user.empty() && makeFolderPath(user + presets) && MakeFileRef(user + presets, folder) == 0)
        folderScanThread->addScanFolder(&folder, "User Library", false, false);

    // Only looked for: loading a plug-in, even as root, makes no folder outside the user's own.
    std::string local = getSystemDataHome();
    std::error_code failed;
    if (!local.empty() && std::filesystem::is_directory(local + presets, failed) &&
        MakeFileRef(local + presets, folder) == 0)
        folderScanThread->addScanFolder(&folder, "Local Library", false, false);
}

void PlugIn::addCodecs()
{
    CodecBase* codecs[] = {new FXPCodec(kPlugInUniqueID), new AUPresetCodec(), new FXBCodec(kPlugInUniqueID)};
    const bool makeDefault[] = {false, true, true};
    for (size_t i = 0; i < 3; ++i)
    {
        folderScanThread->addCodec(codecs[i], makeDefault[i]);
        codecs[i]->forget();
    }
}

void PlugIn::processReplacing(float**, float** outputs, VstInt32 sampleFrames)
{
    if (!outputs || sampleFrames <= 0)
        return;
    for (VstInt32 channel = 0; channel < cEffect.numOutputs; ++channel)
    {
        if (outputs[channel])
            std::memset(outputs[channel], 0, sizeof(float) * static_cast<size_t>(sampleFrames));
    }
}

VstInt32 PlugIn::processEvents(VstEvents*)
{
    return (cEffect.flags & effFlagsIsSynth) ? 256 : 0;
}

bool PlugIn::getEffectName(char* name)
{
    if (!name)
        return false;
    copyText(name, kPlugInName, kVstMaxEffectNameLen);
    return true;
}

bool PlugIn::getVendorString(char* text)
{
    if (!text)
        return false;
    copyText(text, kPlugInVendor, kVstMaxVendorStrLen);
    return true;
}

bool PlugIn::getProductString(char* text)
{
    if (!text)
        return false;
    copyText(text, kPlugInName, kVstMaxProductStrLen);
    return true;
}

VstInt32 PlugIn::getVendorVersion()
{
    return kPlugInVersion;
}

VstInt32 PlugIn::canDo(char* text)
{
    if (!text)
        return -1;
    if (stringCaseCompare(text, "receiveVstMidiEvent") == 0)
        return (cEffect.flags & effFlagsIsSynth) ? 1 : -1;
    for (const char* always : {"midiProgramNames", "receiveVstEvents", "receiveVstTimeInfo"})
    {
        if (stringCaseCompare(text, always) == 0)
            return 1;
    }
    return -1;
}

void PlugIn::readXML()
{
    // Freed also when reading throws.
    std::unique_ptr<ezxml, void (*)(ezxml_t)> document(openXML(kPlugInParameterDocument), XMLFree);
    if (document)
        XMLParameterReader::readXML(document.get(), "");
}

// A compiled-in document, else the "tmp" folder inside the plug-in's own folder; with
// that folder unknown, no file at all, never one in a shared folder such as /tmp.
ezxml* PlugIn::openXML(const std::string& name)
{
    std::string folder;
    if (!getPlugInPath(folder))
        folder.clear();
    return XMLOpenDoc(folder.c_str(), name.c_str());
}

// Linux hosts give no reliable folder for a plug-in, so the module finds its own.
bool PlugIn::getPlugInPath(std::string& folder)
{
    folder = getModuleFolder();
    return !folder.empty();
}

void PlugIn::valueListChanged(int64_t tag)
{
    if (auto* notices = dynamic_cast<EditorNotices*>(editor))
        notices->valueListChanged(tag);
}

void PlugIn::sendMIDIEventToEditorControls(const VstMidiEvent& event)
{
    if (auto* notices = dynamic_cast<EditorNotices*>(editor))
    {
        VstMidiEvent copy = event;
        notices->sendMIDIEventToControls(&copy);
    }
}

void PlugIn::updateEditor()
{
    if (auto* notices = dynamic_cast<EditorNotices*>(editor))
        notices->updateControls();
}
