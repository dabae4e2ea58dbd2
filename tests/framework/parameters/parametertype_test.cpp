/*
 * Pins down how parameter types are built, looked up, shared and turned into text. Objects are
 * reference counted: a new one starts with one reference, a set or type that keeps it adds its
 * own, and forget() gives one back, so the ownership tests hand an object over, forget it and read
 * the count. Sets are keyed by parameter index, while a lookup by name must also match the part.
 * Types outside a set are covered last, with their flag bits, defaults and display text.
 */
#include "displayconverter.h"
#include "parametertype.h"
#include "parametertypeset.h"

#include <gtest/gtest.h>

#include <clocale>

namespace
{
StaticParameterType row(int32_t index, int32_t part, const char* name)
{
    return {index, part, name, "", "", 0, 0.0f, 127.0f, 128.0f, 64.0f, 1, 0, 0, 0, ""};
}

// Counts its own deletion, so tests see when the last reference goes.
struct CountedType : ParameterType
{
    // The counter is borrowed and raised in the destructor, so it must outlive the last reference
    // to the type.
    CountedType(int64_t index, const std::string& name, int* deleted)
        : ParameterType(0, index, name, "", 0, 0.0f, 0.0f, 1.0f), deleted(deleted)
    {
    }
    ~CountedType() override { ++*deleted; }
    int* deleted;
};

// The text ignores the value, so "fixed" in a result proves that the converter was asked and not
// the built-in number format.
struct FixedConverter : DisplayConverter
{
    std::string getValueDisplayForValue(float) override { return "fixed"; }
    float getMaxValue() override { return 1.0f; }
};
} // namespace

TEST(ParameterTypeSet, RowsStopAtTheFirstNullNameAndKeepNamelessRows)
{
    // The row after the null name tells stopping from skipping: skipping would leave 2 types,
    // stopping leaves 1.
    const StaticParameterType rows[] = {row(0, 0, "A"), row(1, 0, nullptr), row(2, 0, "C")};
    ParameterTypeSet stopped(rows, 3);
    EXPECT_EQ(stopped.getNumParameterTypes(), 1u);

    const StaticParameterType nameless[] = {row(0, 0, ""), row(1, 0, "B")};
    ParameterTypeSet set(nameless, 2);
    ASSERT_EQ(set.getNumParameterTypes(), 2u);
    EXPECT_EQ(set.getParameterType(0)->getName(), "");
    // The nameless type does exist at index 0, yet an empty name finds nothing.
    EXPECT_EQ(set.getParameterIndex(0, ""), kParameterInvalidIndex);
}

TEST(ParameterTypeSet, RowFieldsBecomeTypeFields)
{
    StaticParameterType source{7, -1, "Osc 1 Octave", "oct", "Oct", 0, -2.0f, 2.0f, 5.0f, 0.0f, 1, 12, 74, 3, "help"};
    ParameterTypeSet set(&source, 1);
    ParameterType* type = set.getParameterType(7);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->getPart(), -1);
    EXPECT_EQ(type->getLabel(), "oct");
    EXPECT_EQ(type->getShortName(), "Oct");
    EXPECT_EQ(type->getTinyName(), "");
    EXPECT_FLOAT_EQ(type->getMinValue(), -2.0f);
    EXPECT_FLOAT_EQ(type->getMaxValue(), 2.0f);
    EXPECT_FLOAT_EQ(type->getStepCount(), 5.0f);
    EXPECT_EQ(type->getConverterIndex(), 12u);
    EXPECT_EQ(type->getControllerNumber(), 74);
    EXPECT_EQ(type->getRandomizeChance(), 3);
    // The 12 is kept as a number only; building from a row attaches no converter object.
    EXPECT_EQ(type->getDisplayConverter(), nullptr);
    EXPECT_EQ(type->getFlags(), 0u);
}

TEST(ParameterTypeSet, NameLookupMatchesThePart)
{
    const StaticParameterType rows[] = {row(3, 0, "Cutoff"), row(9, 1, "Cutoff")};
    ParameterTypeSet set(rows, 2);
    EXPECT_EQ(set.getParameterIndex(0, "Cutoff"), 3);
    EXPECT_EQ(set.getParameterIndex(1, "Cutoff"), 9);
    EXPECT_EQ(set.getParameterIndex(2, "Cutoff"), kParameterInvalidIndex);
    EXPECT_EQ(set.getParameterIndex(0, "cutoff"), kParameterInvalidIndex);
}

TEST(ParameterTypeSet, EnumeratesInIndexOrder)
{
    const StaticParameterType rows[] = {row(5, 0, "E"), row(1, 0, "B"), row(3, 0, "C")};
    ParameterTypeSet set(rows, 3);
    std::vector<uint64_t> order;
    for (auto& [index, type] : set.getTypes())
        order.push_back(index);
    EXPECT_EQ(order, (std::vector<uint64_t>{1, 3, 5}));
}

TEST(ParameterTypeSet, HoldsOneReferencePerTypeAndReleasesReplacedTypes)
{
    int deleted = 0;
    {
        ParameterTypeSet set;
        auto* first = new CountedType(4, "Old", &deleted);
        set.addParameterType(first);
        // The set took its own reference, so the count went from 1 to 2 and is now 1 again. From
        // here on the pointer is good only as long as the set keeps the type.
        first->forget();
        EXPECT_EQ(first->getRefCount(), 1);

        auto* second = new CountedType(4, "New", &deleted);
        // Index 4 is taken, so this drops the last reference to `first` and deletes it; `first`
        // must not be used below.
        set.addParameterType(second);
        second->forget();
        EXPECT_EQ(deleted, 1) << "the replaced type must be released";
        EXPECT_EQ(set.getParameterIndex(0, "Old"), kParameterInvalidIndex);
        EXPECT_EQ(set.getParameterIndex(0, "New"), 4);

        set.addParameterType(second); // the same type again changes nothing
        // With a single reference left, a set that released the old entry before taking the new
        // one would delete the very type it is about to keep.
        EXPECT_EQ(second->getRefCount(), 1);
        EXPECT_EQ(set.getNumParameterTypes(), 1u);
    }
    // Leaving the scope destroys the set, which releases `second` and brings the count of
    // deletions from 1 to 2.
    EXPECT_EQ(deleted, 2);
}

TEST(ParameterTypeSet, AddByFieldsLeavesTheSetTheOnlyOwner)
{
    ParameterTypeSet set;
    // The returned pointer is borrowed. The one reference belongs to the set, so the caller must
    // not forget() it.
    ParameterType* type = set.addParameterType(0, 12, "Volume", "dB", 0, 0.5f, 0.0f, 1.0f);
    EXPECT_EQ(type->getRefCount(), 1);
    EXPECT_EQ(type->getIndex(), 12);
    EXPECT_EQ(type->getControllerNumber(), -1);
    EXPECT_EQ(set.getParameterType(12), type);
}

TEST(ParameterTypeSet, AddingASetCopiesItsTypes)
{
    auto* converter = new FixedConverter();
    ParameterTypeSet source;
    ParameterType* original = source.addParameterType(0, 1, "Drive", "", 0, 0.0f, 0.0f, 10.0f);
    original->setDisplayConverter(converter);
    original->setFlags(3);
    converter->forget();
    EXPECT_EQ(converter->getRefCount(), 1);

    // Adding a set to itself must leave its entries alone: a copy would replace the type at index
    // 1 and leave `original` dangling.
    source.addParameterTypes(&source);
    EXPECT_EQ(source.getNumParameterTypes(), 1u);
    EXPECT_EQ(source.getParameterType(1), original);

    ParameterTypeSet copy;
    copy.addParameterTypes(&source);
    ParameterType* copied = copy.getParameterType(1);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, original);
    EXPECT_EQ(copied->getName(), "Drive");
    EXPECT_FLOAT_EQ(copied->getMaxValue(), 10.0f);
    // The flags, 3 in the original, are not carried over. The converter is shared and not cloned,
    // which raises its count from 1 to 2.
    EXPECT_EQ(copied->getFlags(), 0u);
    EXPECT_EQ(copied->getDisplayConverter(), converter);
    EXPECT_EQ(converter->getRefCount(), 2);
    copy.clear();
    EXPECT_EQ(converter->getRefCount(), 1);
}

TEST(ParameterType, FlagBitsChangeIndependently)
{
    struct Case
    {
        void (*change)(ParameterType&);
        uint32_t expected;
    };
    // From 3, clearing read-only leaves 1 and clearing automation leaves 2, so their bit values
    // are 2 and 1. Setting a bit that is already set keeps 3.
    const Case cases[] = {
        {[](ParameterType& t) { t.setIsReadOnly(false); }, 1u},
        {[](ParameterType& t) { t.setCanAutomate(false); }, 2u},
        {[](ParameterType& t) { t.setIsReadOnly(true); }, 3u},
        {[](ParameterType& t) { t.setCanAutomate(true); }, 3u},
    };
    for (const Case& c : cases)
    {
        ParameterType type;
        type.setFlags(3);
        c.change(type);
        EXPECT_EQ(type.getFlags(), c.expected);
    }
    ParameterType cleared;
    cleared.setFlags(0);
    cleared.setIsReadOnly(true);
    EXPECT_TRUE(cleared.isReadOnly());
    EXPECT_FALSE(cleared.canAutomate());
}

TEST(ParameterType, DefaultsOfAnEmptyType)
{
    ParameterType type;
    EXPECT_EQ(type.getPart(), 0);
    EXPECT_EQ(type.getIndex(), 0);
    EXPECT_EQ(type.getControllerNumber(), -1);
    EXPECT_FLOAT_EQ(type.getMinValue(), 0.0f);
    EXPECT_FLOAT_EQ(type.getMaxValue(), 1.0f);
    EXPECT_FLOAT_EQ(type.getStepCount(), 0.0f);
    EXPECT_FLOAT_EQ(type.getDefaultValue(), 1.0f);
    EXPECT_EQ(type.getRefCount(), 1);
}

TEST(ParameterType, ValueTextWithoutConverterIsFixedTwoDecimals)
{
    ParameterType type;
    // Texts are padded to five characters: 0.5 has four and gets a leading space, -0.5 fills all
    // five, and 127 needs six and gets no padding.
    const std::pair<float, const char*> cases[] = {
        {0.5f, " 0.50"}, {-0.5f, "-0.50"}, {127.0f, "127.00"}, {0.004f, " 0.00"}, {-12.345f, "-12.35"}};
    for (auto [value, text] : cases)
        EXPECT_EQ(type.getValueDisplayForValue(value), text) << value;
    // Without a converter the text "0.9" is not parsed; the value passed in comes back.
    EXPECT_FLOAT_EQ(type.setValueDisplayForValue(0.25f, "0.9"), 0.25f);

    // Hosts often run under a decimal-comma locale; the text must not follow it.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
    {
        EXPECT_EQ(type.getValueDisplayForValue(0.5f), " 0.50");
        // The locale is process-wide, so leaving it changed would reach later tests. Where it is
        // not installed, setlocale returns null and this check is skipped.
        std::setlocale(LC_NUMERIC, "C");
    }
}

TEST(ParameterType, ConverterTextAndReferences)
{
    // The test keeps its own reference to the end, so the count can still be read after the type
    // is gone.
    auto* converter = new FixedConverter();
    {
        ParameterType type;
        type.setDisplayConverter(converter);
        EXPECT_EQ(converter->getRefCount(), 2);
        EXPECT_EQ(type.getValueDisplayForValue(0.5f), "fixed");
        type.setDisplayConverter(nullptr);
        EXPECT_EQ(converter->getRefCount(), 1);
        // Bound again so that the type's destructor has a reference to release, which takes the
        // count from 2 to 1.
        type.setDisplayConverter(converter);
    }
    EXPECT_EQ(converter->getRefCount(), 1);
    converter->forget();
}

TEST(ParameterType, DefaultTypeCannotBeReshaped)
{
    DefaultParameterType type;
    type.setMinValue(-5.0f);
    type.setMaxValue(5.0f);
    type.setDefaultValue(3.0f);
    type.setName("changed");
    type.setIndex(9);
    EXPECT_FLOAT_EQ(type.getMinValue(), 0.0f);
    EXPECT_FLOAT_EQ(type.getMaxValue(), 1.0f);
    EXPECT_FLOAT_EQ(type.getDefaultValue(), 1.0f);
    EXPECT_EQ(type.getName(), "");
    EXPECT_EQ(type.getIndex(), 0);
    EXPECT_FLOAT_EQ(type.setValueDisplayForValue(0.7f, "x"), 0.7f);
}
