#pragma once

#include "broadcaster.h"
#include "parametertype.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// One value cell under a shared type. Never without a type: a missing one is replaced by
// the process-wide default type. The value is the parameter's own, or a handler's cell it
// stands for (a handler keeps its values side by side and makes the parameter of a slot only
// when it is asked for one).
class Parameter : public Broadcaster
{
public:
    Parameter();
    explicit Parameter(ParameterType* type);
    // The parameter of a handler's slot: it reads and writes the cell, which keeps its value.
    Parameter(ParameterType* type, std::atomic<float>* cell);
    // A copy owns its value.
    Parameter(const Parameter& other);
    Parameter& operator=(const Parameter&) = delete;
    ~Parameter() override;

    virtual void setParameterType(ParameterType* type);
    virtual ParameterType* getParameterType() const { return parameterType; }
    virtual void setValueReal(float value) { cell->store(value, std::memory_order_relaxed); }
    virtual float getValueReal() const { return cell->load(std::memory_order_relaxed); }
    virtual void setIntegerValue(int32_t value) { integerValue = value; }
    virtual int32_t getIntegerValue() const { return integerValue; }
    virtual void setStringValue(std::string text);
    virtual std::string getStringValue() const { return stringValue ? *stringValue : std::string(); }

    // A null listener is ignored.
    void addListener(Listener* listener) override;

    // Whether the value is the parameter's own rather than a handler's cell.
    bool ownsValue() const { return cell == &valueReal; }

private:
    // Moves a slot's parameter along with the handler's cells.
    friend class ParameterHandler;

    ParameterType* parameterType;
    // Written by host automation and MIDI on the audio thread, read by the editor and files.
    std::atomic<float> valueReal;
    std::atomic<float>* cell = &valueReal;
    int32_t integerValue = 0;
    // Made when a text is first set: few parameters ever hold one.
    std::unique_ptr<std::string> stringValue;
};

// The dummy answered for an index that no handler holds, so callers never get a null parameter.
inline Parameter kInvalidParameterInstance{&kInvalidParameterTypeInstance};
inline Parameter* const kInvalidParameter = &kInvalidParameterInstance;
