/*
 * Checks which text a list or integer display converter gives for a float value, and how the list
 * stores entries, limits its size and counts references. A list is filled with addEntry and then
 * asked through getValueDisplayForValue, which rounds the value to an index; the integer converter
 * rounds after adding its offset. Most converters here live on the stack, while the one that tests
 * reference counting is created with new because its last forget deletes it.
 */
#include "displayconverterint.h"
#include "displayconverterlist.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace
{
// Counts its own deletion, so tests see when the last reference goes.
struct CountedList : DisplayConverterList
{
    explicit CountedList(int* deleted) : deleted(deleted) {}
    // Writes through the borrowed pointer, so the caller's int must outlive the list.
    ~CountedList() override { ++*deleted; }
    int* deleted;
};
} // namespace

TEST(DisplayConverter, ValueTexts)
{
    // Adding index 3 after index 0 fills the gap with empty names, hence four entries and "" for
    // the values 1 and 2.
    DisplayConverterList gapped;
    gapped.addEntry(0, "zero");
    gapped.addEntry(3, "three");
    DisplayConverterList abc;
    abc.addEntry(0, "a");
    abc.addEntry(1, "b");
    abc.addEntry(2, "c");
    DisplayConverterInt plain;
    DisplayConverterInt plusOne;
    plusOne.setOffset(1.0f);
    DisplayConverterInt minusHalf;
    // The offset is added before rounding, and halves go away from zero: 0 - 0.5 = -0.5 gives
    // "-1".
    minusHalf.setOffset(-0.5f);

    const struct
    {
        DisplayConverter* converter;
        float value;
        const char* text;
    } cases[] = {
        {&gapped, 0.0f, "zero"},
        {&gapped, 1.0f, ""},
        {&gapped, 2.0f, ""},
        {&gapped, 3.0f, "three"},
        {&abc, 1.5f, "c"},
        {&abc, 1.49f, "b"},
        {&abc, -0.4f, "a"},
        {&abc, -1.0f, ""},
        {&abc, 2.5f, ""},
        {&abc, 99.0f, ""},
        {&abc, NAN, ""},
        {&abc, INFINITY, ""},
        {&plain, 42.0f, "42"},
        {&plain, -1.0f, "-1"},
        {&plain, 2.5f, "3"},
        {&plain, -2.5f, "-3"},
        {&plusOne, 0.0f, "1"},
        {&minusHalf, 0.0f, "-1"},
        {&plain, NAN, "nan"},
        {&plain, 1e30f, "9223372036854775807"},
        {&plain, -1e30f, "-9223372036854775808"},
        {&plain, INFINITY, "9223372036854775807"},
    };
    EXPECT_EQ(gapped.getNumEntries(), 4u);
    for (const auto& c : cases)
        EXPECT_EQ(c.converter->getValueDisplayForValue(c.value), c.text) << &c - cases;
}

TEST(DisplayConverterList, MaxValueIsTheEntryCount)
{
    DisplayConverterList list;
    for (uint64_t i = 0; i < 3; ++i)
        list.addEntry(i, "x");
    // The maximum is the count and not the last index: indices 0 to 2 give 3.
    EXPECT_FLOAT_EQ(list.getMaxValue(), 3.0f);
    list.clear();
    EXPECT_FLOAT_EQ(list.getMaxValue(), 0.0f);
    EXPECT_EQ(list.getValueDisplayForValue(0.0f), "");
}

TEST(DisplayConverterList, EntriesKeepIndexValueAndName)
{
    DisplayConverterList list;
    list.addEntry(2, "first");
    // Index 2 is already taken, so this replaces "first" instead of adding an entry. The lookup
    // goes by index: 2.0 finds "second" although its stored value is 7.
    list.addEntry(2, "second", 7);
    list.addEntry(1, "plain");
    ASSERT_EQ(list.getNumEntries(), 3u);

    const DisplayConverterEntry& grown = list.getEntry(0);
    EXPECT_EQ(grown.index, 0u);
    EXPECT_EQ(grown.value, 0u);
    EXPECT_EQ(grown.name, "");
    EXPECT_EQ(list.getEntry(1).value, 1u);
    EXPECT_EQ(list.getEntry(2).name, "second");
    EXPECT_EQ(list.getEntry(2).value, 7u);
    EXPECT_EQ(list.getValueDisplayForValue(2.0f), "second");
}

TEST(DisplayConverterList, RefusesHugeIndices)
{
    DisplayConverterList list;
    // kMaxEntries is the first index refused, and a refused call leaves the list empty.
    list.addEntry(DisplayConverterList::kMaxEntries, "x");
    list.addEntry(~0ULL - 1, "x");
    EXPECT_EQ(list.getNumEntries(), 0u);
    list.addEntry(DisplayConverterList::kMaxEntries - 1, "last");
    EXPECT_EQ(list.getNumEntries(), DisplayConverterList::kMaxEntries);
}

TEST(DisplayConverterList, LastForgetDeletes)
{
    int deleted = 0;
    auto* list = new CountedList(&deleted);
    // A new list already holds one reference, so this makes two and the second forget deletes. The
    // pointer must not be used after that.
    list->remember();
    list->forget();
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(list->getRefCount(), 1);
    list->forget();
    EXPECT_EQ(deleted, 1);
}

TEST(DisplayConverterInt, IgnoresDecimalCommaLocale)
{
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not available";
    DisplayConverterInt converter;
    EXPECT_EQ(converter.getValueDisplayForValue(-1234567.0f), "-1234567");
    EXPECT_EQ(converter.getValueDisplayForValue(NAN), "nan");
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, "C");
}
