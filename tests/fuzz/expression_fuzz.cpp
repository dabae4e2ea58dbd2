// Every number of an XML document is an expression, and documents come from outside: any
// text evaluates, reports what is wrong and answers, and a plain number reads back as the
// value printed for it.
//
// Built with MORVA_WRITE_SEEDS it instead writes the seed corpus: a few statements of each
// kind the calculator takes.

#include "calculate.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const double value = calculate(text);
    // Six significant digits come back as the same value, whatever the locale.
    if (std::isfinite(value))
    {
        char printed[64];
        std::snprintf(printed, sizeof printed, "%.6g", value);
        const double again = calculate(printed);
        check(again == value || (std::isfinite(again) && std::fabs(again - value) <= std::fabs(value) * 1e-5));
    }
    return 0;
}

#ifdef MORVA_WRITE_SEEDS
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string folder = argv[1];
    const char* seeds[][2] = {
        {"numbers", "2.5; .5; 1e3; -4"},
        {"names", "w=200; h = w / 4\n(w-20)/2 + h"},
        {"nesting", "((1+2)*(3-(4/5)))*-(-(2))"},
        {"constants", "pi*2; e; x=pi; x/2"},
        {"errors", "1/0; (2; 3)); 4 $ 5; 1e400"},
    };
    for (const auto& [name, text] : seeds)
    {
        FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
        if (!file || std::fputs(text, file) < 0 || std::fclose(file) != 0)
            return 1;
    }
    return 0;
}
#endif
