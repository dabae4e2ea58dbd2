#pragma once

#include "refcountobject.h"
#include "staticparametertype.h"

#include <atomic>
#include <cstdint>
#include <string>

class DisplayConverter;
struct ezxml;

// The answer of every failed lookup of an index by name.
inline constexpr int64_t kParameterInvalidIndex = 0x7FFFFFFF;

// A value type of 2 marks a parameter that holds text.
inline constexpr uint64_t kParameterTypeString = 2;

// A minimum or maximum at these bounds means the parameter has no range.
inline constexpr float kParameterNoRangeMin = -1e10f;
inline constexpr float kParameterNoRangeMax = 1e10f;

// Describes one parameter; shared by reference count by every handler holding a value for it.
class ParameterType : public RefCountObject
{
public:
    // Counts the changes of any type's default or value type in the process, so that what
    // was taken of them (a set's layout) can tell whether it still holds.
    static uint64_t getChangeCount() { return changeCount.load(std::memory_order_acquire); }
    // The same for the names and parts by which handlers look their parameters up.
    static uint64_t getNameChangeCount() { return nameChangeCount.load(std::memory_order_acquire); }

    enum Flags : uint32_t
    {
        kCanAutomate = 1u << 0,
        kReadOnly = 1u << 1,
    };

    ParameterType() = default;
    ParameterType(int64_t part, int64_t index, const std::string& name, const std::string& label, uint64_t type,
                  float defaultValue, float minValue, float maxValue);
    ParameterType(const ParameterType& other);
    explicit ParameterType(const StaticParameterType& row);
    ParameterType& operator=(const ParameterType&) = delete;
    ~ParameterType() override;

    virtual void setMinValue(float value) { minValue = value; }
    virtual float getMinValue() const { return minValue; }
    virtual void setMaxValue(float value) { maxValue = value; }
    virtual float getMaxValue() const { return maxValue; }
    virtual void setRandomizeChance(uint8_t chance) { randomizeChance = chance; }
    virtual uint8_t getRandomizeChance() const { return randomizeChance; }
    virtual void setStepCount(float count) { stepCount = count; }
    virtual float getStepCount() const { return stepCount; }
    virtual void setDefaultValue(float value)
    {
        defaultValue = value;
        changed();
    }
    virtual float getDefaultValue() const { return defaultValue; }
    virtual void setIndex(int64_t value) { index = value; }
    virtual int64_t getIndex() const { return index; }
    virtual void setPart(int64_t value)
    {
        part = value;
        namesChanged();
    }
    virtual int64_t getPart() const { return part; }
    virtual void setName(std::string text)
    {
        name = std::move(text);
        namesChanged();
    }
    virtual std::string getName() const { return name; }
    virtual void setShortName(std::string text) { shortName = std::move(text); }
    virtual std::string getShortName() const { return shortName; }
    virtual void setTinyName(std::string text) { tinyName = std::move(text); }
    virtual std::string getTinyName() const { return tinyName; }
    virtual void setLabel(std::string text) { label = std::move(text); }
    virtual std::string getLabel() const { return label; }
    virtual void setType(uint64_t value)
    {
        type = value;
        changed();
    }
    virtual uint64_t getType() const { return type; }
    virtual void setControllerNumber(int64_t number) { controllerNumber = number; }
    virtual int64_t getControllerNumber() const { return controllerNumber; }
    virtual void setDisplayConverter(DisplayConverter* converter);
    virtual DisplayConverter* getDisplayConverter() const { return displayConverter; }
    virtual uint32_t getConverterIndex() const { return converterIndex; }
    virtual uint32_t getFlags() const { return flags; }
    virtual void setFlags(uint32_t value) { flags = value; }
    virtual bool canAutomate() const { return (flags & kCanAutomate) != 0; }
    virtual void setCanAutomate(bool on) { setFlag(kCanAutomate, on); }
    virtual bool isReadOnly() const { return (flags & kReadOnly) != 0; }
    virtual void setIsReadOnly(bool on) { setFlag(kReadOnly, on); }
    virtual std::string getValueDisplayForValue(float value);
    virtual float setValueDisplayForValue(float value, const std::string& text);

    // One "Parameter" element of a parameter-definition document (see xmlparameterreader.h).
    // Reading sets only what the element holds; the name is joined to `path` with "/".
    void readFromXML(ezxml* element, const std::string& path, int64_t indexOffset);
    // Writes the name relative to `path`, and the index less `indexOffset`.
    void writeToXML(ezxml* element, const std::string& path, int64_t indexOffset) const;

protected:
    void setFlag(uint32_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }
    static void changed() { changeCount.fetch_add(1, std::memory_order_acq_rel); }
    static void namesChanged() { nameChangeCount.fetch_add(1, std::memory_order_acq_rel); }
    static inline std::atomic<uint64_t> changeCount{0};
    static inline std::atomic<uint64_t> nameChangeCount{0};

    int64_t part = 0;
    int64_t index = 0;
    std::string name;
    std::string shortName;
    std::string tinyName;
    std::string label;
    uint64_t type = 0;
    int64_t controllerNumber = -1;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float stepCount = 0.0f;
    float defaultValue = 1.0f;
    uint8_t randomizeChance = 0;
    uint32_t converterIndex = 0;
    DisplayConverter* displayConverter = nullptr;
    uint32_t flags = 0;
};

// The type of a parameter made without one: its describing setters do nothing, so no
// caller can change what every such parameter shares.
class DefaultParameterType : public ParameterType
{
public:
    void setMinValue(float) override {}
    void setMaxValue(float) override {}
    void setStepCount(float) override {}
    void setDefaultValue(float) override {}
    void setIndex(int64_t) override {}
    void setName(std::string) override {}
    void setShortName(std::string) override {}
    void setTinyName(std::string) override {}
    void setLabel(std::string) override {}
    void setDisplayConverter(DisplayConverter*) override {}
    float setValueDisplayForValue(float value, const std::string&) override { return value; }
};

// Process-wide instances. Inline variables are initialised before any later definition in
// each unit that includes this header, so tables built at load time may rely on them.
inline DefaultParameterType kDefaultParameterType;
inline ParameterType kInvalidParameterTypeInstance;
