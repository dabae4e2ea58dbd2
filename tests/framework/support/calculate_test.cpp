/*
 * Checks calculate, which evaluates a text of statements and returns a number, and the small desk
 * calculator on top of it. Names assigned in one call are still there in the next, also across
 * threads, so the tests use names of their own to stay independent. Results are compared exactly,
 * because they are rounded to six significant digits. Besides the tables of cases, a Python script
 * supplies a large set of expressions with their expected results.
 */
#include "calculate.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
TEST(CalculateTest, EvaluatesStatements)
{
    struct Case
    {
        const char* text;
        double expected;
    };
    // Six digits are kept, so 1234567 becomes 1234570 while 999999 stays. The first statement that
    // yields a value decides the result: "3;4" gives 3, and empty statements are passed over. A
    // name that was never assigned counts as 0.
    const Case cases[] = {
        {"10+2*4", 18},
        {"(10+2)*4", 48},
        {"-3*-2", 6},
        {"7/2", 3.5},
        {"2.5 + .5 + 1e3", 1003},
        {"neverAssigned17", 0},
        {"neverAssigned17 + 4", 4},
        {"pi*2", 6.28319},
        {"e", 2.71828},
        {"2*", 2},
        {"3;4", 3},
        {";;\n5", 5},
        {"1234567", 1234570},
        {"0.1234567", 0.123457},
        {"999999", 999999},
        {"1e300*1e300", std::numeric_limits<double>::infinity()},
        // No statement gives a value.
        {"", 0},
        {";", 0},
        {"1/0", 0},
        {"(1+2", 0},
        {"#", 0},
        {"+1", 0},
        // An error skips the rest of its statement, up to the next separator read after it.
        {"(1/0);8", 8},
        {"#;9", 9},
        {"1/0;8", 0},
    };
    // The last cases depend on how far the text was read when the error came up. In "(1/0);8" the
    // semicolon is still ahead and ends the skipping, so 8 is evaluated. In "1/0;8" it has already
    // been read, so the skipping runs on over the 8.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(calculate(c.text), c.expected);
    }
}

// A plain number takes a shorter road than an expression; in parentheses it takes the
// evaluator's, and both must give the same double, sign of zero and six-digit print included.
TEST(CalculateTest, APlainNumberReadsAsTheEvaluatorReadsIt)
{
    // The list mixes signs, leading zeros, a missing integer part, and numbers with more than six
    // digits, where the two ways could round differently.
    for (const char* text : {"0", "-0", "7", "-12", "007", "999999", "1234567", "-1234567", "99999950", "0.5",
                             "-0.5", ".25", "-.125", "12.5", "0.1234567", "3.14159265358979", "0.000001234565",
                             "123456789012345678901234567890", "0.0", "100.000"})
    {
        SCOPED_TRACE(text);
        const double plain = calculate(text);
        const double evaluated = calculate(std::string("(") + text + ")");
        // Compared byte by byte because == treats 0 and -0 as equal.
        EXPECT_EQ(std::memcmp(&plain, &evaluated, sizeof plain), 0) << plain << " against " << evaluated;
    }
    // Not plain: the evaluator reads them as before.
    EXPECT_EQ(calculate("5."), 5);
    EXPECT_EQ(calculate("--2"), 2);
    EXPECT_EQ(calculate(" 3"), 3);
}

TEST(CalculateTest, NamesKeepTheirValuesAcrossCalls)
{
    EXPECT_EQ(calculate("keptWidth=5"), 5);
    EXPECT_EQ(calculate("keptWidth*2"), 10);
    // Both statements run, but the value of the first is returned. The next call shows that w2 was
    // kept: (200 - 20) / 2 is 90.
    EXPECT_EQ(calculate("w2=200; (w2-20)/2"), 200);
    EXPECT_EQ(calculate("(w2-20)/2"), 90);
    // "pi" comes back on every run, even after an assignment.
    EXPECT_EQ(calculate("pi=1"), 1);
    EXPECT_EQ(calculate("pi"), 3.14159);
}

TEST(CalculateTest, DeepNestingFailsAndTheNextCallWorks)
{
    // Each character opens another level, so unlimited recursion would exhaust the stack. The
    // evaluator has to give up and answer 0, in a plain expression as well as behind an
    // assignment.
    const std::string parentheses(100000, '(');
    const std::string minuses(100000, '-');
    for (const std::string& text : {parentheses + "1", minuses + "1", "a=" + parentheses + "1"})
        EXPECT_EQ(calculate(text), 0);

    // Nesting a layout could plausibly use still works.
    const std::string nested = std::string(200, '(') + "7" + std::string(200, ')');
    EXPECT_EQ(calculate(nested), 7);
    // The failures above must not leave anything behind that disturbs a later call.
    EXPECT_EQ(calculate("1+1"), 2);
}

TEST(CalculateTest, AgreesWithPythonsArithmetic)
{
    // The script's path is a macro supplied by the build, quoted so that spaces in it survive the
    // shell. The last argument is the number of lines checked at the end.
    const std::string command = "python3 '" MORVA_CALCULATE_ORACLE "' 17 3000";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_NE(pipe, nullptr);
    char line[4096];
    int compared = 0;
    while (std::fgets(line, sizeof line, pipe.get()))
    {
        std::string text(line);
        // Each line holds an expression, a tab and the expected value.
        const size_t tab = text.find('\t');
        ASSERT_NE(tab, std::string::npos) << text;
        const std::string expression = text.substr(0, tab);
        const std::string printed = text.substr(tab + 1);
        double expected = 0;
        // from_chars ignores the locale and stops at the line's newline, so the printed value is
        // read back exactly.
        ASSERT_EQ(std::from_chars(printed.data(), printed.data() + printed.size(), expected).ec, std::errc())
            << text;
        EXPECT_EQ(calculate(expression), expected) << expression;
        ++compared;
    }
    // popen succeeds even if the shell cannot start python3, and the loop then sees no lines. This
    // count turns that into a failure.
    EXPECT_EQ(compared, 3000);
}

TEST(CalculateTest, ADecimalCommaLocaleChangesNothing)
{
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    // Under this locale the C library expects a comma, and strtod would read "2.5" as 2.
    const double half = calculate("7/2");
    const double sum = calculate("2.5+0.25");
    // The locale belongs to the whole process, so it is put back before the expectations and
    // before other tests run.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(half, 3.5);
    EXPECT_EQ(sum, 2.75);
}

TEST(CalculateTest, CallsFromSeveralThreadsTakeTurns)
{
    std::vector<std::thread> threads;
    // One counter per thread: each writes only its own element, so no lock is needed here.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [t, &wrong]
            {
                const std::string name = "thread" + std::to_string(t);
                for (int i = 0; i < 500; ++i)
                {
                    const std::string number = std::to_string(i);
                    // The assignment and its use are two separate calls, and other threads may run
                    // in between. A name per thread keeps the values apart, so a wrong result
                    // points to mixed-up evaluation.
                    if (calculate(name + "=" + number) != i || calculate(name + "*2") != 2 * i ||
                        calculate("(" + number + "+1)*3") != (i + 1) * 3)
                        ++wrong[t];
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(CalculateTest, DeskCalculatorCountsErrors)
{
    // The first entry is the program name. The failed division also swallows the 2, and # is the
    // second error.
    const char* one[] = {"calc", "1/0;2;#"};
    EXPECT_EQ(desk_calculator(2, one), 2);
    const char* three[] = {"calc", "1", "2"};
    EXPECT_EQ(desk_calculator(3, three), 1);
}
} // namespace
