// morva-dump-parameters: prints every row of the instrument's parameter tables, one per line,
// tab-separated, so the expanded tables can be read and compared line by line.

#include "morvaparametertables.h"

#include <charconv>
#include <cstdio>
#include <string>

namespace
{
// to_chars ignores the locale, so the output is the same under a decimal-comma locale.
template <typename Number> std::string number(Number value)
{
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("?");
}

// Print formats read best in hex, text-list positions in decimal, so those show both.
std::string display(uint32_t value)
{
    char buffer[16];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    std::string text = "0x" + (error == std::errc() ? std::string(buffer, end) : std::string("?"));
    for (char& c : text)
        c = (c >= 'a' && c <= 'f') ? static_cast<char>(c - 'a' + 'A') : c;
    return value < 0x1000 ? text + " (list " + number(value) + ")" : text;
}

void printTable(const char* title, const StaticParameterType* rows)
{
    std::printf("# %s\n# row\tname\tmin\tmax\tsteps\tdefault\tdisplay\tcontroller\tchance\thelp\n", title);
    for (const StaticParameterType* row = rows; row->name; ++row)
    {
        // Quoted, so nameless rows and trailing spaces stay visible.
        const std::string line = number(row->index) + "\t\"" + row->name + "\"\t" + number(row->minValue) +
                                 "\t" + number(row->maxValue) + "\t" + number(row->stepCount) + "\t" +
                                 number(row->defaultValue) + "\t" + display(row->converterIndex) + "\t" +
                                 number(row->controllerNumber) + "\t" + number(row->randomizeChance) + "\t" +
                                 (row->helpText ? row->helpText : "");
        std::printf("%s\n", line.c_str());
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
    {
        std::fprintf(stderr, "usage: %s\nPrints the part, multi, global and preference parameter rows.\n",
                     argv[0]);
        return 2;
    }
    printTable("part", kProgramPartParameter);
    printTable("multi", kProgramMultiParameter);
    printTable("global", kGlobalParameter);
    printTable("preference", kPreferenceParameter);
    return 0;
}
