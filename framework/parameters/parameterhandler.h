#pragma once

#include "broadcaster.h"
#include "parameter.h"
#include "parametertypeset.h"

#include <cstdint>
#include <string>
#include <vector>

// A block of parameter values over a type set, placed in the plain index space by its
// index offset. Every index argument is a plain index (type index + offset).
class ParameterHandler : public Listener, public Broadcaster
{
public:
    ParameterHandler() = default;
    ParameterHandler(ParameterTypeSet* set, int32_t part, uint64_t indexOffset, const std::string& text1,
                     const std::string& text2);
    ParameterHandler(const ParameterHandler&) = delete;
    ParameterHandler& operator=(const ParameterHandler&) = delete;
    ~ParameterHandler() override;

    void listen(Broadcaster* sender, const char* message, int32_t i1, int32_t i2, float f, void* p) override;
    virtual ParameterHandler* getParameterHandler(int32_t part, int64_t index);
    virtual void clear();
    virtual size_t getNumParameters() const { return parameters.size(); }
    virtual void addParameter(Parameter* parameter);
    virtual void addParameter(ParameterType* type);
    virtual void addParameters(ParameterTypeSet* set, int32_t part, uint64_t indexOffset, const std::string& text1,
                               const std::string& text2);
    virtual ParameterTypeSet* getParameterTypeSet() const { return parameterTypeSet; }
    virtual void setName(const std::string& text) { name = text; }
    virtual std::string getName() const { return name; }

    virtual void setMinValue(int64_t index, float value) { getParameter(index)->getParameterType()->setMinValue(value); }
    virtual float getMinValue(int64_t index) { return getParameter(index)->getParameterType()->getMinValue(); }
    virtual void setMaxValue(int64_t index, float value) { getParameter(index)->getParameterType()->setMaxValue(value); }
    virtual float getMaxValue(int64_t index) { return getParameter(index)->getParameterType()->getMaxValue(); }
    virtual void setStepCount(int64_t index, float value) { getParameter(index)->getParameterType()->setStepCount(value); }
    virtual float getStepCount(int64_t index) { return getParameter(index)->getParameterType()->getStepCount(); }
    virtual void setDefaultValue(int64_t index, float value)
    {
        getParameter(index)->getParameterType()->setDefaultValue(value);
    }
    virtual float getDefaultValue(int64_t index) { return getParameter(index)->getParameterType()->getDefaultValue(); }
    virtual std::string getParameterName(int64_t index) { return getParameter(index)->getParameterType()->getName(); }

    virtual Parameter* getParameter(int64_t index);
    virtual int64_t getParameterIndex(int32_t part, const std::string& name);
    virtual uint64_t getIndexOffset() const { return indexOffset; }
    virtual void setIndexOffset(uint64_t offset) { indexOffset = offset; }
    virtual bool isIndexInsideRange(int64_t index) const;
    virtual int32_t getPart() const { return part; }
    virtual void setPart(int32_t value) { part = value; }

protected:
    ParameterTypeSet* parameterTypeSet = nullptr;
    std::string name;
    std::vector<Parameter*> parameters;
    int32_t part = -1;
    uint64_t indexOffset = 0;
    std::string text1;
    std::string text2;
};
