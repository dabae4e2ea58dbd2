#pragma once

#include "ceditor.h"
#include "cviewcontainer.h"
#include "plugintestsupport.h"
#include "toolkitharness.h"
#include "xmlhelpers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

// Views without a tag are in no view map: the tests find them in the tree.
using VSTGUI::harness::findView;

// An instance of the test product's layout with four parts of 100 rows each at the start of the
// program (part p's row r is plain index 100 p + r), "Part Select" choosing the current part,
// and the layout document given inline.
struct GuiPlugIn : PlugIn
{
    static constexpr int64_t kRowsPerPart = 100;
    static constexpr int64_t kPartSelect = 2005;
    static constexpr int64_t kBipolarRow = 20;
    static constexpr int64_t kControlMode = 2013;

    GuiPlugIn() : PlugIn(recordingHost, 128, kTestProgramParameters) {}

    ezxml* openXML(const std::string& name) override
    {
        if (name != "morva_editor.xml" || layout.empty())
            return nullptr;
        return ezxml_parse_str(layout.data(), layout.size());
    }
    int32_t getCurrentPart() const override
    {
        // The value routing reads through the part, so it is not for a const caller.
        const float part = const_cast<GuiPlugIn*>(this)->getValueReal(0, kPartSelect);
        return std::isfinite(part) ? int32_t(std::clamp(std::lround(part), 0L, 3L)) : 0;
    }
    int64_t convertPartIndexToPlainIndex(int32_t part, int64_t tag) override
    {
        if (part == -1)
            part = getCurrentPart();
        if (tag >= 0 && tag < kRowsPerPart && part >= 0 && part < 4)
            return tag + part * kRowsPerPart;
        return tag;
    }
    void convertPlainIndexToPartIndex(int32_t& part, int64_t& index, ParameterHandler*& handler) override
    {
        PlugIn::convertPlainIndexToPartIndex(part, index, handler);
        if (index >= 0 && index < 4 * kRowsPerPart)
        {
            part = int32_t(index / kRowsPerPart);
            index %= kRowsPerPart;
        }
    }
    using PlugIn::getParameter;

    // What the editor's text views, drags and MIDI ask of the plug-in, one line per call.
    bool setValueAsStringFromGUI(int32_t part, int64_t tag, const std::string& text) override
    {
        guiCalls.push_back("string " + std::to_string(part) + " " + std::to_string(tag) + " " + text);
        float value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size())
            return false;
        setValueRealFromGUI(part, tag, value);
        return true;
    }
    void getParameterLabel(VstInt32 index, char* label) override
    {
        std::snprintf(label, 256, "%s",
                      index < 4 * kRowsPerPart && index % kRowsPerPart == kLabelledRow ? labelText.c_str()
                                                                                       : "");
    }
    void getControllerDisplay(int64_t index, char* text) override
    {
        std::snprintf(text, 32, "CC %d", int(index % kRowsPerPart));
    }
    int32_t getChannelForPart(int32_t part) override { return channelOffset + part; }
    bool checkDrag(int32_t part, int64_t tag, const std::vector<int32_t>& list, Clipboard* drag,
                   const char* text, bool& sameInstance, int64_t& sourceTag, int32_t& mode) override
    {
        guiCalls.push_back("checkDrag " + std::to_string(part) + " " + std::to_string(tag) + " mode " +
                           std::to_string(mode));
        if (acceptDrops)
            return PlugIn::checkDrag(part, tag, list, drag, text, sameInstance, sourceTag, mode);
        return false;
    }
    bool pasteFromDrag(int32_t part, int64_t tag, std::vector<int32_t>& list, Clipboard* drag,
                       int32_t mode) override
    {
        guiCalls.push_back("pasteFromDrag " + std::to_string(part) + " " + std::to_string(tag) + " mode " +
                           std::to_string(mode));
        return acceptDrops && PlugIn::pasteFromDrag(part, tag, list, drag, mode);
    }
    VstInt32 processEvents(VstEvents* events) override
    {
        for (VstInt32 i = 0; events && i < events->numEvents; ++i)
        {
            const auto* midi = reinterpret_cast<const VstMidiEvent*>(events->events[i]);
            char line[32];
            std::snprintf(line, sizeof line, "midi %02x %02x %02x", uint8_t(midi->midiData[0]),
                          uint8_t(midi->midiData[1]), uint8_t(midi->midiData[2]));
            guiCalls.push_back(line);
        }
        return 1;
    }

    static constexpr int64_t kLabelledRow = 10;
    std::string labelText = "%";
    int32_t channelOffset = 0;
    bool acceptDrops = true;
    std::vector<std::string> guiCalls;
    std::string layout;
};

class EditorTest : public PrivateHomeTest
{
protected:
    void SetUp() override
    {
        PrivateHomeTest::SetUp();
        testProduct.fullPrograms = true;
        hostCalls.clear();
        plugIn = std::make_unique<GuiPlugIn>();
        ParameterType* partSelect = plugIn->getParameterType(GuiPlugIn::kPartSelect);
        partSelect->setName("Part Select");
        partSelect->setMaxValue(3);
        partSelect->setStepCount(4);
        ParameterType* bipolar = plugIn->getParameterType(GuiPlugIn::kBipolarRow);
        bipolar->setMinValue(-12);
        bipolar->setMaxValue(12);
        bipolar->setStepCount(25);
    }
    void TearDown() override
    {
        plugIn.reset();
        PrivateHomeTest::TearDown();
    }

    // An editor of the plug-in reading `layout`; the plug-in owns it.
    template <class Editor = CEditor> Editor* makeEditor(const std::string& layout)
    {
        plugIn->layout = layout;
        auto* editor = new Editor(plugIn.get());
        AEffEditor* previous = plugIn->getEditor();
        plugIn->setEditor(editor);
        delete previous;
        return editor;
    }

    // The views of the last open under one key.
    std::vector<VSTGUI::CView*> viewsAt(CEditor* editor, int64_t key)
    {
        std::vector<VSTGUI::CView*> views;
        auto [first, last] = editor->getViewMap().equal_range(key);
        for (auto entry = first; entry != last; ++entry)
            views.push_back(entry->second);
        return views;
    }
    template <class View> View* onlyView(CEditor* editor, int64_t key)
    {
        auto views = viewsAt(editor, key);
        EXPECT_EQ(views.size(), 1u) << "views under " << key;
        return views.empty() ? nullptr : dynamic_cast<View*>(views.front());
    }

    // Host calls of one kind, in order, as "opcode index".
    std::vector<std::string> hostEdits()
    {
        std::vector<std::string> edits;
        for (const HostCall& call : hostCalls)
        {
            if (call.opcode == audioMasterBeginEdit)
                edits.push_back("begin " + std::to_string(call.index));
            else if (call.opcode == audioMasterEndEdit)
                edits.push_back("end " + std::to_string(call.index));
            else if (call.opcode == audioMasterAutomate)
                edits.push_back("automate " + std::to_string(call.index));
        }
        return edits;
    }

    VSTGUI::harness::MemoryResources resources;
    std::unique_ptr<GuiPlugIn> plugIn;
};
