/*
 * Keeps one value per slot for the parameters of a type set and answers for them by plain index,
 * which is the slot number plus indexOffset. A call finds the handler holding the index through
 * findHolder, turns the index into a slot with that handler's slotOf, and reads or writes it
 * through slotValue and setSlotValue. The value lies in a cell or, for a parameter handed over, in
 * the object itself; materialize ties an object to a cell on demand. Ranges, names and defaults
 * come from the types. Slots have to be given by addParameters or addParameter before values,
 * snapshots or files have anything to work on.
 */
#include "parameterhandler.h"

#include "filecontents.h"
#include "parameterconversion.h"
#include "stringutilities.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

// Virtual calls made during construction reach this class's version in any case; the qualified
// name says so openly. An override of addParameters in a derived class does not run from here.
ParameterHandler::ParameterHandler(ParameterTypeSet* set, int32_t part, uint64_t indexOffset,
                                   const std::string& text1, const std::string& text2)
{
    ParameterHandler::addParameters(set, part, indexOffset, text1, text2);
}

void ParameterHandler::setName(const std::string& text)
{
    name = plainName(text);
}

// Listeners belong to the original, not to the copy.
ParameterHandler::ParameterHandler(const ParameterHandler& other) : Listener(), Broadcaster()
{
    *this = other;
}

// With the same set and slot count the values are written into the slots as they stand, so objects
// already given out stay alive. Any other shape goes through clear, which frees them.
ParameterHandler& ParameterHandler::operator=(const ParameterHandler& other)
{
    if (&other == this)
        return *this;
    if (other.parameterTypeSet != parameterTypeSet || other.slotCount != slotCount)
    {
        clear();
        addParameters(other.parameterTypeSet, other.part, other.indexOffset, other.text1, other.text2);
    }
    // The counts can differ even after the rebuild, because parameters handed over are not part of
    // the set. If the other handler has a set of 10 slots and one more parameter in slot 12, its
    // count is 13 and the rebuilt one here is 10, so slots 0 to 9 are copied.
    const size_t count = std::min(slotCount, other.slotCount);
    // Loaded after the rebuild, since clear frees the old array. If it is null here and
    // materialize makes one during the loop, the null still holds for later slots, because
    // materialize fills just the slot at hand.
    std::atomic<Parameter*>* mine = objects.load(std::memory_order_acquire);
    std::atomic<Parameter*>* theirs = other.objects.load(std::memory_order_acquire);
    const size_t typed =
        layout && other.layout ? std::min({count, layout->types.size(), other.layout->types.size()}) : 0;
    for (size_t slot = 0; slot < count; ++slot)
    {
        // Cell to cell where no object stands in either slot.
        if (slot < typed && layout->types[slot] && other.layout->types[slot] &&
            !(mine && mine[slot].load(std::memory_order_relaxed)) &&
            !(theirs && theirs[slot].load(std::memory_order_relaxed)))
        {
            cells[slot].store(other.cells[slot].load(std::memory_order_relaxed), std::memory_order_relaxed);
            continue;
        }
        // A slot that has no type on one of the two sides has nothing to copy or nowhere to put
        // it.
        if (!slotType(slot) || !other.slotType(slot))
            continue;
        if (other.isText(slot))
        {
            if (Parameter* target = materialize(slot))
                target->setStringValue(other.objectAt(slot) ? other.objectAt(slot)->getStringValue()
                                                            : std::string());
        }
        else
            setSlotValue(slot, other.slotValue(slot));
    }
    name = other.name;
    part = other.part;
    indexOffset = other.indexOffset;
    text1 = other.text1;
    text2 = other.text2;
    categorySortIndex = other.categorySortIndex;
    return *this;
}

// Every slot adds one entry to kinds and one to values, while texts grows just for text slots.
// restore relies on this: it finds a value by slot number and a text by counting the text slots
// before it.
ParameterHandler::Snapshot ParameterHandler::takeSnapshot() const
{
    Snapshot snapshot;
    snapshot.set = parameterTypeSet;
    snapshot.kinds.reserve(slotCount);
    snapshot.values.reserve(slotCount);
    // Straight from the cells where no object stands in a slot, as restore writes them. While
    // no type has changed since the layout was taken, every text has its object, so a slot
    // without one holds a real value; asking each type would walk them all out of the cache.
    std::atomic<Parameter*>* array = objects.load(std::memory_order_acquire);
    const size_t typed = layout && layout->taken == ParameterType::getChangeCount()
                             ? std::min(slotCount, layout->types.size())
                             : 0;
    for (size_t slot = 0; slot < slotCount; ++slot)
    {
        if (slot < typed && layout->types[slot] && !(array && array[slot].load(std::memory_order_relaxed)))
        {
            snapshot.kinds.push_back(Snapshot::kReal);
            snapshot.values.push_back(cells[slot].load(std::memory_order_relaxed));
            continue;
        }
        const bool filled = slotType(slot) != nullptr;
        const bool text = filled && isText(slot);
        snapshot.kinds.push_back(!filled ? Snapshot::kEmpty : text ? Snapshot::kText : Snapshot::kReal);
        // Empty and text slots put in 0 as a filler, so that values[slot] keeps belonging to
        // kinds[slot].
        snapshot.values.push_back(filled && !text ? slotValue(slot) : 0.0f);
        if (text)
            snapshot.texts.push_back(objectAt(slot) ? objectAt(slot)->getStringValue() : std::string());
    }
    snapshot.name = name;
    snapshot.part = part;
    snapshot.indexOffset = indexOffset;
    snapshot.text1 = text1;
    snapshot.text2 = text2;
    snapshot.categorySortIndex = categorySortIndex;
    return snapshot;
}

// viewOf hands out the kinds as plain bytes, one per slot, which works while a Kind takes exactly
// one byte.
static_assert(sizeof(ParameterHandler::Snapshot::Kind) == 1);

// The view points into the snapshot's vectors and strings, so the snapshot has to outlive it and
// must not be changed while the view is in use.
ParameterHandler::SnapshotView ParameterHandler::viewOf(const Snapshot& snapshot)
{
    SnapshotView view;
    view.set = snapshot.set;
    // A snapshot short of values gives as many slots as it has both for.
    view.slots = std::min(snapshot.kinds.size(), snapshot.values.size());
    view.kinds = reinterpret_cast<const uint8_t*>(snapshot.kinds.data());
    view.values = reinterpret_cast<const uint8_t*>(snapshot.values.data());
    copyAllButSlots(view, snapshot);
    return view;
}

void ParameterHandler::restore(const Snapshot& snapshot)
{
    restore(viewOf(snapshot));
}

void ParameterHandler::restore(const SnapshotView& snapshot)
{
    // A snapshot of the same shape is written into the existing slots, and pointers got from
    // getParameter stay valid. Otherwise clear frees all objects before the slots are built anew
    // from the snapshot's set.
    if (snapshot.set != parameterTypeSet || snapshot.slots != slotCount)
    {
        clear();
        addParameters(snapshot.set, snapshot.part, snapshot.indexOffset, std::string(snapshot.text1),
                      std::string(snapshot.text2));
    }
    const size_t count = std::min(slotCount, snapshot.slots);
    // Straight into the cells where no object stands in a slot: a bank restores its
    // programs so for every instance, a quarter million slots.
    std::atomic<Parameter*>* const array = objects.load(std::memory_order_acquire);
    // Slots below this number have an entry in the layout, which may still be null; the loops test
    // that before they touch the cell.
    const size_t typed = layout ? std::min(count, layout->types.size()) : 0;
    ParameterType* const* const types = layout ? layout->types.data() : nullptr;
    std::atomic<float>* const cell = cells.get();
    const uint8_t* const kinds = snapshot.kinds;
    const uint8_t* const values = snapshot.values;
    // Copied byte by byte because the values may lie at an address not aligned for a float. Slot 3
    // is read from bytes 12 to 15.
    const auto valueAt = [values](size_t slot)
    {
        float value;
        std::memcpy(&value, values + slot * sizeof value, sizeof value);
        return value;
    };
    // Shared by both loops: the second one goes on where the tight pass stopped. With the kinds
    // real, real, text the tight pass writes slots 0 and 1, and the second loop starts at slot 2.
    size_t slot = 0;
    // While no slot has an object, as in a fresh program, in a tight pass up to the first slot
    // that needs more.
    if (!array)
        for (; slot < typed && kinds[slot] == Snapshot::kReal && types[slot]; ++slot)
            cell[slot].store(valueAt(slot), std::memory_order_relaxed);
    size_t text = 0;
    for (; slot < count; ++slot)
    {
        const uint8_t kind = kinds[slot];
        if (kind == Snapshot::kReal && slot < typed && types[slot] &&
            !(array && array[slot].load(std::memory_order_relaxed)))
        {
            cell[slot].store(valueAt(slot), std::memory_order_relaxed);
            continue;
        }
        // Reached by texts, empty slots and slots with an object. An empty kind changes nothing
        // here, and neither does a text kind once the snapshot's texts have run out.
        const bool filled = slotType(slot) != nullptr;
        if (kind == Snapshot::kText && text < snapshot.texts.size())
        {
            // The counter moves on even when the slot has no type here; otherwise each later text
            // would land one text slot too early. If slots 1 and 4 are texts and slot 1 has no
            // type, slot 4 still gets the second text.
            const std::string_view value = snapshot.texts[text++];
            if (filled)
                if (Parameter* target = materialize(slot))
                    target->setStringValue(std::string(value));
        }
        else if (kind == Snapshot::kReal && filled)
            setSlotValue(slot, valueAt(slot));
    }
    name = snapshot.name;
    part = snapshot.part;
    indexOffset = snapshot.indexOffset;
    text1 = snapshot.text1;
    text2 = snapshot.text2;
    categorySortIndex = snapshot.categorySortIndex;
}

// Frees the objects and their array, which a raw atomic pointer holds and no member destructor
// would release. Derived parts are already gone at this point, hence the qualified call.
ParameterHandler::~ParameterHandler()
{
    ParameterHandler::clear();
}

// The handler is a listener of every parameter object it holds and passes their messages on
// unchanged, with the parameter as sender. A value that setSlotValue stores straight into a cell
// bypasses the object, so nothing is broadcast for it from here.
void ParameterHandler::listen(Broadcaster* sender, const char* message, int32_t i1, int32_t i2, float f, void* p)
{
    broadcast(sender, message, i1, i2, f, p);
}

// Both arguments are ignored: a plain handler stands for itself whatever part or index is asked
// for.
ParameterHandler* ParameterHandler::getParameterHandler(int32_t, int64_t)
{
    return this;
}

// Slots.

Parameter* ParameterHandler::objectAt(size_t slot) const
{
    // Acquire pairs with the release in materialize, addParameter and resizeSlots, so a thread
    // that sees the pointer also sees the finished array or object behind it.
    std::atomic<Parameter*>* array = objects.load(std::memory_order_acquire);
    return array && slot < slotCount ? array[slot].load(std::memory_order_acquire) : nullptr;
}

// Two threads asking at once make one object each, and the one that comes second frees its
// own and takes the other's.
Parameter* ParameterHandler::materialize(size_t slot) const
{
    if (slot >= slotCount)
        return nullptr;
    if (Parameter* made = objectAt(slot))
        return made;
    // Without a type in the layout the slot has no cell in use, so there is nothing an object
    // could be tied to.
    if (!layout || slot >= layout->types.size() || !layout->types[slot])
        return nullptr;
    std::atomic<Parameter*>* array = objects.load(std::memory_order_acquire);
    if (!array)
    {
        // Every entry is set to null before the array is published. If another thread publishes
        // first, the failed exchange writes that thread's pointer into array, and fresh frees the
        // one made here.
        std::unique_ptr<std::atomic<Parameter*>[]> fresh(new std::atomic<Parameter*>[slotCount]);
        for (size_t k = 0; k < slotCount; ++k)
            fresh[k].store(nullptr, std::memory_order_relaxed);
        if (objects.compare_exchange_strong(array, fresh.get(), std::memory_order_acq_rel))
            array = fresh.release();
    }
    // The object keeps the address of its cell. Whoever moves the cells has to redirect the
    // object, as resizeSlots does, and whoever frees them has to delete the object first, as clear
    // does.
    auto parameter = std::make_unique<Parameter>(layout->types[slot], &cells[slot]);
    // Done before the object is published, so no other thread can get hold of a parameter whose
    // messages do not yet reach the handler.
    parameter->addListener(const_cast<ParameterHandler*>(this));
    Parameter* expected = nullptr;
    if (array[slot].compare_exchange_strong(expected, parameter.get(), std::memory_order_acq_rel))
        return parameter.release();
    // The exchange failed, so expected now holds the object the other thread put in, and the
    // unique pointer frees this one on return.
    return expected;
}

// The object is asked first, because a parameter handed over may have another type than the layout
// names for its slot. The layout answers for slots whose object has not been made yet.
ParameterType* ParameterHandler::slotType(size_t slot) const
{
    if (Parameter* parameter = objectAt(slot))
        return parameter->getParameterType();
    if (layout && slot < layout->types.size())
        return layout->types[slot];
    return nullptr;
}

bool ParameterHandler::isText(size_t slot) const
{
    const ParameterType* type = slotType(slot);
    return type && type->getType() == kParameterTypeString;
}

// A parameter handed over keeps its own value; every other slot's is in its cell.
float ParameterHandler::slotValue(size_t slot) const
{
    // The slot has to be below slotCount; it is not checked here. cells is either null or
    // slotCount long, which addParameters, resizeSlots and clear maintain together.
    Parameter* parameter = objectAt(slot);
    if (parameter && parameter->ownsValue())
        return parameter->getValueReal();
    return cells ? cells[slot].load(std::memory_order_relaxed) : 0.0f;
}

// Does no range check of its own. setValueReal and setHeldValueNormalized clamp before they call
// it, whereas the resets, assignment and restore pass their value as it is.
void ParameterHandler::setSlotValue(size_t slot, float value)
{
    Parameter* parameter = objectAt(slot);
    if (parameter && parameter->ownsValue())
        parameter->setValueReal(value);
    else if (cells)
        cells[slot].store(value, std::memory_order_relaxed);
}

// Grows and never shrinks. Both new arrays are allocated before any member changes, so a failed
// allocation leaves the handler as it was. No other thread may use the slots meanwhile, since the
// old arrays are freed here.
void ParameterHandler::resizeSlots(size_t count)
{
    if (count <= slotCount)
        return;
    std::unique_ptr<std::atomic<Parameter*>[]> array(new std::atomic<Parameter*>[count]);
    // Without a layout no slot keeps its value in a cell, so cells stays null.
    std::unique_ptr<std::atomic<float>[]> values(layout ? new std::atomic<float>[count] : nullptr);
    std::atomic<Parameter*>* old = objects.load(std::memory_order_acquire);
    for (size_t k = 0; k < count; ++k)
    {
        array[k].store(old && k < slotCount ? old[k].load(std::memory_order_relaxed) : nullptr,
                       std::memory_order_relaxed);
        if (values)
            values[k].store(cells && k < slotCount ? cells[k].load(std::memory_order_relaxed) : 0.0f,
                            std::memory_order_relaxed);
    }
    // The objects made for cells read them where they now are.
    if (values)
        for (size_t k = 0; k < slotCount; ++k)
            if (Parameter* parameter = array[k].load(std::memory_order_relaxed);
                parameter && !parameter->ownsValue())
                parameter->cell = &values[k];
    // Frees just the array; the parameters it pointed to are now owned through the new one. The
    // old cells go with the move below, after the objects tied to them have been redirected.
    delete[] old;
    objects.store(array.release(), std::memory_order_release);
    if (values)
        cells = std::move(values);
    slotCount = count;
}

// The entry is emptied before the object is deleted, so the array never points to a freed one. The
// slot's cell, if it has one, keeps its value.
void ParameterHandler::releaseSlot(size_t slot)
{
    std::atomic<Parameter*>* array = objects.load(std::memory_order_acquire);
    if (array && slot < slotCount)
        delete array[slot].exchange(nullptr, std::memory_order_acq_rel);
}

bool ParameterHandler::holdsOwnSlot(int64_t index) const
{
    // The sign is tested before the cast, which would turn -1 into the largest unsigned number,
    // and the offset before the subtraction, which would wrap. With an offset of 1000, index 999
    // is refused and 1003 is slot 3.
    if (index < 0 || static_cast<uint64_t>(index) < indexOffset)
        return false;
    const uint64_t slot = static_cast<uint64_t>(index) - indexOffset;
    return slot < slotCount && slotType(static_cast<size_t>(slot)) != nullptr;
}

const ParameterHandler* ParameterHandler::findHolder(int64_t index) const
{
    return holdsOwnSlot(index) ? this : nullptr;
}

ParameterType* ParameterHandler::getParameterTypeAt(int64_t index) const
{
    // The holder may be another handler with an offset of its own where findHolder is overridden,
    // so the slot has to come from the holder's slotOf and not from this one's.
    const ParameterHandler* holder = findHolder(index);
    return holder ? holder->slotType(holder->slotOf(index)) : nullptr;
}

// Objects go before the cells they read and write. The set, name, part, offset and infos stay.
// typesFromLayout may stay true, because it counts only together with a layout.
void ParameterHandler::clear()
{
    for (size_t slot = 0; slot < slotCount; ++slot)
        releaseSlot(slot);
    delete[] objects.exchange(nullptr, std::memory_order_acq_rel);
    cells.reset();
    layout.reset();
    slotCount = 0;
}

void ParameterHandler::addParameter(Parameter* parameter)
{
    if (!parameter)
        return;
    // The type's own index decides the slot, so a parameter cannot be placed elsewhere. Index 12
    // in a handler of 10 slots makes it grow to 13, with slots 10 and 11 empty.
    const auto slot = static_cast<size_t>(parameter->getParameterType()->getIndex());
    resizeSlots(slot + 1);
    // resizeSlots makes an array just when it grows. A handler whose values all sit in cells can
    // have room enough and still no array.
    if (!objects.load(std::memory_order_acquire))
    {
        std::unique_ptr<std::atomic<Parameter*>[]> array(new std::atomic<Parameter*>[slotCount]);
        for (size_t k = 0; k < slotCount; ++k)
            array[k].store(nullptr, std::memory_order_relaxed);
        objects.store(array.release(), std::memory_order_release);
    }
    // Frees the previous object first, so the parameter handed in must not be the one already in
    // this slot.
    releaseSlot(slot);
    // A type the layout does not have here makes its name table incomplete for this handler, so
    // getParameterIndex has to search the slots from now on.
    if (!layout || slot >= layout->types.size() || layout->types[slot] != parameter->getParameterType())
        typesFromLayout = false;
    objects.load(std::memory_order_acquire)[slot].store(parameter, std::memory_order_release);
    parameter->addListener(this);
}

void ParameterHandler::addParameter(ParameterType* type)
{
    addParameter(new Parameter(type));
}

void ParameterHandler::addParameters(ParameterTypeSet* set, int32_t part, uint64_t indexOffset,
                                     const std::string& text1, const std::string& text2)
{
    parameterTypeSet = set;
    this->part = part;
    this->indexOffset = indexOffset;
    this->text1 = text1;
    this->text2 = text2;
    // With no set, or one whose layout is empty, the part, offset and texts have changed but the
    // slots stay as they were.
    if (!set)
        return;
    std::shared_ptr<const ParameterTypeSet::Layout> taken = set->getLayout();
    if (taken->types.empty())
        return;
    // What the handler held before stays where the new layout has no type: those slots keep
    // a parameter of their own.
    std::vector<std::unique_ptr<Parameter>> kept(slotCount);
    for (size_t slot = 0; slot < slotCount; ++slot)
    {
        // Where the new layout has a type, it takes over the slot and the old value is dropped for
        // the type's default.
        const bool covered = slot < taken->types.size() && taken->types[slot];
        if (covered || !slotType(slot))
            continue;
        Parameter* held = objectAt(slot);
        if (held && held->ownsValue())
        {
            // Taken out of the array, so that clear does not delete it; its value and the pointer
            // others may have to it survive.
            kept[slot].reset(objects.load(std::memory_order_acquire)[slot].exchange(nullptr));
            continue;
        }
        // A value in a cell would vanish with the cells, so it moves to a new parameter that holds
        // it itself. An object made for the old cell is freed by clear, so pointers to that one do
        // not survive.
        auto own = std::make_unique<Parameter>(slotType(slot));
        own->setValueReal(slotValue(slot));
        if (held)
            own->setStringValue(held->getStringValue());
        kept[slot] = std::move(own);
    }
    // Worked out before clear, which sets slotCount to 0. A handler of 12 slots given a layout of
    // 10 keeps 12, the last two for parameters carried over.
    const size_t count = std::max(slotCount, taken->types.size());
    clear();
    layout = std::move(taken);
    typesFromLayout = true;
    // Both branches below write every cell, and each text's cell before its object is made.
    cells.reset(new std::atomic<float>[count]);
    slotCount = count;
    // Texts live in their parameters' objects.
    if (layout->taken == ParameterType::getChangeCount())
    {
        // Each of a bank's programs starts so: a pass over the slots with nothing read again.
        std::atomic<float>* const cell = cells.get();
        const float* const defaults = layout->defaults.data();
        const size_t given = std::min(count, layout->defaults.size());
        for (size_t slot = 0; slot < given; ++slot)
            cell[slot].store(defaults[slot], std::memory_order_relaxed);
        for (size_t slot = given; slot < count; ++slot)
            cell[slot].store(0.0f, std::memory_order_relaxed);
        for (size_t slot : layout->texts)
            materialize(slot);
    }
    else
        for (size_t slot = 0; slot < count; ++slot)
        {
            // Some type has changed since the layout was taken, so its lists of defaults and texts
            // may be out of date; each type is asked for its present state instead.
            ParameterType* type = slot < layout->types.size() ? layout->types[slot] : nullptr;
            cells[slot].store(type ? type->getDefaultValue() : 0.0f, std::memory_order_relaxed);
            if (type && type->getType() == kParameterTypeString)
                materialize(slot);
        }
    // Comes last, since addParameter needs the new slots in place. As the layout has no type for
    // these slots, each of them also switches off the look-up by the layout's names.
    for (size_t slot = 0; slot < kept.size(); ++slot)
        if (kept[slot])
            addParameter(kept[slot].release());
}

void ParameterHandler::setValueReal(int64_t index, float value)
{
    const ParameterHandler* holder = findHolder(index);
    // NaN has to be turned away here: it fails both comparisons below and would be stored as it
    // is.
    if (!holder || !std::isfinite(value))
        return;
    const size_t slot = holder->slotOf(index);
    // Not null, since holdsOwnSlot accepts an index just when its slot has a type.
    const ParameterType* type = holder->slotType(slot);
    if (value < type->getMinValue())
        value = type->getMinValue();
    else if (value > type->getMaxValue())
        value = type->getMaxValue();
    const_cast<ParameterHandler*>(holder)->setSlotValue(slot, value);
}

float ParameterHandler::getValueReal(int64_t index) const
{
    const ParameterHandler* holder = findHolder(index);
    return holder ? holder->slotValue(holder->slotOf(index)) : kInvalidParameter->getValueReal();
}

// Goes through the virtual conversion and setter, so an override of either takes part. With a
// range of 0..3 and 4 steps, 0.5 becomes floor(2) / 3 and is stored as 2.
void ParameterHandler::setValueNormalized(int64_t index, float value)
{
    if (!std::isfinite(value))
        return;
    setValueReal(index, convertNormalToRealValue(index, value));
}

void ParameterHandler::setHeldValueNormalized(int64_t index, float value)
{
    if (!std::isfinite(value))
        return;
    const ParameterHandler* holder = findHolder(index);
    if (!holder)
        return;
    const size_t slot = holder->slotOf(index);
    const ParameterType* type = holder->slotType(slot);
    float real = convertNormalToReal(value, type->getMinValue(), type->getMaxValue(), type->getStepCount());
    if (!std::isfinite(real))
        return;
    // The same limits as in setValueReal, which this path does not call; a change to one belongs
    // in the other too. They matter for a type without range: with minimum 0, maximum 1e10 and no
    // steps, -0.5 passes through the conversion unchanged and is brought to 0 here.
    if (real < type->getMinValue())
        real = type->getMinValue();
    else if (real > type->getMaxValue())
        real = type->getMaxValue();
    const_cast<ParameterHandler*>(holder)->setSlotValue(slot, real);
}

float ParameterHandler::getValueNormalized(int64_t index) const
{
    return convertRealToNormalValue(index, getValueReal(index));
}

int64_t ParameterHandler::getValueAsLong(int64_t index) const
{
    return roundToLong(getValueReal(index));
}

bool ParameterHandler::getValueAsBool(int64_t index) const
{
    // The threshold applies to the real value, not the normalized one: in a range of 0..10 a value
    // of 1 is true although it is 0.1 normalized.
    return getValueReal(index) >= 0.5f;
}

namespace
{
// What an index no handler holds answers: the shared dummy's type.
ParameterType& typeOrDummy(ParameterType* type)
{
    // Lets the getters answer without a null check of their own. The setters test for null
    // instead, because writing to the dummy's type would change the answer for every index that is
    // not held.
    return type ? *type : *kInvalidParameter->getParameterType();
}
} // namespace

// The caller provides room for count floats in out. Indexes may run past the handler's own slots;
// those take the slower way through getValueNormalized.
void ParameterHandler::getValuesNormalized(int64_t first, size_t count, float* out) const
{
    for (size_t k = 0; k < count; ++k)
    {
        const int64_t index = first + static_cast<int64_t>(k);
        const bool own = index >= 0 && static_cast<uint64_t>(index) >= indexOffset && slotOf(index) < slotCount;
        Parameter* parameter = own ? objectAt(slotOf(index)) : nullptr;
        const ParameterType* type = !own ? nullptr
                                    : parameter ? parameter->getParameterType()
                                    : layout && slotOf(index) < layout->types.size() ? layout->types[slotOf(index)]
                                                                                     : nullptr;
        if (!type)
        {
            // Either not one of the own slots or an empty one. The virtual call lets an overridden
            // findHolder route the index, and otherwise gives the dummy's answer.
            out[k] = getValueNormalized(index);
            continue;
        }
        // The same choice as in slotValue, made with the object already at hand to save a second
        // look-up; the two have to stay in step.
        const float real = parameter && parameter->ownsValue() ? parameter->getValueReal()
                           : cells ? cells[slotOf(index)].load(std::memory_order_relaxed)
                                   : 0.0f;
        out[k] = convertRealToNormal(real, type->getMinValue(), type->getMaxValue());
    }
}

float ParameterHandler::convertNormalToRealValue(int64_t index, float value) const
{
    const ParameterType& type = typeOrDummy(getParameterTypeAt(index));
    return convertNormalToReal(value, type.getMinValue(), type.getMaxValue(), type.getStepCount());
}

float ParameterHandler::convertRealToNormalValue(int64_t index, float value) const
{
    const ParameterType& type = typeOrDummy(getParameterTypeAt(index));
    return convertRealToNormal(value, type.getMinValue(), type.getMaxValue());
}

std::string ParameterHandler::getValueDisplay(int64_t index) const
{
    return getValueDisplayForValue(index, getValueReal(index));
}

std::string ParameterHandler::getValueDisplayForValue(int64_t index, float value) const
{
    return typeOrDummy(getParameterTypeAt(index)).getValueDisplayForValue(value);
}

void ParameterHandler::getValueDisplayForValue(int64_t index, float value, char* buffer, size_t size) const
{
    // A size of 0 has to leave here, as size - 1 would wrap to a huge length. The cut counts
    // bytes: a buffer of 8 takes 7 and the terminator.
    if (!buffer || size == 0)
        return;
    const std::string text = getValueDisplayForValue(index, value);
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

// The slot's value is not touched here; the type's answer goes back to the caller, who has to set
// it if it is meant to be kept.
float ParameterHandler::setValueDisplayForValue(int64_t index, float value, const std::string& text)
{
    return typeOrDummy(getParameterTypeAt(index)).setValueDisplayForValue(value, text);
}

// Stored values are not clamped again here. If the minimum of a 0..10 range rises to 5, a stored 2
// still reads as 2 in real units and answers 0 normalized.
void ParameterHandler::setMinValue(int64_t index, float value)
{
    if (ParameterType* type = getParameterTypeAt(index))
        type->setMinValue(value);
}

float ParameterHandler::getMinValue(int64_t index) const
{
    return typeOrDummy(getParameterTypeAt(index)).getMinValue();
}

void ParameterHandler::setMaxValue(int64_t index, float value)
{
    if (ParameterType* type = getParameterTypeAt(index))
        type->setMaxValue(value);
}

float ParameterHandler::getMaxValue(int64_t index) const
{
    return typeOrDummy(getParameterTypeAt(index)).getMaxValue();
}

void ParameterHandler::setStepCount(int64_t index, float value)
{
    if (ParameterType* type = getParameterTypeAt(index))
        type->setStepCount(value);
}

float ParameterHandler::getStepCount(int64_t index) const
{
    return typeOrDummy(getParameterTypeAt(index)).getStepCount();
}

// Slots keep their present values; a reset is what brings the new default into them.
void ParameterHandler::setDefaultValue(int64_t index, float value)
{
    if (ParameterType* type = getParameterTypeAt(index))
        type->setDefaultValue(value);
}

float ParameterHandler::getDefaultValue(int64_t index) const
{
    return typeOrDummy(getParameterTypeAt(index)).getDefaultValue();
}

// Defaults go in unclamped, as the type gives them.
void ParameterHandler::resetValues()
{
    for (size_t slot = 0; slot < slotCount; ++slot)
    {
        const ParameterType* type = slotType(slot);
        if (!type)
            continue;
        // A text is emptied through its object, since its content is not in the cell; the type's
        // numeric default is not used for it.
        if (type->getType() == kParameterTypeString)
        {
            if (Parameter* parameter = materialize(slot))
                parameter->setStringValue("");
        }
        else
            setSlotValue(slot, type->getDefaultValue());
    }
}

void ParameterHandler::resetValue(int64_t index)
{
    if (const ParameterHandler* holder = findHolder(index))
    {
        const size_t slot = holder->slotOf(index);
        const_cast<ParameterHandler*>(holder)->setSlotValue(slot, holder->slotType(slot)->getDefaultValue());
    }
}

void ParameterHandler::setParameterName(int64_t index, const std::string& text)
{
    if (ParameterType* type = getParameterTypeAt(index))
        type->setName(text);
}

std::string ParameterHandler::getParameterName(int64_t index) const
{
    return typeOrDummy(getParameterTypeAt(index)).getName();
}

void ParameterHandler::setParameterTinyName(int64_t index, const std::string& text)
{
    if (ParameterType* type = getParameterTypeAt(index))
        type->setTinyName(text);
}

std::string ParameterHandler::getParameterTinyName(int64_t index) const
{
    return typeOrDummy(getParameterTypeAt(index)).getTinyName();
}

void ParameterHandler::setParameterLabel(int64_t index, const std::string& text)
{
    if (ParameterType* type = getParameterTypeAt(index))
        type->setLabel(text);
}

std::string ParameterHandler::getParameterLabel(int64_t index) const
{
    return typeOrDummy(getParameterTypeAt(index)).getLabel();
}

// An index nobody holds gets the shared kInvalidParameter rather than null. The object stays the
// handler's: callers must not delete it, and it goes away with clear or when another parameter
// takes its slot.
Parameter* ParameterHandler::getParameter(int64_t index) const
{
    const ParameterHandler* holder = findHolder(index);
    Parameter* parameter = holder ? holder->materialize(holder->slotOf(index)) : nullptr;
    return parameter ? parameter : kInvalidParameter;
}

// Tests the range alone, so an empty slot inside it counts too; holdsOwnSlot also asks for a type.
// With an offset of 100 and 10 slots, 100 to 109 are inside.
bool ParameterHandler::isIndexInsideRange(int64_t index) const
{
    return index >= 0 && static_cast<uint64_t>(index) >= indexOffset &&
           static_cast<uint64_t>(index) < indexOffset + slotCount;
}

// A handler part of -1 lets each type's own part count.
int64_t ParameterHandler::getParameterIndex(int32_t part, const std::string& name) const
{
    if (name.empty())
        return kParameterInvalidIndex;
    // The layout's name table counts while every type is the layout's and no name has changed
    // since it was taken. Otherwise the search below reads the names from the types.
    if (layout && typesFromLayout && layout->namesTaken == ParameterType::getNameChangeCount())
    {
        const auto found = layout->slotsByName.find(name);
        if (found == layout->slotsByName.end())
            return kParameterInvalidIndex;
        for (size_t slot : found->second)
        {
            if (slot >= slotCount)
                break;
            // Names may repeat across parts, so each slot with the name is checked for its part. A
            // handler of part 0 matches part 0 alone, whatever its types say.
            const int64_t owner = getPart() == -1 ? layout->types[slot]->getPart() : getPart();
            if (owner == part)
                return static_cast<int32_t>(slot + indexOffset);
        }
        return kParameterInvalidIndex;
    }
    // Sees handed-over parameters and changed names too; where several match, the lowest slot
    // wins.
    for (size_t slot = 0; slot < slotCount; ++slot)
    {
        ParameterType* type = slotType(slot);
        if (!type)
            continue;
        const int64_t owner = getPart() == -1 ? type->getPart() : getPart();
        if (owner == part && type->getName() == name)
            return static_cast<int32_t>(slot + indexOffset);
    }
    return kParameterInvalidIndex;
}

bool ParameterHandler::readFile(const std::string& path)
{
    std::vector<uint8_t> data;
    if (!readFileContents(path, data) || data.empty())
        return false;
    return readBuffer(data.data(), data.size()) > 0;
}

bool ParameterHandler::writeFile(const std::string& path)
{
    // The first call asks for the size and the second fills a block of exactly that size. A
    // differing second answer means the block is not whole, and the file is left alone.
    const size_t size = writeBuffer(nullptr, 0, true);
    std::vector<uint8_t> block(size);
    if (writeBuffer(block.data(), block.size(), true) != size)
        return false;
    return writeFileAtomically(path, block.data(), block.size());
}

bool ParameterHandler::readFile(CFile& file)
{
    return file.getFileRef() != nullptr && readFile(file.getFullPath());
}

bool ParameterHandler::writeFile(CFile& file)
{
    return file.getFileRef() != nullptr && writeFile(file.getFullPath());
}

std::string ParameterHandler::getInfo(const std::string& key) const
{
    // Looked up with find, since indexing the map would add the missing key. An absent key and one
    // set to an empty text answer alike.
    auto found = infos.find(key);
    return found == infos.end() ? std::string() : found->second;
}
