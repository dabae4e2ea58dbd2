#pragma once

#include "ceditor.h"
#include "plugintestsupport.h"
#include "toolkitharness.h"
#include "xmlhelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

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
    template <class Editor = CEditor>
    Editor* makeEditor(const std::string& layout)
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
    template <class View>
    View* onlyView(CEditor* editor, int64_t key)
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
