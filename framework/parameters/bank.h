#pragma once

#include "newparametergraph.h"
#include "programfactory.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// The programs of one instance by number, the program selected for each part, and the
// global block. Programs are made once and never added or removed; loading replaces values.
class Bank : public NewParameterGraph
{
public:
    // Programs and the global block from the product's factories. Inline, so that only a
    // program which makes a bank needs the product's entry, not every one that links this class.
    Bank(int32_t count, int32_t numParts) : Bank(count, numParts, getProgramFactory()) {}
    Bank(int32_t count, int32_t numParts, const ProgramFactory& factory);
    Bank(const Bank&) = delete;
    Bank& operator=(const Bank&) = delete;
    ~Bank() override;

    // A part or a program number the bank does not have is ignored.
    virtual void setProgram(int32_t part, int32_t number);
    virtual int32_t getProgram(int32_t part) const;
    virtual ParameterHandler* getPartProgram(int32_t part) const;
    virtual ParameterHandler* getProgramWithNumber(int32_t number) const;
    virtual int32_t getNumPrograms() const { return static_cast<int32_t>(programs.size()); }
    virtual int32_t getNumParts() const { return numParts; }
    virtual ParameterHandler* getGlobal() const { return global.get(); }

    ParameterHandler* getParameterHandler(int32_t part, int64_t index) override;
    int64_t getParameterIndex(int32_t part, const std::string& name) const override;

    // The same operations as a single handler's, for the handler that holds the index in
    // the given part's view.
    using NewParameterGraph::getParameter;
    virtual Parameter* getParameter(int32_t part, int64_t index);
    using NewParameterGraph::setValueReal;
    virtual void setValueReal(int32_t part, int64_t index, float value);
    using NewParameterGraph::getValueReal;
    virtual float getValueReal(int32_t part, int64_t index);
    using NewParameterGraph::setValueNormalized;
    virtual void setValueNormalized(int32_t part, int64_t index, float value);
    using NewParameterGraph::getValueNormalized;
    virtual float getValueNormalized(int32_t part, int64_t index);
    using NewParameterGraph::getMinValue;
    virtual float getMinValue(int32_t part, int64_t index);
    using NewParameterGraph::getMaxValue;
    virtual float getMaxValue(int32_t part, int64_t index);
    using NewParameterGraph::getStepCount;
    virtual float getStepCount(int32_t part, int64_t index);
    using NewParameterGraph::getDefaultValue;
    virtual float getDefaultValue(int32_t part, int64_t index);
    virtual float getDefaultValueNormalized(int32_t part, int64_t index);
    using NewParameterGraph::convertNormalToRealValue;
    virtual float convertNormalToRealValue(int32_t part, int64_t index, float value);
    using NewParameterGraph::convertRealToNormalValue;
    virtual float convertRealToNormalValue(int32_t part, int64_t index, float value);
    using NewParameterGraph::getValueDisplay;
    virtual std::string getValueDisplay(int32_t part, int64_t index);
    using NewParameterGraph::getValueDisplayForValue;
    virtual std::string getValueDisplayForValue(int32_t part, int64_t index, float value);
    using NewParameterGraph::setValueDisplayForValue;
    virtual float setValueDisplayForValue(int32_t part, int64_t index, float value, const std::string& text);
    using NewParameterGraph::getParameterName;
    virtual std::string getParameterName(int32_t part, int64_t index);
    using NewParameterGraph::getParameterTinyName;
    virtual std::string getParameterTinyName(int32_t part, int64_t index);
    using NewParameterGraph::getParameterLabel;
    virtual std::string getParameterLabel(int32_t part, int64_t index);

protected:
    // A part outside the bank's slots reads slot 0, so no caller can index past them.
    size_t partSlot(int32_t part) const;

    std::vector<std::unique_ptr<ParameterHandler>> programs;
    int32_t numParts = 0;
    // A MIDI program change selects on the audio thread while the editor reads.
    std::unique_ptr<std::atomic<ParameterHandler*>[]> partPrograms;
    std::unique_ptr<std::atomic<uint64_t>[]> partProgramNumbers;
    std::unique_ptr<ParameterHandler> global;
};
