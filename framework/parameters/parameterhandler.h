#pragma once

#include "broadcaster.h"
#include "cfile.h"
#include "parameter.h"
#include "parametertypeset.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Keys of a handler's infos.
inline constexpr const char* kCategory = "Category";
inline constexpr const char* kAuthor = "Author";

// The sort index of a program that has no place in the category order.
inline constexpr uint64_t kInvalidSortIndex = ~0ULL;

// A block of parameter values over a type set, placed in the plain index space by its
// index offset. Every index argument is a plain index (type index + offset). Values are
// stored in real units and exchanged normalized.
class ParameterHandler : public Listener, public Broadcaster
{
public:
    using InfoMap = std::map<std::string, std::string>;

    ParameterHandler() = default;
    ParameterHandler(ParameterTypeSet* set, int32_t part, uint64_t indexOffset, const std::string& text1,
                     const std::string& text2);
    ParameterHandler(const ParameterHandler& other);
    // Copies values, names, part, offset and sort index; the infos stay the target's own.
    ParameterHandler& operator=(const ParameterHandler& other);
    ~ParameterHandler() override;

    // What operator= copies from a handler, kept without its parameter objects: a few
    // kilobytes where the handler takes hundreds.
    struct Snapshot
    {
        ParameterTypeSet* set = nullptr;
        // By slot: a real value, a text, or nothing for a slot no type fills.
        enum Kind : uint8_t
        {
            kEmpty,
            kReal,
            kText
        };
        std::vector<Kind> kinds;
        std::vector<float> values;
        std::vector<std::string> texts; // in slot order, one per kText
        std::string name;
        int32_t part = -1;
        uint64_t indexOffset = 0;
        std::string text1;
        std::string text2;
        uint64_t categorySortIndex = kInvalidSortIndex;
    };
    Snapshot takeSnapshot() const;
    // The same as assigning the handler the snapshot was taken of.
    void restore(const Snapshot& snapshot);

    void listen(Broadcaster* sender, const char* message, int32_t i1, int32_t i2, float f, void* p) override;
    virtual ParameterHandler* getParameterHandler(int32_t part, int64_t index);
    virtual void clear();
    virtual size_t getNumParameters() const { return parameters.size(); }
    // Takes the parameter over; one already in its slot is freed.
    virtual void addParameter(Parameter* parameter);
    virtual void addParameter(ParameterType* type);
    virtual void addParameters(ParameterTypeSet* set, int32_t part, uint64_t indexOffset, const std::string& text1,
                               const std::string& text2);
    virtual ParameterTypeSet* getParameterTypeSet() const { return parameterTypeSet; }
    // Kept as plain UTF-8 text, whatever the source (host, block header, file, editor).
    virtual void setName(const std::string& text);
    virtual std::string getName() const { return name; }

    // Non-finite values and indexes the handler does not hold are ignored.
    virtual void setValueReal(int64_t index, float value);
    virtual float getValueReal(int64_t index) const;
    virtual void setValueNormalized(int64_t index, float value);
    virtual float getValueNormalized(int64_t index) const;
    virtual int64_t getValueAsLong(int64_t index) const;
    virtual bool getValueAsBool(int64_t index) const;
    virtual float convertNormalToRealValue(int64_t index, float value) const;
    virtual float convertRealToNormalValue(int64_t index, float value) const;
    virtual std::string getValueDisplay(int64_t index) const;
    virtual std::string getValueDisplayForValue(int64_t index, float value) const;
    // Cut to the buffer, always terminated.
    virtual void getValueDisplayForValue(int64_t index, float value, char* buffer, size_t size) const;
    virtual float setValueDisplayForValue(int64_t index, float value, const std::string& text);

    // Types are shared: these change the parameter in every handler over the same set.
    virtual void setMinValue(int64_t index, float value);
    virtual float getMinValue(int64_t index) const;
    virtual void setMaxValue(int64_t index, float value);
    virtual float getMaxValue(int64_t index) const;
    virtual void setStepCount(int64_t index, float value);
    virtual float getStepCount(int64_t index) const;
    virtual void setDefaultValue(int64_t index, float value);
    virtual float getDefaultValue(int64_t index) const;
    virtual void resetValues();
    virtual void resetValue(int64_t index);
    virtual void setParameterName(int64_t index, const std::string& text);
    virtual std::string getParameterName(int64_t index) const;
    virtual void setParameterTinyName(int64_t index, const std::string& text);
    virtual std::string getParameterTinyName(int64_t index) const;
    virtual void setParameterLabel(int64_t index, const std::string& text);
    virtual std::string getParameterLabel(int64_t index) const;

    virtual Parameter* getParameter(int64_t index) const;
    virtual int64_t getParameterIndex(int32_t part, const std::string& name) const;
    virtual uint64_t getIndexOffset() const { return indexOffset; }
    virtual void setIndexOffset(uint64_t offset) { indexOffset = offset; }
    virtual bool isIndexInsideRange(int64_t index) const;
    virtual int32_t getPart() const { return part; }
    virtual void setPart(int32_t value) { part = value; }

    // A missing or unreadable file, or one of which nothing could be read, answers false.
    virtual bool readFile(const std::string& path);
    // Replaces the file only once the whole block is written; a failure keeps the old one.
    virtual bool writeFile(const std::string& path);
    // The same on the file's path; an object without a reference answers false.
    bool readFile(CFile& file);
    bool writeFile(CFile& file);
    // The program block: reads at most `length` bytes and answers how many it took,
    // never more than `length`.
    virtual size_t readBuffer(const uint8_t* data, size_t length);
    // With no buffer or a length of 0 answers the size the block takes; a buffer shorter
    // than that gets nothing written and answers 0.
    virtual size_t writeBuffer(uint8_t* buffer, size_t length, bool withHeader);
    // Reads of a program block only what a library lists of it (the infos the handler keeps
    // in its values), leaving them as readBuffer would and answering what readBuffer would;
    // 0 where the block's format gives no such short way and the block has to be read whole.
    virtual size_t readListedInfos(const uint8_t*, size_t) { return 0; }

    virtual void setCategorySortIndex(uint64_t index) { categorySortIndex = index; }
    virtual uint64_t getCategorySortIndex() const { return categorySortIndex; }
    virtual std::string getInfo(const std::string& key) const;
    virtual void setInfo(const std::string& key, const std::string& value) { infos[key] = value; }
    virtual void copyInfos(InfoMap& map) const { map = infos; }

protected:
    // The parameter at a plain index, or null when the handler does not hold it, so a write
    // can never reach the shared dummy.
    Parameter* findParameter(int64_t index) const;

    ParameterTypeSet* parameterTypeSet = nullptr;
    std::string name;
    // Frees the parameter in a slot by how it was made, leaving the slot empty.
    void releaseParameter(size_t slot);

    // The parameters addParameters makes for a set lie side by side in one block: making a
    // program's thousands of them one by one took most of an instance's start-up.
    std::vector<std::unique_ptr<std::byte[]>> blocks;
    // By type index, owned; a slot no type fills stays null. A plain pointer each, with the
    // few handed over alone marked apart: an instance holds a quarter million of them.
    std::vector<Parameter*> parameters;
    std::vector<bool> handedOver;
    int32_t part = -1;
    uint64_t indexOffset = 0;
    std::string text1;
    std::string text2;
    uint64_t categorySortIndex = kInvalidSortIndex;
    InfoMap infos;
};
