#pragma once

#include "broadcaster.h"
#include "cfile.h"
#include "parameter.h"
#include "parametertypeset.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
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

    // What operator= copies from a handler, kept apart from it.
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
    // A snapshot where it is kept (a Snapshot, or bytes of an image read in place), copying
    // nothing; valid while what it points into is.
    struct SnapshotView
    {
        ParameterTypeSet* set = nullptr;
        size_t slots = 0;
        const uint8_t* kinds = nullptr;  // a Snapshot::Kind by slot
        const uint8_t* values = nullptr; // a float by slot, in the machine's order, maybe unaligned
        std::vector<std::string_view> texts;
        std::string_view name;
        int32_t part = -1;
        uint64_t indexOffset = 0;
        std::string_view text1;
        std::string_view text2;
        uint64_t categorySortIndex = kInvalidSortIndex;
    };
    static SnapshotView viewOf(const Snapshot& snapshot);
    // What a snapshot and a view hold alike besides the slots, from either to the other.
    template <typename To, typename From> static void copyAllButSlots(To& to, const From& from)
    {
        to.texts.assign(from.texts.begin(), from.texts.end());
        to.name = from.name;
        to.part = from.part;
        to.indexOffset = from.indexOffset;
        to.text1 = from.text1;
        to.text2 = from.text2;
        to.categorySortIndex = from.categorySortIndex;
    }
    // The same as assigning the handler the snapshot was taken of.
    void restore(const Snapshot& snapshot);
    void restore(const SnapshotView& snapshot);

    void listen(Broadcaster* sender, const char* message, int32_t i1, int32_t i2, float f, void* p) override;
    virtual ParameterHandler* getParameterHandler(int32_t part, int64_t index);
    virtual void clear();
    virtual size_t getNumParameters() const { return slotCount; }
    // Takes the parameter over; one already in its slot is freed.
    virtual void addParameter(Parameter* parameter);
    virtual void addParameter(ParameterType* type);
    virtual void addParameters(ParameterTypeSet* set, int32_t part, uint64_t indexOffset, const std::string& text1,
                               const std::string& text2);
    virtual ParameterTypeSet* getParameterTypeSet() const { return parameterTypeSet; }
    // The type of the parameter at a plain index, or null where the handler (or a handler it
    // routes to) holds none, without making the parameter's object.
    virtual ParameterType* getParameterTypeAt(int64_t index) const;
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

    // Made on first request for a slot that holds its value in the handler; the same object
    // from then on. Any thread.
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
    // The normalized values of count indexes from first, as getValueNormalized answers them,
    // each of the handler's own slots read with one look-up (a bank chunk reads a quarter
    // million); for handlers that keep their values in their slots, as programs do.
    void getValuesNormalized(int64_t first, size_t count, float* out) const;
    // Reads of a program block only what a library lists of it (the infos the handler keeps
    // in its values), leaving them as readBuffer would and answering what readBuffer would;
    // 0 where the block's format gives no such short way and the block has to be read whole.
    virtual size_t readListedInfos(const uint8_t*, size_t) { return 0; }

    virtual void setCategorySortIndex(uint64_t index) { categorySortIndex = index; }
    virtual uint64_t getCategorySortIndex() const { return categorySortIndex; }
    virtual std::string getInfo(const std::string& key) const;
    virtual void setInfo(const std::string& key, const std::string& value) { infos[key] = value; }
    virtual void copyInfos(InfoMap& map) const { map = infos; }

    // The handler that holds a plain index itself: this one for its own slots, null where it
    // holds none. A graph answers for its children too.
    virtual const ParameterHandler* findHolder(int64_t index) const;

protected:
    // Whether one of the handler's own slots holds a parameter.
    bool holdsOwnSlot(int64_t index) const;
    // What setValueNormalized does for a handler that keeps the base's conversion and setting,
    // finding the holder and its type once: for reading whole programs.
    void setHeldValueNormalized(int64_t index, float value);

    ParameterTypeSet* parameterTypeSet = nullptr;
    std::string name;

    int32_t part = -1;
    uint64_t indexOffset = 0;
    std::string text1;
    std::string text2;
    uint64_t categorySortIndex = kInvalidSortIndex;
    InfoMap infos;

private:
    // A handler keeps the values of the slots a set gave it side by side (a bank's programs
    // hold a quarter million of them, and an object each took most of an instance's
    // start-up and memory); a slot's Parameter object is made when it is asked for, and
    // reads and writes the slot's cell. A parameter handed over keeps its own value.
    size_t slotOf(int64_t index) const
    {
        return static_cast<size_t>(static_cast<uint64_t>(index) - indexOffset);
    }
    // The slot's object, or null where none was made or handed over.
    Parameter* objectAt(size_t slot) const;
    // The slot's object, made now for a slot that holds its value in a cell.
    Parameter* materialize(size_t slot) const;
    ParameterType* slotType(size_t slot) const;
    bool isText(size_t slot) const;
    float slotValue(size_t slot) const;
    void setSlotValue(size_t slot, float value);
    // Room for count slots; a slot past the old end starts empty.
    void resizeSlots(size_t count);
    // Frees what a slot holds, leaving it empty.
    void releaseSlot(size_t slot);

    size_t slotCount = 0;
    // The types of the slots that hold their value in `cells` (a slot beyond the layout's,
    // or one whose type is null, has no cell).
    std::shared_ptr<const ParameterTypeSet::Layout> layout;
    // Whether every slot's type is the layout's, so that its names tell where a name is.
    bool typesFromLayout = false;
    std::unique_ptr<std::atomic<float>[]> cells;
    // By slot, owned: the parameters handed over, and those made for cells when asked for.
    // The array itself is made with the first of them.
    mutable std::atomic<std::atomic<Parameter*>*> objects{nullptr};
};
