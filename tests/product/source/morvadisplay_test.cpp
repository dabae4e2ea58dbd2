// How the instrument's values read, how typed text becomes a value, and what hosts learn of
// each parameter.

#include "morvatestsupport.h"

#include "cq7tables.h"
#include "internalparameters.h"
#include "xprint.h"

#include <clocale>
#include <cmath>
#include <string>

namespace
{
std::string display(Morva& morva, int64_t index, float real)
{
    char text[64] = {};
    morva.getValueDisplayForRealValue(index, real, text);
    return text;
}

std::string printed(int64_t code, int32_t value)
{
    char text[64] = {};
    xprint(text, sizeof text, code, value);
    return text;
}

// Restores the process locale however a test ends.
class LocaleScope
{
public:
    explicit LocaleScope(const char* name) : previous(std::setlocale(LC_ALL, nullptr))
    {
        active = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~LocaleScope() { std::setlocale(LC_ALL, previous.c_str()); }
    bool active = false;

private:
    std::string previous;
};
} // namespace

TEST_F(MorvaTest, ValuesReadAsTheirRowsShowThem)
{
    ParameterHandler* program = morva->getCurrentProgram();
    struct Case
    {
        int64_t index;
        float real;
        std::string expected;
    };
    const Case cases[] = {
        {3, 64.0f, "8'"},
        {4, 64.0f, "+00"},
        {4, 76.0f, "+12"},
        {10, 5.0f, kWavetableName[1]},
        {27, 71.0f, kWavetableName[67]},
        {177, 46.0f, printed(0x1003, 46)},
        {2004, 1.0f, "on"},
        {2005, 2.0f, "003"},
        {kInternalPart, 1.0f, "002"},
        {497, 0.0f, "Init"},
        {3 * kNumPartParameters + kRowCategory, 0.0f, "Init"}, // every part shows the program's category
        {-1, 5.0f, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(display(*morva, c.index, c.real), c.expected) << c.index << " " << c.real;
    EXPECT_NE(display(*morva, 10, 3.0f), kWavetableName[0]) << "shapes below 4 are not wavetables";

    // A clocked LFO shows its speed as a clock value.
    program->setValueReal(kRowLFO1Clock, 1.0f);
    EXPECT_EQ(display(*morva, 177, 46.0f), printed(0x1015, 46));

    // The effect rows follow the kind in their slot; on/off texts show at most 1.
    program->setValueReal(kRowFX1Type, 0.0f); // chorus
    EXPECT_EQ(display(*morva, 153, 5.0f), "Negative");
    program->setValueReal(kRowFX1Type, 4.0f); // delay
    program->setValueReal(kRowFX1Type + kFxClock, 0.0f);
    EXPECT_EQ(display(*morva, 148, 40.0f), printed(0x1003, 40));
    program->setValueReal(kRowFX1Type + kFxClock, 1.0f);
    EXPECT_EQ(display(*morva, 148, 40.0f), printed(0x101C, 40));

    // The category list shows the bank's categories.
    morva->updateCategories();
    EXPECT_EQ(display(*morva, kInternalCategoryList, 0.0f), "Init");
    EXPECT_EQ(display(*morva, kInternalCategoryList, 1.0f), "");
    EXPECT_EQ(display(*morva, kInternalCategoryList, -1.0f), "");
}

TEST_F(MorvaTest, HostTextsFitTheHostsBuffers)
{
    // Longer texts of the printer are cut to a parameter text's 64 bytes.
    for (int64_t index = 0; index < 2010; ++index)
    {
        char text[80];
        std::memset(text, 'x', sizeof text);
        morva->getParameterDisplay(VstInt32(index), text);
        ASSERT_LT(std::strlen(text), 64u) << index;
        morva->getParameterName(VstInt32(index), text);
        ASSERT_LT(std::strlen(text), 64u) << index;
    }
}

TEST_F(MorvaTest, TypedTextBecomesTheValueItShows)
{
    auto real = [&](int64_t index) { return morva->getCurrentProgram()->getValueReal(index); };
    struct Case
    {
        int64_t index;
        const char* text;
        float expected;
    };
    const Case cases[] = {
        {4, "+12", 76.0f},                         // a shown text
        {4, "12", 76.0f},                          // unsigned on a row whose texts are signed
        {4, "-3", 61.0f},      {4, "11.6", 76.0f}, // between two shown numbers: the later one
        {4, "30", 52.0f},                          // no text fits: the number itself, limited to the range
        {2004, "ON", 1.0f},                        // letter case does not matter
        {132, "5000", 127.0f}, {132, "-20", 0.0f},
        {3, "16'", 52.0f},     {3, "20", 52.0f}, // falling texts: 32' before 16'
        {3, "32", 40.0f},      {3, "16", 52.0f}, // a number without its mark names the one value showing it
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(morva->setValueAsStringFromGUI(0, c.index, c.text)) << c.index << " '" << c.text << "'";
        EXPECT_FLOAT_EQ(real(c.index), c.expected) << c.index << " '" << c.text << "'";
    }
    EXPECT_FALSE(morva->setValueAsStringFromGUI(0, 132, ""));
    EXPECT_FLOAT_EQ(real(132), 0.0f) << "an empty text changes nothing";
    morva->setValueAsStringFromGUI(0, 132, "40");
    const float semitone = real(4);
    for (const char* wrong : {"abc", "nan", "NaN", "inf", "-inf", "1e999", "+", "."})
    {
        EXPECT_FALSE(morva->setValueAsStringFromGUI(0, 132, wrong));
        EXPECT_FLOAT_EQ(real(132), 40.0f) << "'" << wrong << "' is no value and changes nothing";
        EXPECT_FALSE(morva->setValueAsStringFromGUI(0, 4, wrong));
        EXPECT_FLOAT_EQ(real(4), semitone) << "'" << wrong << "' on a row of listed texts";
    }

    for (const char* random : {"rnd", "Random", "RAND"})
    {
        morva->setValueAsStringFromGUI(0, 132, random);
        EXPECT_GE(real(132), 0.0f);
        EXPECT_LE(real(132), 127.0f);
    }

    // The category is typed as text.
    morva->setValueAsStringFromGUI(0, 497, "Pa");
    char category[5];
    morva->getProgramCategoryName(0, category);
    EXPECT_STREQ(category, "Pa  ");

    LocaleScope comma("de_DE.UTF-8");
    if (!comma.active)
        GTEST_SKIP() << "no decimal-comma locale on this machine";
    morva->setValueAsStringFromGUI(0, 4, "11.6");
    EXPECT_FLOAT_EQ(real(4), 76.0f);
    EXPECT_EQ(display(*morva, 4, 76.0f), "+12");
}

TEST_F(MorvaTest, HostsLearnStepsAndCategoriesOfEachParameter)
{
    VstParameterProperties properties{};
    ASSERT_TRUE(morva->getParameterProperties(kRowPartActive, &properties)); // Part Active: two steps
    EXPECT_FLOAT_EQ(properties.stepFloat, 1.0f);
    EXPECT_EQ(properties.flags, kVstParameterIsSwitch);
    EXPECT_STREQ(properties.label, "Part Active");
    EXPECT_STREQ(properties.categoryLabel, "Part 1");

    properties = {};
    ASSERT_TRUE(morva->getParameterProperties(501 + 132, &properties));
    EXPECT_FLOAT_EQ(properties.stepFloat, 1.0f / 127.0f);
    EXPECT_EQ(properties.flags, kVstParameterUsesFloatStep);
    EXPECT_EQ(properties.category, 2);
    EXPECT_STREQ(properties.categoryLabel, "Part 2");

    properties = {};
    ASSERT_TRUE(morva->getParameterProperties(2008, &properties));
    EXPECT_STREQ(properties.categoryLabel, "Part 1") << "the multi settings count as the first part's";

    EXPECT_FALSE(morva->getParameterProperties(2010, &properties));
    EXPECT_FALSE(morva->getParameterProperties(-1, &properties));

    char text[64];
    morva->getControllerDisplay(132, text);
    EXPECT_STREQ(text, "7");
    EXPECT_EQ(morva->getControllerNumber(132), 7);
    morva->getControllerDisplay(0, text);
    EXPECT_STREQ(text, "-");

    // Leaves a number's text as it is.
    char number[] = "-0.500";
    morva->cleanUpNumber(number);
    EXPECT_STREQ(number, "-0.500");
    morva->cleanUpNumber(nullptr);
}

TEST_F(MorvaTest, TheEqualizerCurveSpansTheAudibleRange)
{
    std::vector<float> curve(100, 5.0f);
    morva->drawEq(curve.data(), 100, 0, 0);
    for (float point : curve)
        EXPECT_FLOAT_EQ(point, 0.0f) << "a flat equalizer draws a flat line";
    morva->drawEq(curve.data(), 0, 0, 0);
    morva->drawEq(curve.data(), 100, 7, 0);

    // A boosted low band rises where it is heard and its row reads as the engine shows it.
    morva->setParameter(445, 1.0f);
    morva->setParameter(448, 1.0f);
    morva->drawEq(curve.data(), 100, 0, 0);
    EXPECT_GT(curve[10], 0.1f) << "at 10 Hz x 2000^(10/100), about 21 Hz";
    EXPECT_NEAR(curve[99], 0.0f, 0.05f);
    char engineText[64] = {};
    morva->getEngine().getValueDisplayForRealValue(0, 448, 127.0f, engineText);
    EXPECT_EQ(display(*morva, 448, 127.0f), engineText);
    EXPECT_NE(std::string(engineText), "");
}
