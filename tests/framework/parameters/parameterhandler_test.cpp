#include "bank.h"
#include "parameter.h"
#include "parameterhandler.h"
#include "programfactory.h"

#include <gtest/gtest.h>

namespace
{
ParameterTypeSet* threeTypes()
{
    auto* set = new ParameterTypeSet();
    set->addParameterType(0, 0, "Master Tune", "", 0, 0.5f, 0.0f, 1.0f);
    set->addParameterType(0, 1, "Number of Voices", "", 0, 64.0f, 1.0f, 256.0f);
    set->addParameterType(0, 2, "Velocity Curve", "", 0, 0.0f, 0.0f, 3.0f);
    return set;
}
} // namespace

// The bank under test makes empty programs and an empty global block.
ParameterHandler* createProgram()
{
    return new ParameterHandler();
}
ParameterHandler* createGlobal()
{
    return new ParameterHandler(nullptr, 0, 2010, "", "");
}

TEST(Parameter, NeverWithoutAType)
{
    Parameter untyped;
    EXPECT_EQ(untyped.getParameterType(), &kDefaultParameterType);
    Parameter nullTyped(nullptr);
    EXPECT_EQ(nullTyped.getParameterType(), &kDefaultParameterType);
    EXPECT_FLOAT_EQ(untyped.getValueReal(), 1.0f);

    ParameterType type(0, 0, "Level", "", 0, 0.25f, 0.0f, 1.0f);
    Parameter parameter(&type);
    EXPECT_EQ(type.getRefCount(), 2);
    parameter.setValueReal(0.75f);
    parameter.setStringValue("text");
    parameter.setIntegerValue(7);

    Parameter copy(parameter);
    EXPECT_EQ(copy.getParameterType(), &type);
    EXPECT_FLOAT_EQ(copy.getValueReal(), 0.75f);
    EXPECT_EQ(copy.getStringValue(), "");
    EXPECT_EQ(copy.getIntegerValue(), 0);

    copy.setParameterType(nullptr);
    EXPECT_EQ(copy.getParameterType(), &type);
    copy.setParameterType(&kDefaultParameterType);
    EXPECT_EQ(type.getRefCount(), 2);
    EXPECT_FLOAT_EQ(copy.getValueReal(), 1.0f);
}

TEST(ParameterHandler, IndexesAreOffsetIntoThePlainIndexSpace)
{
    ParameterTypeSet* set = threeTypes();
    {
        ParameterHandler handler(set, 0, 2010, "", "");
        EXPECT_EQ(handler.getNumParameters(), 3u);
        EXPECT_EQ(handler.getParameter(2009), kInvalidParameter);
        EXPECT_EQ(handler.getParameter(2013), kInvalidParameter);
        EXPECT_EQ(handler.getParameter(-1), kInvalidParameter);
        EXPECT_EQ(handler.getParameter(2012)->getParameterType()->getName(), "Velocity Curve");
        EXPECT_FLOAT_EQ(handler.getParameter(2011)->getValueReal(), 64.0f);
        EXPECT_TRUE(handler.isIndexInsideRange(2010));
        EXPECT_TRUE(handler.isIndexInsideRange(2012));
        EXPECT_FALSE(handler.isIndexInsideRange(2013));
        EXPECT_FALSE(handler.isIndexInsideRange(2009));

        handler.setMaxValue(2011, 128.0f);
        EXPECT_FLOAT_EQ(set->getParameterType(1)->getMaxValue(), 128.0f);
        EXPECT_EQ(handler.getParameterName(2010), "Master Tune");
    }
    EXPECT_EQ(set->getParameterType(0)->getRefCount(), 1);
    set->forget();
}

TEST(Bank, SelectsProgramsPerPart)
{
    Bank bank(4, 1);
    EXPECT_EQ(bank.getNumPrograms(), 4);
    EXPECT_EQ(bank.getNumParts(), 1);
    EXPECT_EQ(bank.getPartProgram(0), bank.getProgramWithNumber(0));
    ASSERT_NE(bank.getGlobal(), nullptr);
    EXPECT_EQ(bank.getGlobal()->getIndexOffset(), 2010u);

    bank.setProgram(0, 3);
    EXPECT_EQ(bank.getProgram(0), 3);
    EXPECT_EQ(bank.getPartProgram(0), bank.getProgramWithNumber(3));

    // Parts and numbers the bank does not have change nothing.
    for (auto [part, number] : {std::pair{5, 1}, {-1, 1}, {0, 4}, {0, -1}})
    {
        bank.setProgram(part, number);
        EXPECT_EQ(bank.getProgram(0), 3);
    }
    EXPECT_EQ(bank.getProgramWithNumber(4), nullptr);
    EXPECT_EQ(bank.getPartProgram(1), nullptr);
}
